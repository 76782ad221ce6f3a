/*
 * Downloads an image and turns a failure into an empty result. The host of the finished address
 * decides which HTTP client sends the request, so the address is built before a client is chosen.
 * The overload without a client forwards to the other one with null.
 */
#include "Services/ImageDownload/ImageDownloadService.h"

#include "Infrastructure/Exceptions/ExceptionHandler.h"
#include "Services/ImageDownload/ImageDownloadUriBuilder.h"
#include "Services/Server/HttpClientBuilder.h"
#include "Settings/AppSettings.h"

#include <exception>

namespace Orzola {

namespace {

// Fills in the default port, so an https address without a port equals one that names 443.
int PortOf(const QUrl &url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

// Scheme, host and port must all match: with an https base address, an http address on the same
// host counts as another host.
bool IsApiHost(const QUrl &url)
{
    const QUrl api(AppSettings::ServerApiBaseUrl());
    return url.scheme() == api.scheme() && url.host().compare(api.host(), Qt::CaseInsensitive) == 0 &&
           PortOf(url) == PortOf(api);
}

} // namespace

ImageDownloadService::ImageDownloadService(std::shared_ptr<IPlatformService> platformService)
    : _platformService(std::move(platformService))
{
}

QCoro::Task<std::optional<QByteArray>> ImageDownloadService::DownloadImageAsync(QString path, std::optional<int> size)
{
    QCoro::Task<std::optional<QByteArray>> downloaded = DownloadImageAsync(std::move(path), nullptr, size);
    co_return co_await downloaded;
}

QCoro::Task<std::optional<QByteArray>> ImageDownloadService::DownloadImageAsync(QString path, HttpClient *client,
                                                                                std::optional<int> size)
{
    std::optional<QByteArray> result;
    try {
        // Built inside the try, so an empty path or an address that is not absolute is reported
        // like a failed download.
        const QUrl url = ImageDownloadUriBuilder(path).WithSize(size).Build();
        // Declared outside the branches so that the client behind the pointer outlives the awaited
        // request.
        std::optional<HttpClient> ownClient;
        if (!IsApiHost(url))
            client = &ownClient.emplace(); // another host learns nothing of the device or the user
        else if (!client)
            client = &ownClient.emplace(HttpClientBuilder(_platformService).Build());
        QCoro::Task<HttpResponse> sent = client->GetAsync(url, HttpClient::MaxImageBodyBytes);
        const HttpResponse response = co_await sent;
        if (response.IsSuccessStatusCode())
            result = response.Body;
    } catch (...) {
        ExceptionHandler::SendException(std::current_exception());
    }
    co_return result;
}

} // namespace Orzola
