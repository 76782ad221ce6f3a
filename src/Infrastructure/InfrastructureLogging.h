#pragma once

#include <QLoggingCategory>

// The logging categories of this library, each defined once in the matching .cpp.
Q_DECLARE_LOGGING_CATEGORY(lcDb)       // orzola.db: the local database
Q_DECLARE_LOGGING_CATEGORY(lcFailures) // orzola.failures: the failure policy
