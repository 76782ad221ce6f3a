/*
 * Defines the logging category that the tool's own messages go through.
 */
#include "StandInToolLog.h"

Q_LOGGING_CATEGORY(lcStandInTool, "orzola.standin.tool")
