/*
 * Defines the logging categories under the names that filter rules match.
 */
#include "ViewModels/ViewModelsLogging.h"

Q_LOGGING_CATEGORY(lcMyZofs, "orzola.myzofs")
Q_LOGGING_CATEGORY(lcPreferences, "orzola.preferences")
Q_LOGGING_CATEGORY(lcSearchBox, "orzola.searchbox")
