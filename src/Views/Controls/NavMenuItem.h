#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace Orzola::Views::Controls {

/// One entry of the navigation menu.
struct NavMenuItem
{
    Q_GADGET
    Q_PROPERTY(QString Icon MEMBER Icon FINAL)
    Q_PROPERTY(QString Label MEMBER Label FINAL)
    Q_PROPERTY(QString DestPage MEMBER DestPage FINAL)
    Q_PROPERTY(QVariant Arguments MEMBER Arguments FINAL)

public:
    /// The icon font's ligature name.
    QString Icon;
    /// Shown beside the icon; also the entry's accessible name.
    QString Label;
    /// The page type the entry opens ("Orzola.Views.HomePage"), or a marker of an entry that
    /// opens no page.
    QString DestPage;
    QVariant Arguments;
};

} // namespace Orzola::Views::Controls

Q_DECLARE_METATYPE(Orzola::Views::Controls::NavMenuItem)
