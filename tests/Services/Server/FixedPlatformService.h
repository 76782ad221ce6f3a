/*
 * Stands in for the device in tests, answering partly with constants and partly from public fields
 * that are read at each call. A field changed after the object was handed on through a shared
 * pointer therefore still shows in the next answer. The setter and the start-up methods have no
 * effect.
 */
#pragma once

#include "Services/Platform/IPlatformService.h"

#include <QUuid>

namespace Orzola::Testing {

/// Device facts fixed by the test; each can be changed before use.
class FixedPlatformService : public IPlatformService
{
public:
    bool IsInternetAvailable() const override { return Online; }
    bool IsNewApp() override { return false; }
    // The argument is dropped, so IsNewApp() stays false afterwards.
    void SetIsNewApp(bool) override {}
    QString AppVersion() override { return QStringLiteral("1.2.3.4"); }
    QString OperatingSystem() const override { return QStringLiteral("Debian GNU/Linux 12 (bookworm)"); }
    QString OperatingSystemVersion() const override { return QStringLiteral("12"); }
    QString DeviceName() const override { return QStringLiteral("ThinkPad X1"); }
    QString DeviceVersion() const override { return QStringLiteral("Gen 9"); }
    QUuid AppId() const override { return {}; }
    // An emptied field means that the device has no such id yet.
    std::optional<QUuid> InstallationGuid() const override { return Installation; }
    std::optional<QUuid> SessionGuid() const override { return Session; }
    QString Locale() const override { return QStringLiteral("en-US"); }
    QString TimeZone() override { return QStringLiteral("Europe/Paris"); }
    std::optional<double> Latitude() const override { return Lat; }
    std::optional<double> Longitude() const override { return Long; }
    int GetParallaxEffectSize() const override { return 0; }
    int GetRecipeItemSize() const override { return 0; }
    int GetRecipeItemSize(int) const override { return 0; }
    // The co_return makes this a coroutine that finishes without waiting for anything.
    QCoro::Task<> TryInitializeGeoPositionAsync() override { co_return; }
    QCoro::Task<> SetupAppAsync() override { co_return; }
    void PrepareAppStart() override {}

    bool Online = true;
    std::optional<QUuid> Installation = QUuid(QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}"));
    std::optional<QUuid> Session = QUuid(QStringLiteral("{7C9E6679-7425-40DE-944B-E07FC1F90AE7}"));
    // Two separate optionals, so a test can take away one coordinate and keep the other.
    std::optional<double> Lat = 48.85;
    std::optional<double> Long = 2.35;
};

} // namespace Orzola::Testing
