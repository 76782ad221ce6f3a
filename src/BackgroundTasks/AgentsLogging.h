#pragma once

#include <QLoggingCategory>

// The logging categories of this library, each defined once in the matching .cpp.
Q_DECLARE_LOGGING_CATEGORY(lcReminderTask) // orzola.tasks.reminder: the recipe reminder agent
Q_DECLARE_LOGGING_CATEGORY(lcTileTask)     // orzola.tasks.tile: the tile agent
Q_DECLARE_LOGGING_CATEGORY(lcVoiceService) // orzola.voice: the voice-command agent
