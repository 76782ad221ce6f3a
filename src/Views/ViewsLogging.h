#pragma once

#include <QLoggingCategory>

// The logging categories of this library, each defined once in the matching .cpp.
Q_DECLARE_LOGGING_CATEGORY(lcDialogs) // orzola.dialogs: the dialog host
Q_DECLARE_LOGGING_CATEGORY(lcHeader)  // orzola.search.header: the page header
Q_DECLARE_LOGGING_CATEGORY(lcShell)   // orzola.shell: the navigation shell
Q_DECLARE_LOGGING_CATEGORY(lcImages)  // orzola.views.images: stored images
Q_DECLARE_LOGGING_CATEGORY(lcWeb)     // orzola.web: web navigation
