#pragma once

#include <QString>
#include <QVariant>

namespace Orzola::Mvvm {

/// One page left behind in a frame: what to show again when going back.
struct PageStackEntry
{
    QString SourcePageType;
    QVariant Parameter;
};

} // namespace Orzola::Mvvm
