/*
 * Defines the logging categories that the background tasks' header declares.
 */
#include "BackgroundTasks/AgentsLogging.h"

Q_LOGGING_CATEGORY(lcReminderTask, "orzola.tasks.reminder")
Q_LOGGING_CATEGORY(lcTileTask, "orzola.tasks.tile")
