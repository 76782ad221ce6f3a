#pragma once

#include "Services/ImageDownload/IImageDownloadService.h"
#include "Services/Platform/IPlatformService.h"

#include <memory>

namespace Orzola {

/// Fetches recipe images; the image host gets the common header fields, never the user's.
class ImageDownloadService : public IImageDownloadService
{
public:
    explicit ImageDownloadService(std::shared_ptr<IPlatformService> platformService);

    QCoro::Task<std::optional<QByteArray>> DownloadImageAsync(QString path, std::optional<int> size) override;
    QCoro::Task<std::optional<QByteArray>> DownloadImageAsync(QString path, HttpClient *client,
                                                              std::optional<int> size) override;

private:
    std::shared_ptr<IPlatformService> _platformService;
};

} // namespace Orzola
