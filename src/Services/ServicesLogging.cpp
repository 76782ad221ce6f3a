/*
 * Defines the category objects that the services library's header declares. Logging rules match
 * the quoted names, so a rule for "orzola.auth.*" covers Facebook and Google sign-in but not
 * "orzola.auth" itself.
 */
#include "Services/ServicesLogging.h"

Q_LOGGING_CATEGORY(lcBranch, "orzola.analytics.install")
Q_LOGGING_CATEGORY(lcAuth, "orzola.auth")
Q_LOGGING_CATEGORY(lcFacebook, "orzola.auth.facebook")
Q_LOGGING_CATEGORY(lcGoogle, "orzola.auth.google")
Q_LOGGING_CATEGORY(lcCollections, "orzola.collections")
Q_LOGGING_CATEGORY(lcHomeFeed, "orzola.homefeed")
Q_LOGGING_CATEGORY(lcHttp, "orzola.http")
Q_LOGGING_CATEGORY(lcJson, "orzola.json")
Q_LOGGING_CATEGORY(lcRepository, "orzola.localstorage")
Q_LOGGING_CATEGORY(lcPlatform, "orzola.platform")
Q_LOGGING_CATEGORY(lcRecipes, "orzola.recipes")
Q_LOGGING_CATEGORY(lcSearch, "orzola.search")
