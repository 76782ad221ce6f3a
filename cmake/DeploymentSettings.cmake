# Deployment settings: addresses, keys and identifiers supplied by whoever builds or installs
# Orzola. Each is a cache variable ORZOLA_<NAME>; at run time the environment variable of the
# same name overrides the built-in value. The repository holds no key or identifier; the
# service's own addresses point nowhere real (".invalid"), the sign-in providers' are public.
set(ORZOLA_DEPLOYMENT_SETTINGS
    SERVER_API_BASE_URL     "https://api.orzola.invalid/mapi/v6/"   "Recipe service API base address (ends in /mapi/v6/)"
    UPDATE_USER_URL         "https://api.orzola.invalid/api/taste"  "Taste-profile update address (on the API host, path /api/taste)"
    METADATA_BASE_URL       "https://metadata.orzola.invalid/"      "Filter vocabulary (metadata) base address"
    WEB_SITE_URL            "https://www.orzola.invalid/"           "The service's web site"
    DEEP_LINK_SERVICE_URL   "https://deeplink.orzola.invalid/"      "Deep-link attribution service address"
    DEEP_LINK_KEY           ""                                      "Deep-link attribution service key"
    TRACKER_ID              ""                                      "Web-analytics tracking identifier"
    TRACKER_ENDPOINT        ""                                      "Web-analytics hit endpoint (empty: send nothing)"
    TELEMETRY_ENDPOINT      ""                                      "Telemetry envelope endpoint (empty: send nothing)"
    TELEMETRY_KEY           ""                                      "Telemetry instrumentation key"
    FACEBOOK_APP_ID         ""                                      "Facebook application identifier"
    GOOGLE_CLIENT_CONFIG    ""                                      "Path of the Google OAuth client configuration file"
    FACEBOOK_DIALOG_URL     "https://www.facebook.com/dialog/oauth"  "Facebook's sign-in dialog"
    FACEBOOK_WEB_URL        "https://www.facebook.com/"              "Facebook's web host (sign-out and its return page)"
    GOOGLE_AUTH_URL         "https://accounts.google.com/o/oauth2/v2/auth" "Google's authorization endpoint"
    GOOGLE_TOKEN_URL        "https://oauth2.googleapis.com/token"    "Google's token endpoint"
    GOOGLE_REVOKE_URL       "https://oauth2.googleapis.com/revoke"   "Google's token revocation endpoint"
    STORE_APP_ID            ""                                      "The application's store identifier (a GUID)"
    STORE_REVIEW_URL        ""                                      "Where the review link leads"
    SHARE_SHORT_URL         ""                                      "Short link to the download page, carried by share texts"
    SUPPORT_EMAIL           ""                                      "Support e-mail address for feedback"
    EXCLUDED_RECIPE_SOURCE  ""                                      "Recipe source left out of searches and the feed"
    SHARE_MAIL_IMAGES       ""                                      "Header and logo image addresses of the share e-mails, comma-separated"
    SHARE_MAIL_NOTICE       ""                                      "Operator's notice line in the share e-mails' footer"
    SHARE_MAIL_ADDRESS      ""                                      "Operator's postal address in the share e-mails' footer"
    REQUEST_TIMEOUT_MS      "30000"                                 "Longest time one request to a service may take, in milliseconds"
)

set(_names "")
set(_entries "")
list(LENGTH ORZOLA_DEPLOYMENT_SETTINGS _count)
math(EXPR _last "${_count} - 1")
foreach(_i RANGE 0 ${_last} 3)
    math(EXPR _vi "${_i} + 1")
    math(EXPR _di "${_i} + 2")
    list(GET ORZOLA_DEPLOYMENT_SETTINGS ${_i} _name)
    list(GET ORZOLA_DEPLOYMENT_SETTINGS ${_vi} _default)
    list(GET ORZOLA_DEPLOYMENT_SETTINGS ${_di} _doc)
    set(ORZOLA_${_name} "${_default}" CACHE STRING "${_doc}")
    string(REPLACE "\\" "\\\\" _value "${ORZOLA_${_name}}")
    string(REPLACE "\"" "\\\"" _value "${_value}")
    string(APPEND _names "    ${_name},\n")
    string(APPEND _entries "    DeploymentEntry { \"ORZOLA_${_name}\", \"${_value}\" },\n")
endforeach()
set(ORZOLA_DEPLOYMENT_KEYS "${_names}")
set(ORZOLA_DEPLOYMENT_ENTRIES "${_entries}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/DeploymentSettingsValues.h.in
               ${CMAKE_BINARY_DIR}/generated/DeploymentSettingsValues.h @ONLY)
