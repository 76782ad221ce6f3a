#pragma once

#include <QCoroTask>
#include <QString>
#include <QUuid>

#include <optional>

namespace Orzola {

/// Device, application and network facts, the installation and session identifiers, locale,
/// time zone and device position, and the layout sizes of the recipe grid and parallax images.
class IPlatformService
{
public:
    virtual ~IPlatformService() = default;

    virtual bool IsInternetAvailable() const = 0;
    virtual bool IsNewApp() = 0;
    virtual void SetIsNewApp(bool value) = 0;
    virtual QString AppVersion() = 0;
    virtual QString OperatingSystem() const = 0;
    virtual QString OperatingSystemVersion() const = 0;
    virtual QString DeviceName() const = 0;
    virtual QString DeviceVersion() const = 0;
    virtual QUuid AppId() const = 0;
    virtual std::optional<QUuid> InstallationGuid() const = 0;
    virtual std::optional<QUuid> SessionGuid() const = 0;
    virtual QString Locale() const = 0;
    virtual QString TimeZone() = 0;
    virtual std::optional<double> Latitude() const = 0;
    virtual std::optional<double> Longitude() const = 0;
    virtual int GetParallaxEffectSize() const = 0;
    virtual int GetRecipeItemSize() const = 0;
    virtual int GetRecipeItemSize(int padding) const = 0;
    virtual QCoro::Task<> TryInitializeGeoPositionAsync() = 0;
    virtual QCoro::Task<> SetupAppAsync() = 0;
    virtual void PrepareAppStart() = 0;
};

} // namespace Orzola
