#pragma once

#include <QLoggingCategory>

// The logging categories of this library, each defined once in the matching .cpp.
Q_DECLARE_LOGGING_CATEGORY(lcBranch)      // orzola.analytics.install: install attribution
Q_DECLARE_LOGGING_CATEGORY(lcAuth)        // orzola.auth: sign-in, accounts and the user on the server
Q_DECLARE_LOGGING_CATEGORY(lcFacebook)    // orzola.auth.facebook: Facebook sign-in
Q_DECLARE_LOGGING_CATEGORY(lcGoogle)      // orzola.auth.google: Google sign-in and its stored credential
Q_DECLARE_LOGGING_CATEGORY(lcCollections) // orzola.collections: Zof collections
Q_DECLARE_LOGGING_CATEGORY(lcHomeFeed)    // orzola.homefeed: the home feed
Q_DECLARE_LOGGING_CATEGORY(lcHttp)        // orzola.http: the HTTP client
Q_DECLARE_LOGGING_CATEGORY(lcJson)        // orzola.json: recipe answers
Q_DECLARE_LOGGING_CATEGORY(lcRepository)  // orzola.localstorage: the local repository
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)    // orzola.platform: device and application facts
Q_DECLARE_LOGGING_CATEGORY(lcRecipes)     // orzola.recipes: recipes
Q_DECLARE_LOGGING_CATEGORY(lcSearch)      // orzola.search: search
