/*
 * Defines the category under which AppSettings warns about replaced values.
 */
#include "Settings/SettingsLogging.h"

Q_LOGGING_CATEGORY(lcSettings, "orzola.settings")
