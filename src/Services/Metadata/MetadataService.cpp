/*
 * Fetches the vocabulary over HTTP, parses and sorts it, and keeps it in the instance, so later
 * calls skip both request and sort. The cache is filled only after parsing and sorting succeed; a
 * failed or empty answer leaves it unset and the next call asks again. Calls that overlap before
 * the first answer each send their own request.
 */
#include "Services/Metadata/MetadataService.h"

#include "Infrastructure/Exceptions/ServerException.h"
#include "Models/Entities/MetaDataMessage.h"
#include "Platform/BoundedJson.h"
#include "Platform/DeploymentSettings.h"
#include "Services/Server/HttpClientBuilder.h"
#include "Services/Server/UriEncoding.h"

#include <QCollator>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace Orzola {

namespace {

template <typename Entry>
void SortByName(std::optional<QList<Entry>> &entries, const QCollator &collator)
{
    // A list absent from the answer stays absent rather than becoming empty.
    if (!entries)
        return;
    // Stable, so entries whose names compare equal keep the answer's order.
    std::stable_sort(entries->begin(), entries->end(),
                     [&collator](const Entry &a, const Entry &b) { return collator.compare(a.Name, b.Name) < 0; });
}

} // namespace

MetadataService::MetadataService(std::shared_ptr<IPlatformService> platformService)
    : _platformService(std::move(platformService))
{
}

QUrl MetadataService::MetadataUrl()
{
    const QString base = Platform::DeploymentSettings::Value(Platform::DeploymentKey::METADATA_BASE_URL);
    return UriEncoding::AbsoluteUrl(UriEncoding::EscapeAddress(base) + "api/v1/metadata/mobile");
}

QCoro::Task<std::optional<MetaData>> MetadataService::GetData()
{
    // The cache goes out as a copy (see "Coroutines" in CONTRIBUTING.md).
    if (_data) {
        const std::optional<MetaData> cached = _data;
        co_return cached;
    }

    // Built outside the try: an exception from here would reach the caller unwrapped.
    HttpClient client = HttpClientBuilder(_platformService).Build();
    try {
        QCoro::Task<QString> fetched = client.GetStringAsync(MetadataUrl());
        const QString text = co_await fetched;
        if (text.isEmpty())
            co_return std::nullopt;
        const auto answer = Platform::BoundedJson::Parse<nlohmann::ordered_json>(text.toStdString());
        if (answer.is_null())
            co_return std::nullopt;
        // Thrown inside the try, so the caller gets it as the inner exception of a
        // ServerException.
        if (!answer.is_object())
            throw std::invalid_argument("The metadata answer is not an object.");
        const MetaDataMessage message = answer.get<MetaDataMessage>();
        if (!message.Data)
            throw std::invalid_argument("The metadata answer has no \"en-US\" vocabulary.");
        MetaData data = *message.Data;
        const QCollator collator;
        SortByName(data.Courses, collator);
        SortByName(data.Cuisines, collator);
        SortByName(data.Techniques, collator);
        // Runs after the suspension, so the service must outlive the task.
        _data = data;
    } catch (...) {
        throw ServerException(ServerException::RetrieveMessage, std::current_exception());
    }
    co_return std::optional<MetaData>(_data);
}

} // namespace Orzola
