/*
 * Defines the logging category that the Mvvm code warns through.
 */
#include "Mvvm/MvvmLogging.h"

Q_LOGGING_CATEGORY(lcMvvm, "orzola.mvvm")
