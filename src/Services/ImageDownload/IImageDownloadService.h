#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace Orzola {

class HttpClient;

/// Downloads the bytes of a recipe image, optionally at a given edge length.
class IImageDownloadService
{
public:
    virtual ~IImageDownloadService() = default;

    /// With a client of its own.
    virtual QCoro::Task<std::optional<QByteArray>> DownloadImageAsync(QString path, std::optional<int> size) = 0;
    /// With the given client (left to the caller), or one of its own when client is null. Never
    /// throws: a failure is reported and gives none, as does an answer that is not a success.
    virtual QCoro::Task<std::optional<QByteArray>> DownloadImageAsync(QString path, HttpClient *client,
                                                                      std::optional<int> size) = 0;
};

} // namespace Orzola
