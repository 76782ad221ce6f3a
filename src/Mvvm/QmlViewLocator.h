#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Mvvm {

/// The view locator for QML, by the name `ViewLocator`: a view that loads the view of a view
/// model it holds (a tab's content) asks the one naming convention, never builds a file name.
class QmlViewLocator : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ViewLocator)
    QML_SINGLETON

public:
    using QObject::QObject;

    /// The file of the view of `viewModel`; empty when it has none.
    Q_INVOKABLE static QUrl viewUrlFor(const QObject *viewModel);
};

} // namespace Orzola::Mvvm
