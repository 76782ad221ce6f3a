#pragma once

#include <QLoggingCategory>

// The logging categories of the background tasks, each defined once in the matching .cpp.
Q_DECLARE_LOGGING_CATEGORY(lcReminderTask) // orzola.tasks.reminder: the recipe reminder agent
Q_DECLARE_LOGGING_CATEGORY(lcTileTask)     // orzola.tasks.tile: the tile agent
