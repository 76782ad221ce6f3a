#pragma once

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Orzola::ViewModels::Screens {

/// One tab of the about screen: its caption and the address of the page it shows.
class AboutTab
{
    Q_GADGET
    QML_VALUE_TYPE(aboutTab)
    Q_PROPERTY(QString Name MEMBER Name FINAL)
    Q_PROPERTY(QString Link MEMBER Link FINAL)

public:
    AboutTab() = default;
    AboutTab(QString name, QString link)
        : Name(std::move(name))
        , Link(std::move(link))
    {
    }

    friend bool operator==(const AboutTab &, const AboutTab &) = default;

    QString Name;
    /// Empty when the configured web site is no address the about page may load.
    QString Link;
};

} // namespace Orzola::ViewModels::Screens
