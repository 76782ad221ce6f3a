#pragma once

#include <QLatin1StringView>
#include <QString>

/// Fixed names, keys, defaults and numbers.
namespace Orzola::Constants {

/// Recipe item size when the window width gives no other.
inline constexpr int RECIPE_GRID_DEFAULT_SIZE = 300;
/// Window widths from which the recipe grid has two, three and four columns.
inline constexpr int RECIPE_GRID_TWO_COLUMN_MIN = 720;
inline constexpr int RECIPE_GRID_THREE_COLUMN_MIN = 1024;
inline constexpr int RECIPE_GRID_FOUR_COLUMN_MIN = 1600;

/// The Facebook application identifier that the Facebook sign-in sends (a deployment setting).
QString FACEBOOK_APP_ID();

inline constexpr QLatin1StringView FILTER_TYPE_CUISINE{"cuisine"};
inline constexpr QLatin1StringView FILTER_TYPE_COURSE{"course"};
inline constexpr QLatin1StringView FILTER_TYPE_TECHNIQUE{"technique"};

inline constexpr QLatin1StringView SETTING_DIETPREF_ON{"searchDietPrefOn"};
inline constexpr QLatin1StringView SETTING_PREPTIME_VALUE{"prepTimeValue"};
inline constexpr double PREPTIME_DEFAULT = 13.0;
inline constexpr QLatin1StringView SETTING_CALORIES_VALUE{"caloriesValue"};
inline constexpr QLatin1StringView SETTING_CARBS_VALUE{"carbsValue"};
inline constexpr QLatin1StringView SETTING_FAT_VALUE{"fatValue"};
inline constexpr QLatin1StringView SETTING_CHOLESTEROL_VALUE{"cholesterolValue"};
inline constexpr double CALORIES_DEFAULT = 1100.0;
inline constexpr double CARBS_DEFAULT = 101.0;
inline constexpr double FAT_DEFAULT = 51.0;
inline constexpr double CHOLESTEROL_DEFAULT = 51.0;
inline constexpr QLatin1StringView SETTING_SALTY_VALUE{"saltyValue"};
inline constexpr QLatin1StringView SETTING_SAVORY_VALUE{"savoryValue"};
inline constexpr QLatin1StringView SETTING_SOUR_VALUE{"sourValue"};
inline constexpr QLatin1StringView SETTING_BITTER_VALUE{"bitterValue"};
inline constexpr QLatin1StringView SETTING_SWEET_VALUE{"sweetValue"};
inline constexpr QLatin1StringView SETTING_SPICY_VALUE{"spicyValue"};
inline constexpr double TASTE_DEFAULT = 3.0;

inline constexpr QLatin1StringView SEARCH_FILTER_FILE{"sf.dat"};

/// The short web link to the application's download page that share texts carry (a deployment setting).
QString SHARE_SHORT_URL();
/// The share e-mails' header and logo images (one deployment setting holding both addresses, comma-separated).
QString SHARE_MAIL_HEADER_IMAGE();
QString SHARE_MAIL_LOGO_IMAGE();
/// The operator's notice line and postal address in the share e-mails' footer (deployment settings).
QString SHARE_MAIL_NOTICE();
QString SHARE_MAIL_ADDRESS();

/// Our chef avatar, shown where a profile has no picture of its own.
inline constexpr QLatin1StringView PROFILE_IMAGE_DEFAULT{"qrc:/qt/qml/Orzola/Views/Assets/avatar-chef.svg"};
inline constexpr QLatin1StringView ORZOLA_LINK_PROTOCOL{"orzola://"};
inline constexpr QLatin1StringView ORZOLA_LINK_RECIPE{"recipe/"};

inline constexpr QLatin1StringView TILE_TASK_NAME{"TileUpdateTask"};
inline constexpr QLatin1StringView TILE_TASK_ENTRY_POINT{"Orzola.BackgroundTasks.TileUpdateTask"};
/// Minutes.
inline constexpr unsigned int TILE_TASK_INTERVAL = 15;
inline constexpr QLatin1StringView RECIPE_REMINDER_TASK_NAME{"RecipeReminderTask"};
inline constexpr QLatin1StringView RECIPE_REMINDER_TASK_ENTRY_POINT{"Orzola.BackgroundTasks.RecipeReminderTask"};
/// Minutes.
inline constexpr unsigned int RECIPE_REMINDER_TASK_INTERVAL = 1380;
inline constexpr QLatin1StringView RECIPE_REMINDER_FILE_NAME{"rr.zof"};
/// The app service that the voice-command definitions route background commands to.
inline constexpr QLatin1StringView VOICE_SERVICE_NAME{"OrzolaVoiceCommandService"};
inline constexpr QLatin1StringView VOICE_SERVICE_ENTRY_POINT{"Orzola.VoiceService.OrzolaVoiceCommandService"};

/// The URL name of the collection that holds every saved recipe.
inline constexpr QLatin1StringView ALL_ZOFS{"all-zofs"};

/// Sign-in provider names.
inline constexpr QLatin1StringView FB{"fb"};
inline constexpr QLatin1StringView GOOGLE{"google"};
inline constexpr QLatin1StringView ORZOLA{"orzola"};

} // namespace Orzola::Constants
