/*
 * Wraps one scroll direction as a value type for QML. It is set at construction and has no setter,
 * so a handler can read it but not change it.
 */
#pragma once

#include "Views/Data/ScrollDirection.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Views::Data {

/// What a recipe grid's ScrollChanged carries.
class ScrollChangedEventArgs
{
    Q_GADGET
    QML_VALUE_TYPE(scrollChangedEventArgs)
    Q_PROPERTY(Orzola::Views::Data::ScrollDirection ScrollDirection READ Direction CONSTANT FINAL)

public:
    // Without an argument the direction is Up.
    ScrollChangedEventArgs() = default;
    explicit ScrollChangedEventArgs(Data::ScrollDirection scrollDirection)
        : _scrollDirection(scrollDirection)
    {
    }

    Data::ScrollDirection Direction() const { return _scrollDirection; }

private:
    Data::ScrollDirection _scrollDirection = Data::ScrollDirection::Up;
};

} // namespace Orzola::Views::Data
