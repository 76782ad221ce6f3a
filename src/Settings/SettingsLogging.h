#pragma once

#include <QLoggingCategory>

// The logging categories of this library, each defined once in the matching .cpp.
Q_DECLARE_LOGGING_CATEGORY(lcSettings) // orzola.settings: application settings
