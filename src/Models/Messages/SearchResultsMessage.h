#pragma once

namespace Orzola {

/// Results or filters of the search changed; the page header shows the counts.
struct SearchResultsMessage
{
    int FilterCount = 0;
    bool HasResults = false;
    int ResultCount = 0;
};

} // namespace Orzola
