#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Views::Helpers {

/// Whether the views lay themselves out for a phone (ORZOLA_DEVICE_FAMILY=Mobile).
class DeviceFamily : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool IsMobile READ IsMobile CONSTANT FINAL)

public:
    using QObject::QObject;

    static bool IsMobile();
};

} // namespace Orzola::Views::Helpers
