/*
 * Defines the logging categories that the header declares for other sources.
 */
#include "App/AppLogging.h"

Q_LOGGING_CATEGORY(lcActivation, "orzola.activation")
Q_LOGGING_CATEGORY(lcProgram, "orzola.app")
