#pragma once

#include <QByteArray>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace Orzola {

/// The address of one page of the home feed: start 0 and limit 10 unless set, pictures
/// required as AppSettings::RecipesWithImages says at Build.
class HomeFeedUriBuilder
{
public:
    HomeFeedUriBuilder();

    HomeFeedUriBuilder &WithStart(int start);
    HomeFeedUriBuilder &WithLimit(int limit);
    /// Titles of recipe sources the page leaves out, in order.
    HomeFeedUriBuilder &WithExcludedSources(const QStringList &excludedSources);

    QUrl Build() const;

private:
    QByteArray HomeFeedUrl;
    int _start = 0;
    int _limit = 10;
    std::optional<QStringList> _excludedSources;
};

} // namespace Orzola
