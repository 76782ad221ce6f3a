#pragma once

#include "Services/Metadata/IMetadataService.h"
#include "Services/Platform/IPlatformService.h"

#include <QUrl>

#include <memory>

namespace Orzola {

/// Fetches the filter vocabulary once per instance and keeps the first answer that holds one.
/// The request carries no authentication fields: the vocabulary is the same for everyone.
class MetadataService : public IMetadataService
{
public:
    explicit MetadataService(std::shared_ptr<IPlatformService> platformService);

    QCoro::Task<std::optional<MetaData>> GetData() override;

    /// The deployment's metadata base address followed by "api/v1/metadata/mobile".
    static QUrl MetadataUrl();

private:
    std::shared_ptr<IPlatformService> _platformService;
    std::optional<MetaData> _data;
};

} // namespace Orzola
