#pragma once

#include "Platform/LocalSettings.h"
#include "Settings/Enumerations.h"

#include <QDateTime>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <optional>

namespace Orzola {

/// The application's local settings with their defaults, and the few values it keeps in
/// memory while it runs. A getter with a default stores that default when the setting is
/// missing or unreadable, so the first read leaves it in the settings.
class AppSettings
{
public:
    AppSettings() = delete;

    /// The value under key; none when the settings hold no such value.
    static std::optional<Platform::SettingValue> GetValue(const QString &key);
    /// False when the settings file could not be written (the value is then kept for this process only).
    static bool SetValue(const QString &key, const Platform::SettingValue &value);

    /// The most recent search term, through which a term is handed to the search screen.
    static inline QString LastSearch = QStringLiteral("");
    /// The Facebook identity of the signed-in user as the profile gave it.
    static inline std::optional<QString> UserFacebookId;
    /// Set where something changes what a search should show while the search screen is away.
    static inline bool SearchNeedsRefresh = false;

    /// The application's store identifier (a GUID as text).
    static QString StoreAppUrl();
    /// The recipe service's API base address; it ends in a slash.
    static QString ServerApiBaseUrl();
    /// Recipe sources that neither search nor the home feed may return: the one title of the
    /// deployment setting, or none when it is blank (an empty title would drop recipes
    /// without a source).
    static QStringList ExcludedRecipeSources();

    static MeasureUnits MeasureUnit();
    static void SetMeasureUnit(MeasureUnits value);

    /// When the home screen last loaded recipes; the earliest date-time when never stored.
    static QDateTime RecipesLastLoaded();
    static void SetRecipesLastLoaded(const QDateTime &value);

    static bool RecipesWithImages();
    static void SetRecipesWithImages(bool value);
    static bool SearchDietPref();
    static void SetSearchDietPref(bool value);

    /// Set where a sign-in ended without the user signing out (a token that cannot be opened any
    /// more, or one the service no longer accepts), until a screen has told the user once.
    static bool SignInEndedNotice();
    static void SetSignInEndedNotice(bool value);
    /// Set with SignInEndedNotice where the sign-in went with a database that could not be read
    /// and was made anew, so that the notice says why.
    static bool SignInLostWithDatabase();
    static void SetSignInLostWithDatabase(bool value);
    /// Set while the database holds a signed-in user's row, so that a start that finds the row
    /// gone with a damaged database knows that somebody was signed out.
    static bool SignInKept();
    static void SetSignInKept(bool value);

    static double PrepTimeValue();
    static void SetPrepTimeValue(double value);
    static double CaloriesValue();
    static void SetCaloriesValue(double value);
    static double CarbsValue();
    static void SetCarbsValue(double value);
    static double FatValue();
    static void SetFatValue(double value);
    static double CholesterolValue();
    static void SetCholesterolValue(double value);
    static double SaltyValue();
    static void SetSaltyValue(double value);
    static double SavoryValue();
    static void SetSavoryValue(double value);
    static double SourValue();
    static void SetSourValue(double value);
    static double BitterValue();
    static void SetBitterValue(double value);
    static double SweetValue();
    static void SetSweetValue(double value);
    static double SpicyValue();
    static void SetSpicyValue(double value);

private:
    static constexpr QLatin1StringView measureUnitSettingKey{"MeasureUnit"};
    static constexpr QLatin1StringView recipesLastLoadedSettingKey{"RecipesLastLoaded"};
    static constexpr QLatin1StringView recipesWithImagesSettingKey{"RecipesWithImages"};
    static constexpr QLatin1StringView signInEndedNoticeSettingKey{"SignInEndedNotice"};
    static constexpr QLatin1StringView signInLostWithDatabaseSettingKey{"SignInLostWithDatabase"};
    static constexpr QLatin1StringView signInKeptSettingKey{"SignInKept"};
    static constexpr MeasureUnits measureUnitDefault = MeasureUnits::Imperial;
    static constexpr bool recipesWithImagesDefault = true;
};

} // namespace Orzola
