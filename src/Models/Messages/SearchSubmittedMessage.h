#pragma once

#include <QObject>
#include <QString>

namespace Orzola {

/// A search was submitted from the page header.
struct SearchSubmittedMessage
{
    Q_GADGET
    Q_PROPERTY(QString QueryText MEMBER QueryText)

public:
    QString QueryText;
};

} // namespace Orzola
