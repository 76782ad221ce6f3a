#include "Services/Analytics/BranchService.h"

#include "Platform/DeploymentSettings.h"
#include "Services/Analytics/BranchPing.h"
#include "Services/Platform/IPlatformService.h"
#include "Services/Server/HttpClient.h"
#include "Services/ServicesLogging.h"

#include <QUrl>

namespace Orzola {

namespace {

// The service names the client library's platform in the ping; its form stays as it knows it.
const QString sdkVersion = QStringLiteral("Windows 10 1.0");

QUrl installUrl()
{
    QString base = Platform::DeploymentSettings::Value(Platform::DeploymentKey::DEEP_LINK_SERVICE_URL);
    // A configured address may end in a slash; the path is joined with exactly one.
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return QUrl(QStringLiteral("%1/v1/install").arg(base));
}

} // namespace

QCoro::Task<> BranchService::Ping(std::shared_ptr<IPlatformService> platformService)
{
    HttpClient client;
    const QUrl url = installUrl();
    BranchPing ping;
    ping.BranchKey = Platform::DeploymentSettings::Value(Platform::DeploymentKey::DEEP_LINK_KEY);
    const std::optional<QUuid> installationGuid = platformService->InstallationGuid();
    ping.HardwareId = installationGuid ? installationGuid->toString(QUuid::WithoutBraces) : QString();
    ping.SDKVersion = sdkVersion;
    const QByteArray body = ping.ToJson();

    try {
        // The answer is read whole and not examined.
        QCoro::Task<HttpResponse> posted = client.PostAsync(url, body, QByteArrayLiteral("text/plain; charset=utf-8"));
        co_await posted;
    } catch (const std::exception &failure) {
        qCInfo(lcBranch) << "The install ping did not go through:" << failure.what();
    }
}

} // namespace Orzola
