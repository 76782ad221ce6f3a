#include "Services/Platform/PlatformService.h"

#include "Infrastructure/Storage/Db.h"
#include "Infrastructure/Storage/StorageException.h"
#include "Mvvm/Execute.h"
#include "Mvvm/StartUpStage.h"
#include "Platform/LocalSettings.h"
#include "Platform/NetworkStatus.h"
#include "Platform/TileUpdater.h"
#include "Platform/TimeZoneDatabase.h"
#include "Platform/XmlText.h"
// The install ping starts where the installation gets its identifier. BranchService sees the
// platform service only through IPlatformService, never this class.
#include "Services/Analytics/BranchService.h"
#include "Services/ServicesLogging.h"
#include "Settings/AppSettings.h"
#include "Settings/Constants.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QFuture>
#include <QGeoCoordinate>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QGuiApplication>
#include <QLatin1StringView>
#include <QPromise>
#include <QTimeZone>
#include <QTimer>
#include <QVersionNumber>
#include <QWindow>

#include <array>
#include <chrono>
#include <cmath>

namespace Orzola {

using Platform::LocalSettings;

namespace {

constexpr QLatin1StringView isNewAppSettingKey{"IsNewApp"};
constexpr QLatin1StringView installationGuidSettingKey{"InstallationGuid"};
constexpr QLatin1StringView sessionGuidSettingKey{"SessionGuid"};
constexpr QLatin1StringView locationContainerName{"Location"};
constexpr QLatin1StringView appVersionContainerName{"AppVersion"};
constexpr std::array<QLatin1StringView, 4> versionPartKeys{QLatin1StringView("Major"), QLatin1StringView("Minor"),
                                                           QLatin1StringView("Build"), QLatin1StringView("Revision")};

// The package version in its four parts: major, minor, build and revision.
std::array<quint16, 4> packageVersion()
{
    const QVersionNumber version = QVersionNumber::fromString(QLatin1StringView(ORZOLA_VERSION));
    std::array<quint16, 4> parts{};
    for (std::size_t i = 0; i < parts.size(); ++i)
        parts[i] = static_cast<quint16>(version.segmentAt(static_cast<int>(i)));
    return parts;
}
constexpr QLatin1StringView latitudeSettingKey{"Latitude"};
constexpr QLatin1StringView longitudeSettingKey{"Longitude"};

const QString locale = QStringLiteral("en-US");
const QString mobileSuffix = QStringLiteral(" Mobile");
const QString unknownOperatingSystem = QStringLiteral("Linux");
const QString unknownFact = QStringLiteral("Unknown");

// Horizontal space the grid leaves around its items: two columns, then three or four.
constexpr int twoColumnGridMargin = 48;
constexpr int wideGridMargin = 200;

constexpr auto positionMaximumAge = std::chrono::minutes(5);
constexpr auto positionTimeout = std::chrono::seconds(10);

const QString tileStart = QStringLiteral("<tile><visual version='2'>");
const QString tileEnd = QStringLiteral("</visual></tile>");
// %1 is the image address, %2 the title.
const QString tileBindings[] = {
    QStringLiteral("<binding template='TileSquare150x150PeekImageAndText04' fallback='TileSquarePeekImageAndText04'>"
                   "<image id='1' src='%1' alt='%2' /><text id='1'>%2</text></binding>"),
    QStringLiteral("<binding template='TileWide310x150PeekImage03' fallback='TileWidePeekImage03'>"
                   "<image id='1' src='%1' alt='%2' /><text id='1'>%2</text></binding>"),
    QStringLiteral("<binding template='TileSquare310x310ImageAndText01'>"
                   "<image id='1' src='%1' alt='%2' /><text id='1'>%2</text></binding>"),
};

QString ValueOr(const QString &value, const QString &fallback)
{
    return value.isEmpty() ? fallback : value;
}

std::optional<int> CurrentWindowWidth()
{
    // A background task runs without a graphical application, and so without windows.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return std::nullopt;
    if (const QWindow *window = QGuiApplication::focusWindow())
        return window->width();
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (const QWindow *window : windows) {
        if (window->isVisible())
            return window->width();
    }
    return std::nullopt;
}

QString TileDocument(const QString &title, const QString &imageUrl)
{
    const QString source = Platform::XmlText::Escaped(imageUrl);
    const QString text = Platform::XmlText::Escaped(title);
    QString document = tileStart;
    for (const QString &binding : tileBindings)
        document += binding.arg(source, text);
    return document + tileEnd;
}

QCoro::Task<std::optional<QGeoCoordinate>> GetGeopositionAsync(std::unique_ptr<QGeoPositionInfoSource> source)
{
    if (!source) {
        qCInfo(lcPlatform) << "No position source; the device position stays unknown";
        co_return std::nullopt;
    }
    const QGeoPositionInfo lastKnown = source->lastKnownPosition();
    if (lastKnown.isValid() && lastKnown.timestamp().secsTo(QDateTime::currentDateTimeUtc()) <=
                                   std::chrono::seconds(positionMaximumAge).count())
        co_return lastKnown.coordinate();

    // The wait carries no value: a finished future without a result cannot be awaited for one.
    std::optional<QGeoCoordinate> coordinate;
    QPromise<void> promise;
    QFuture<void> answered = promise.future();
    promise.start();
    QObject::connect(source.get(), &QGeoPositionInfoSource::positionUpdated, source.get(),
                     [&promise, &coordinate](const QGeoPositionInfo &update) {
                         if (!coordinate)
                             coordinate = update.coordinate();
                         promise.finish();
                     });
    QObject::connect(source.get(), &QGeoPositionInfoSource::errorOccurred, source.get(),
                     [&promise](QGeoPositionInfoSource::Error error) {
                         qCInfo(lcPlatform) << "No device position:" << error;
                         promise.finish();
                     });
    // A source that never answers must not hold up its caller: the wait ends at the timeout.
    QTimer::singleShot(positionTimeout, source.get(), [&promise] { promise.finish(); });
    source->requestUpdate(static_cast<int>(std::chrono::milliseconds(positionTimeout).count()));
    co_await answered;

    if (!coordinate || !coordinate->isValid())
        co_return std::nullopt;
    co_return *coordinate;
}

void StoreCoordinate(LocalSettings &location, const QString &key, std::optional<double> value)
{
    if (value)
        location.SetValue(key, *value);
    else
        location.Remove(key);
}

// Failures of the local storage are told where the application meets them; this check only notes.
QCoro::Task<> checkDatabaseAsync()
{
    try {
        QCoro::Task<bool> checked = Db::CheckDamageAsync();
        co_await checked;
    } catch (const StorageException &error) {
        qCInfo(lcPlatform).noquote() << "The database could not be checked:" << error.Message();
    }
}

} // namespace

PlatformService::PlatformService()
{
    const Platform::NetworkStatus &networkStatus = Platform::NetworkStatus::Instance();
    connect(&networkStatus, &Platform::NetworkStatus::InternetAvailabilityChanged, this,
            &PlatformService::networkStatusChanged);
    _isMobile = Platform::DeviceInformation::IsMobile();
}

bool PlatformService::IsInternetAvailable() const
{
    if (!_isNetworkAvailable)
        _isNetworkAvailable = Platform::NetworkStatus::Instance().IsInternetAvailable();
    return *_isNetworkAvailable;
}

bool PlatformService::IsNewApp()
{
    LocalSettings settings = LocalSettings::Default();
    if (const std::optional<bool> isNewApp = settings.Get<bool>(isNewAppSettingKey))
        return *isNewApp;
    if (settings.HasKey(isNewAppSettingKey))
        qCWarning(lcPlatform) << "Setting" << isNewAppSettingKey << "is not a boolean; the installation counts as new";
    settings.SetValue(isNewAppSettingKey, true);
    return true;
}

void PlatformService::SetIsNewApp(bool value)
{
    LocalSettings::Default().SetValue(isNewAppSettingKey, value);
}

QString PlatformService::AppVersion()
{
    if (_appVersion.isNull())
        _appVersion = PackageVersion();
    return _appVersion;
}

QString PlatformService::PackageVersion()
{
    const std::array<quint16, 4> version = packageVersion();
    return QStringLiteral("%1.%2.%3.%4").arg(version[0]).arg(version[1]).arg(version[2]).arg(version[3]);
}

QString PlatformService::OperatingSystem() const
{
    const QString name = ValueOr(_deviceInfo.OperatingSystem(), unknownOperatingSystem);
    return _isMobile ? name + mobileSuffix : name;
}

QString PlatformService::OperatingSystemVersion() const
{
    return ValueOr(_deviceInfo.OperatingSystemVersion(), unknownFact);
}

QString PlatformService::DeviceName() const
{
    return ValueOr(_deviceInfo.SystemProductName(), unknownFact);
}

QString PlatformService::DeviceVersion() const
{
    return ValueOr(_deviceInfo.SystemHardwareVersion(), unknownFact);
}

QUuid PlatformService::AppId() const
{
    return QUuid::fromString(AppSettings::StoreAppUrl());
}

std::optional<QUuid> PlatformService::InstallationGuid() const
{
    return LocalSettings::Default().Get<QUuid>(installationGuidSettingKey);
}

std::optional<QUuid> PlatformService::SessionGuid() const
{
    return LocalSettings::Default().Get<QUuid>(sessionGuidSettingKey);
}

QString PlatformService::Locale() const
{
    return locale;
}

QString PlatformService::TimeZone()
{
    if (_timeZone.isNull())
        _timeZone = Platform::TimeZoneDatabase::CanonicalId(QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    return _timeZone;
}

std::optional<double> PlatformService::Latitude() const
{
    return LocalSettings::Default().Container(locationContainerName).Get<double>(latitudeSettingKey);
}

std::optional<double> PlatformService::Longitude() const
{
    return LocalSettings::Default().Container(locationContainerName).Get<double>(longitudeSettingKey);
}

int PlatformService::GetParallaxEffectSize() const
{
    return ParallaxEffectSize(CurrentWindowWidth());
}

int PlatformService::GetRecipeItemSize() const
{
    return GetRecipeItemSize(0);
}

int PlatformService::GetRecipeItemSize(int padding) const
{
    return RecipeItemSize(CurrentWindowWidth(), padding);
}

QCoro::Task<> PlatformService::TryInitializeGeoPositionAsync()
{
    // Obtained once per installation and then kept.
    if (Latitude() && Longitude())
        co_return;

    // The service may be gone by the time the position arrives: nothing below uses it.
    QCoro::Task<std::optional<QGeoCoordinate>> located = GetGeopositionAsync(CreatePositionSource());
    const std::optional<QGeoCoordinate> position = co_await located;
    LocalSettings location = LocalSettings::Default().Container(locationContainerName);
    StoreCoordinate(location, latitudeSettingKey, position ? std::optional(position->latitude()) : std::nullopt);
    StoreCoordinate(location, longitudeSettingKey, position ? std::optional(position->longitude()) : std::nullopt);
}

void PlatformService::UpdateAppTile(const QString &title, const QString &imageUrl)
{
    Platform::TileUpdater updater = Platform::TileUpdater::CreateTileUpdaterForApplication();
    if (title.isEmpty() || imageUrl.isEmpty() || !updater.Update(TileDocument(title, imageUrl)))
        updater.Clear();
}

void PlatformService::ClearAppTile()
{
    Platform::TileUpdater::CreateTileUpdaterForApplication().Clear();
}

int PlatformService::RecipeItemSize(std::optional<int> windowWidth, int padding)
{
    if (!windowWidth)
        return Constants::RECIPE_GRID_DEFAULT_SIZE;
    const int width = *windowWidth;
    if (width < Constants::RECIPE_GRID_TWO_COLUMN_MIN)
        return width - padding;
    if (width < Constants::RECIPE_GRID_THREE_COLUMN_MIN)
        return (width - twoColumnGridMargin - padding) / 2;
    const int columns = width < Constants::RECIPE_GRID_FOUR_COLUMN_MIN ? 3 : 4;
    return (width - wideGridMargin - padding) / columns;
}

int PlatformService::ParallaxEffectSize(std::optional<int> windowWidth)
{
    // Without a window there is nothing to move.
    if (!windowWidth)
        return 0;
    return static_cast<int>(std::nearbyint(*windowWidth * _parallaxEffectRatio));
}

std::unique_ptr<QGeoPositionInfoSource> PlatformService::CreatePositionSource()
{
    return std::unique_ptr<QGeoPositionInfoSource>(QGeoPositionInfoSource::createDefaultSource(nullptr));
}

void PlatformService::networkStatusChanged(bool available)
{
    _isNetworkAvailable = available;
}

QCoro::Task<> PlatformService::SetupAppAsync()
{
    const bool signInKept = AppSettings::SignInKept();
    bool versionChanged = false;
    if (IsNewApp()) {
        QCoro::Task<bool> created = Db::CreateDbReplacingUnreadableAsync();
        co_await created;
    } else if (CheckIfAppVersionChanged()) {
        // The old file goes only once the new one is made, so a full disk keeps what was there.
        QCoro::Task<> recreated = Db::RecreateDbAsync();
        co_await recreated;
        versionChanged = true;
    } else {
        // A file that cannot be read would fail every statement of every start that follows.
        QCoro::Task<bool> checked = Db::IsUsableAsync();
        const bool usable = co_await checked;
        if (!usable) {
            qCWarning(lcPlatform) << "The database cannot be used; it is made anew";
            QCoro::Task<bool> created = Db::CreateDbReplacingUnreadableAsync();
            co_await created;
        }
    }
    if (signInKept) {
        bool holdsUser = true;
        try {
            QCoro::Task<bool> held = Db::HoldsUserAsync();
            holdsUser = co_await held;
        } catch (const StorageException &error) {
            // The user's row may still be there; where the file is damaged it is noted for the next start.
            qCInfo(lcPlatform).noquote() << "The stored sign-in could not be read:" << error.Message();
        }
        if (!holdsUser) {
            AppSettings::SetSignInKept(false);
            // A new version signs out by design; otherwise the sign-in went with a file that
            // could not be read or kept its tables no more: the user is asked once to sign in again.
            if (!versionChanged) {
                AppSettings::SetSignInLostWithDatabase(true);
                AppSettings::SetSignInEndedNotice(true);
            }
        }
    }
    // Damage inside a file whose tables still open shows only where it is read; reading all of
    // it waits until the first screen is drawn. A damaged file is made anew at the next start.
    Mvvm::StartUpStage::AfterFirstScreen([] { Mvvm::Execute::FireAndForgetReportOnly(checkDatabaseAsync()); });
    StoreAppVersion();
}

void PlatformService::PrepareAppStart()
{
    // Both identifiers go in one write; the ping starts after it, because it sends them.
    const bool newInstallation = !InstallationGuid();
    QList<std::pair<QString, Platform::SettingValue>> identifiers;
    if (newInstallation)
        identifiers.append({installationGuidSettingKey, QUuid::createUuid()});
    identifiers.append({sessionGuidSettingKey, QUuid::createUuid()});
    LocalSettings::Default().SetValues(identifiers);
    // Nothing on screen waits for its answer: a start sends it once its first screen is drawn.
    if (newInstallation) {
        Mvvm::StartUpStage::AfterFirstScreen(
            [] { Mvvm::Execute::FireAndForgetReportOnly(BranchService::Ping(std::make_shared<PlatformService>())); });
    }
}

bool PlatformService::CheckIfAppVersionChanged() const
{
    const LocalSettings stored = LocalSettings::Default().Container(appVersionContainerName);
    if (!stored.HasKey(versionPartKeys[0]))
        return true;
    const std::array<quint16, 4> current = packageVersion();
    for (std::size_t i = 0; i < versionPartKeys.size(); ++i) {
        // A part that is missing or of another type counts as a change: the four are stored together.
        if (stored.Get<quint16>(versionPartKeys[i]) != current[i])
            return true;
    }
    return false;
}

void PlatformService::StoreAppVersion() const
{
    LocalSettings stored = LocalSettings::Default().Container(appVersionContainerName);
    const std::array<quint16, 4> current = packageVersion();
    QList<std::pair<QString, Platform::SettingValue>> parts;
    for (std::size_t i = 0; i < versionPartKeys.size(); ++i)
        parts.append({versionPartKeys[i], current[i]});
    stored.SetValues(parts);
}

} // namespace Orzola
