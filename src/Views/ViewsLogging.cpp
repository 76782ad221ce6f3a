/*
 * Defines the logging categories, whose dotted names let rules such as "orzola.*" switch them
 * together.
 */
#include "Views/ViewsLogging.h"

Q_LOGGING_CATEGORY(lcDialogs, "orzola.dialogs")
Q_LOGGING_CATEGORY(lcHeader, "orzola.search.header")
Q_LOGGING_CATEGORY(lcShell, "orzola.shell")
Q_LOGGING_CATEGORY(lcImages, "orzola.views.images")
Q_LOGGING_CATEGORY(lcWeb, "orzola.web")
