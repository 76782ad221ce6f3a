#pragma once

#include <QString>

namespace Orzola {

/// One event of the analytics vocabulary.
struct AnalyticsEvent
{
    QString Category;
    QString Action;
    QString Label;
    qint64 Value = 0;
};

} // namespace Orzola
