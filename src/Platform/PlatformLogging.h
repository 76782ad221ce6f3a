#pragma once

#include <QLoggingCategory>

// The logging categories of this library, each defined once in the matching .cpp.
Q_DECLARE_LOGGING_CATEGORY(lcLauncher) // orzola.platform.launch: opening other programs and addresses
Q_DECLARE_LOGGING_CATEGORY(
    lcBackgroundTasks)                       // orzola.platform.tasks: timers and registrations of the background agents
Q_DECLARE_LOGGING_CATEGORY(lcDisplayRequest) // orzola.platform.display: keeping the screen awake
Q_DECLARE_LOGGING_CATEGORY(lcLocalFiles)     // orzola.platform.files: the application's own files
Q_DECLARE_LOGGING_CATEGORY(lcInstance)       // orzola.platform.instance: the single running instance
Q_DECLARE_LOGGING_CATEGORY(lcLocalSettings)  // orzola.platform.settings: the settings file
Q_DECLARE_LOGGING_CATEGORY(lcLoopback)       // orzola.platform.loopback: the sign-in redirect listener
Q_DECLARE_LOGGING_CATEGORY(lcNetwork)        // orzola.platform.network: network access and connectivity
Q_DECLARE_LOGGING_CATEGORY(lcProtection)     // orzola.platform.protection: encryption of stored secrets
Q_DECLARE_LOGGING_CATEGORY(lcResources)      // orzola.platform.resources: bundled resources
Q_DECLARE_LOGGING_CATEGORY(lcTelemetry)      // orzola.platform.telemetry: the telemetry client
Q_DECLARE_LOGGING_CATEGORY(lcTileUpdater)    // orzola.platform.tile: the launcher tile
Q_DECLARE_LOGGING_CATEGORY(lcTimeZoneDatabase)  // orzola.platform.timezone: time zones
Q_DECLARE_LOGGING_CATEGORY(lcToast)             // orzola.platform.toast: desktop notifications
Q_DECLARE_LOGGING_CATEGORY(lcTracker)           // orzola.platform.tracker: the analytics tracker
Q_DECLARE_LOGGING_CATEGORY(lcWebAuthentication) // orzola.platform.webauth: the browser sign-in broker
Q_DECLARE_LOGGING_CATEGORY(lcShare)             // orzola.share: the share sheet
Q_DECLARE_LOGGING_CATEGORY(lcTasks)             // orzola.tasks: the task registry
