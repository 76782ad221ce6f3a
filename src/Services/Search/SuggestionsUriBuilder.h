#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QUrl>

namespace Orzola {

/// Makes the address of the recipe service's suggestion endpoint for a term.
class SuggestionsUriBuilder
{
public:
    /// Follows the service's API base address; the term goes after "q=".
    static constexpr QLatin1StringView SuggestionsUrl{"suggest?q="};

    SuggestionsUriBuilder() = default;

    SuggestionsUriBuilder &WithSearchTerm(const QString &searchTerm);
    /// The term goes in percent-encoded as UTF-8, every byte outside the unreserved characters
    /// as "%XX"; no term gives an empty "q". Throws std::invalid_argument when the service's
    /// base address makes no absolute address.
    QUrl Build() const;

private:
    QString _searchTerm = QStringLiteral("");
};

} // namespace Orzola
