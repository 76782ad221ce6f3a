#pragma once

#include <QLoggingCategory>

// The logging category of the voice-command service, defined once in the matching .cpp.
Q_DECLARE_LOGGING_CATEGORY(lcVoiceService) // orzola.voice: the voice-command agent
