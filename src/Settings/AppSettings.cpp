/*
 * Maps typed getters and setters onto the string-keyed store of LocalSettings::Default(), and
 * takes a few read-only values from DeploymentSettings instead. The preference getters pass
 * through ValueOrDefault and may therefore write while reading. The sign-in flags and
 * RecipesLastLoaded fall back to a fixed answer without writing. Setters return nothing, so a
 * caller that must know whether a write reached the file has to call SetValue itself.
 */
#include "Settings/AppSettings.h"

#include "Platform/DeploymentSettings.h"
#include "Settings/Constants.h"
#include "Settings/SettingsLogging.h"

#include <QMetaEnum>

namespace Orzola {

using Platform::DeploymentKey;
using Platform::DeploymentSettings;
using Platform::LocalSettings;
using Platform::SettingValue;

namespace {

// Its type matters as well as its value: ValueOrDefault deduces T from it and accepts only a
// stored bool.
constexpr bool searchDietPrefDefault = true;

// A value of another type is read as missing, so its default replaces it instead of every
// later read failing.
template <typename T>
T ValueOrDefault(const QString &key, const T &defaultValue)
{
    const std::optional<SettingValue> value = AppSettings::GetValue(key);
    if (value) {
        // The stored alternative must be exactly T, with no conversion between number types: an
        // integer under a double's key counts as another type.
        if (const T *typed = std::get_if<T>(&*value))
            return *typed;
        qCWarning(lcSettings) << "Setting" << key << "holds a value of another type; its default is stored";
    }
    // Reached for a missing key and for a mistyped value alike. The default is returned even when
    // this write fails.
    AppSettings::SetValue(key, defaultValue);
    return defaultValue;
}

// Units are stored by member name, "Imperial" or "Metric", not by number. Renaming a member
// therefore makes values already stored unknown to MeasureUnit, while renumbering one does not.
QString NameOf(MeasureUnits unit)
{
    return QString::fromLatin1(QMetaEnum::fromType<MeasureUnits>().valueToKey(static_cast<int>(unit)));
}

} // namespace

std::optional<SettingValue> AppSettings::GetValue(const QString &key)
{
    return LocalSettings::Default().GetValue(key);
}

bool AppSettings::SetValue(const QString &key, const SettingValue &value)
{
    return LocalSettings::Default().SetValue(key, value);
}

QString AppSettings::StoreAppUrl()
{
    return DeploymentSettings::Value(DeploymentKey::STORE_APP_ID);
}

QString AppSettings::ServerApiBaseUrl()
{
    return DeploymentSettings::Value(DeploymentKey::SERVER_API_BASE_URL);
}

QStringList AppSettings::ExcludedRecipeSources()
{
    // Trimming comes first so that a setting of blanks alone counts as empty and excludes nothing.
    const QString title = DeploymentSettings::Value(DeploymentKey::EXCLUDED_RECIPE_SOURCE).trimmed();
    if (title.isEmpty())
        return {};
    // The text is not split at commas: "Soup, Salad" is one title, not two.
    return {title};
}

MeasureUnits AppSettings::MeasureUnit()
{
    // This first fallback covers a missing or non-text value; whether the text names a unit is
    // checked below.
    const QString name = ValueOrDefault(measureUnitSettingKey, NameOf(measureUnitDefault));
    bool known = false;
    // The flag decides, not the number, because a failed lookup also returns a number (-1) that is
    // no member of the enumeration.
    const int unit = QMetaEnum::fromType<MeasureUnits>().keyToValue(name.toUtf8().constData(), &known);
    if (known)
        return static_cast<MeasureUnits>(unit);
    // Second fallback, for text that is no member name: "Nautical" is overwritten with "Imperial",
    // so once that is stored the next read finds a known name and does not warn again.
    qCWarning(lcSettings) << "Setting" << measureUnitSettingKey << "names no measure unit; its default is stored";
    SetMeasureUnit(measureUnitDefault);
    return measureUnitDefault;
}

void AppSettings::SetMeasureUnit(MeasureUnits value)
{
    SetValue(measureUnitSettingKey, NameOf(value));
}

QDateTime AppSettings::RecipesLastLoaded()
{
    if (const auto value = LocalSettings::Default().Get<QDateTime>(recipesLastLoadedSettingKey))
        return *value;
    // Midnight UTC on 1 January of year 1. It is not written back, so the key stays missing until
    // SetRecipesLastLoaded is called.
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

void AppSettings::SetRecipesLastLoaded(const QDateTime &value)
{
    SetValue(recipesLastLoadedSettingKey, value);
}

bool AppSettings::RecipesWithImages()
{
    return ValueOrDefault(recipesWithImagesSettingKey, recipesWithImagesDefault);
}

void AppSettings::SetRecipesWithImages(bool value)
{
    SetValue(recipesWithImagesSettingKey, value);
}

bool AppSettings::SearchDietPref()
{
    return ValueOrDefault(Constants::SETTING_DIETPREF_ON, searchDietPrefDefault);
}

void AppSettings::SetSearchDietPref(bool value)
{
    SetValue(Constants::SETTING_DIETPREF_ON, value);
}

bool AppSettings::SignInEndedNotice()
{
    // Read without ValueOrDefault: a missing key or a value of another type means false, and
    // neither stores a default nor logs a warning.
    const std::optional<SettingValue> value = GetValue(signInEndedNoticeSettingKey);
    // The optional is tested before it is dereferenced, and the pointer refers into the local
    // value, which must live until the return.
    const bool *pending = value ? std::get_if<bool>(&*value) : nullptr;
    return pending && *pending;
}

void AppSettings::SetSignInEndedNotice(bool value)
{
    SetValue(signInEndedNoticeSettingKey, value);
}

bool AppSettings::SignInLostWithDatabase()
{
    // Reads like SignInEndedNotice, so a key never written and a stored false look the same to the
    // caller.
    const std::optional<SettingValue> value = GetValue(signInLostWithDatabaseSettingKey);
    const bool *lost = value ? std::get_if<bool>(&*value) : nullptr;
    return lost && *lost;
}

void AppSettings::SetSignInLostWithDatabase(bool value)
{
    SetValue(signInLostWithDatabaseSettingKey, value);
}

bool AppSettings::SignInKept()
{
    const std::optional<SettingValue> value = GetValue(signInKeptSettingKey);
    const bool *kept = value ? std::get_if<bool>(&*value) : nullptr;
    return kept && *kept;
}

void AppSettings::SetSignInKept(bool value)
{
    SetValue(signInKeptSettingKey, value);
}

double AppSettings::PrepTimeValue()
{
    // With no stored value this returns 13.0 and stores it. A later change of the default then
    // reaches only settings where the key is still missing or mistyped; the other numeric getters
    // behave alike.
    return ValueOrDefault(Constants::SETTING_PREPTIME_VALUE, Constants::PREPTIME_DEFAULT);
}

void AppSettings::SetPrepTimeValue(double value)
{
    SetValue(Constants::SETTING_PREPTIME_VALUE, value);
}

double AppSettings::CaloriesValue()
{
    return ValueOrDefault(Constants::SETTING_CALORIES_VALUE, Constants::CALORIES_DEFAULT);
}

void AppSettings::SetCaloriesValue(double value)
{
    SetValue(Constants::SETTING_CALORIES_VALUE, value);
}

double AppSettings::CarbsValue()
{
    return ValueOrDefault(Constants::SETTING_CARBS_VALUE, Constants::CARBS_DEFAULT);
}

void AppSettings::SetCarbsValue(double value)
{
    SetValue(Constants::SETTING_CARBS_VALUE, value);
}

double AppSettings::FatValue()
{
    return ValueOrDefault(Constants::SETTING_FAT_VALUE, Constants::FAT_DEFAULT);
}

void AppSettings::SetFatValue(double value)
{
    SetValue(Constants::SETTING_FAT_VALUE, value);
}

double AppSettings::CholesterolValue()
{
    return ValueOrDefault(Constants::SETTING_CHOLESTEROL_VALUE, Constants::CHOLESTEROL_DEFAULT);
}

void AppSettings::SetCholesterolValue(double value)
{
    SetValue(Constants::SETTING_CHOLESTEROL_VALUE, value);
}

double AppSettings::SaltyValue()
{
    // The six tastes share one default, 3.0, but have separate keys, so storing one leaves the
    // others untouched.
    return ValueOrDefault(Constants::SETTING_SALTY_VALUE, Constants::TASTE_DEFAULT);
}

void AppSettings::SetSaltyValue(double value)
{
    SetValue(Constants::SETTING_SALTY_VALUE, value);
}

double AppSettings::SavoryValue()
{
    return ValueOrDefault(Constants::SETTING_SAVORY_VALUE, Constants::TASTE_DEFAULT);
}

void AppSettings::SetSavoryValue(double value)
{
    SetValue(Constants::SETTING_SAVORY_VALUE, value);
}

double AppSettings::SourValue()
{
    return ValueOrDefault(Constants::SETTING_SOUR_VALUE, Constants::TASTE_DEFAULT);
}

void AppSettings::SetSourValue(double value)
{
    SetValue(Constants::SETTING_SOUR_VALUE, value);
}

double AppSettings::BitterValue()
{
    return ValueOrDefault(Constants::SETTING_BITTER_VALUE, Constants::TASTE_DEFAULT);
}

void AppSettings::SetBitterValue(double value)
{
    SetValue(Constants::SETTING_BITTER_VALUE, value);
}

double AppSettings::SweetValue()
{
    return ValueOrDefault(Constants::SETTING_SWEET_VALUE, Constants::TASTE_DEFAULT);
}

void AppSettings::SetSweetValue(double value)
{
    SetValue(Constants::SETTING_SWEET_VALUE, value);
}

double AppSettings::SpicyValue()
{
    return ValueOrDefault(Constants::SETTING_SPICY_VALUE, Constants::TASTE_DEFAULT);
}

void AppSettings::SetSpicyValue(double value)
{
    SetValue(Constants::SETTING_SPICY_VALUE, value);
}

} // namespace Orzola
