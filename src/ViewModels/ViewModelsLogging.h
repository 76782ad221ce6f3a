#pragma once

#include <QLoggingCategory>

// The logging categories of this library, each defined once in the matching .cpp.
Q_DECLARE_LOGGING_CATEGORY(lcMyZofs)      // orzola.myzofs: the My Zofs screen
Q_DECLARE_LOGGING_CATEGORY(lcPreferences) // orzola.preferences: dietary preferences and the taste profile
Q_DECLARE_LOGGING_CATEGORY(lcSearchBox)   // orzola.searchbox: the search box
