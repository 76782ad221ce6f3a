/*
 * Defines the logging category lcStandIn, whose messages are filtered by the name orzola.standin.
 */
#include "support/StandInLog.h"

Q_LOGGING_CATEGORY(lcStandIn, "orzola.standin")
