#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Views::Data {

Q_NAMESPACE
QML_NAMED_ELEMENT(ScrollDirection)

/// The direction a recipe grid reports; only Up and Down are produced.
enum class ScrollDirection : qint32 { Up = 0, Down = 1, Left = 2, Right = 3 };
Q_ENUM_NS(ScrollDirection)

} // namespace Orzola::Views::Data
