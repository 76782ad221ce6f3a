#pragma once

#include <QLoggingCategory>

// The logging categories of this library, each defined once in the matching .cpp.
Q_DECLARE_LOGGING_CATEGORY(lcActivation) // orzola.activation: launch and activation
Q_DECLARE_LOGGING_CATEGORY(lcProgram)    // orzola.app: start-up
