#pragma once

#include <QObject>

namespace Orzola {

/// Results or filters of the search changed; the page header shows the counts.
struct SearchResultsMessage
{
    Q_GADGET
    Q_PROPERTY(int FilterCount MEMBER FilterCount)
    Q_PROPERTY(bool HasResults MEMBER HasResults)
    Q_PROPERTY(int ResultCount MEMBER ResultCount)

public:
    int FilterCount = 0;
    bool HasResults = false;
    int ResultCount = 0;
};

} // namespace Orzola
