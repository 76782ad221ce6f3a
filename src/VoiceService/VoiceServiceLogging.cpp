/*
 * Defines the lcVoiceService logging category, whose messages carry the name orzola.voice.
 */
#include "VoiceService/VoiceServiceLogging.h"

Q_LOGGING_CATEGORY(lcVoiceService, "orzola.voice")
