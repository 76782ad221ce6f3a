/*
 * Defines both logging categories under the names that filter rules match.
 */
#include "Infrastructure/InfrastructureLogging.h"

Q_LOGGING_CATEGORY(lcDb, "orzola.db")
Q_LOGGING_CATEGORY(lcFailures, "orzola.failures")
