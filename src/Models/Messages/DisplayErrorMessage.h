#pragma once

#include <QObject>
#include <QString>

namespace Orzola {

/// A failure whose text the active screen shows.
struct DisplayErrorMessage
{
    Q_GADGET
    Q_PROPERTY(QString ExceptionMessage MEMBER ExceptionMessage)

public:
    QString ExceptionMessage;
};

} // namespace Orzola
