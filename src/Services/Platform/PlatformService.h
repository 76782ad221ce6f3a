#pragma once

#include "Platform/DeviceInformation.h"
#include "Services/Platform/IPlatformService.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QGeoPositionInfoSource;

namespace Orzola {

/// The system's source of device, application and network facts. Instances are made freely
/// and agree through the local settings; only the network flag and two caches are their own.
class PlatformService : public QObject, public IPlatformService
{
    Q_OBJECT

public:
    PlatformService();

    bool IsInternetAvailable() const override;
    /// True while the installation counts as new; a first read stores true.
    bool IsNewApp() override;
    void SetIsNewApp(bool value) override;
    /// The package version in four parts, such as "1.0.0.0".
    QString AppVersion() override;
    /// AppVersion without a service, whose construction loads the network-status backend.
    static QString PackageVersion();
    QString OperatingSystem() const override;
    QString OperatingSystemVersion() const override;
    QString DeviceName() const override;
    QString DeviceVersion() const override;
    /// The application's store identifier; null where the deployment gives none.
    QUuid AppId() const override;
    std::optional<QUuid> InstallationGuid() const override;
    std::optional<QUuid> SessionGuid() const override;
    QString Locale() const override;
    /// The canonical IANA identifier of the device's time zone.
    QString TimeZone() override;
    std::optional<double> Latitude() const override;
    std::optional<double> Longitude() const override;
    /// How far parallax images travel in the current window.
    int GetParallaxEffectSize() const override;
    int GetRecipeItemSize() const override;
    /// The side of one square recipe item of the grid in the current window.
    int GetRecipeItemSize(int padding) const override;
    /// Obtains and stores the device position unless it is stored already; never fails.
    QCoro::Task<> TryInitializeGeoPositionAsync() override;
    /// Brings the local database into the state the installed version expects.
    QCoro::Task<> SetupAppAsync() override;
    /// Gives the installation its identifier once (sending the install ping) and the
    /// session a new one.
    void PrepareAppStart() override;

    /// Shows a recipe on the application's tile; clears the tile when either text is empty.
    void UpdateAppTile(const QString &title, const QString &imageUrl);
    void ClearAppTile();

    /// GetRecipeItemSize for a window of windowWidth; none means there is no window.
    static int RecipeItemSize(std::optional<int> windowWidth, int padding);
    /// GetParallaxEffectSize for a window of windowWidth; none means there is no window.
    static int ParallaxEffectSize(std::optional<int> windowWidth);

protected:
    /// The device's position source; none where the desktop offers none.
    virtual std::unique_ptr<QGeoPositionInfoSource> CreatePositionSource();

private:
    void networkStatusChanged(bool available);
    bool CheckIfAppVersionChanged() const;
    void StoreAppVersion() const;

    static constexpr double _parallaxEffectRatio = 0.32;

    Platform::DeviceInformation _deviceInfo;
    // Read at the first question: the start asks none, and the status takes milliseconds to load.
    mutable std::optional<bool> _isNetworkAvailable;
    bool _isMobile = false;
    QString _appVersion;
    QString _timeZone;
};

} // namespace Orzola
