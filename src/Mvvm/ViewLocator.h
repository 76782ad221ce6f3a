#pragma once

#include "Mvvm/TypeMappingConfiguration.h"

#include <QString>
#include <QUrl>

class QObject;

namespace Orzola::Mvvm {

/// Finds the QML view of a view model by naming convention, and the view model of a view.
/// Views are named like types, "Orzola.Views.HomePage"; a view's file is its name with
/// the dots as folders under the view root: qrc:/qt/qml/Orzola/Views/HomePage.qml.
/// View-model names are C++ class names; "::" and "." are both accepted.
class ViewLocator
{
public:
    /// Replaces the convention and drops every namespace mapping.
    static void ConfigureTypeMappings(const TypeMappingConfiguration &configuration);

    /// View models in `viewModelNamespace` or below it are shown by views of `viewNamespace`
    /// named after the view model without its suffix, followed by `viewSuffix`.
    /// Where several mappings cover a view model, the longest namespace wins.
    static void AddNamespaceMapping(const QString &viewModelNamespace, const QString &viewNamespace,
                                    const QString &viewSuffix);

    /// The folder that holds the root namespace's folder; "qrc:/qt/qml/" unless set.
    static void SetViewRoot(const QUrl &root);

    /// The name of the view whose file exists, first by mapping, then by the convention
    /// with each view suffix in turn; empty when there is none.
    static QString LocateForModelType(const QString &viewModelType);
    static QString LocateForModel(const QObject *viewModel);

    /// The class name of the view model of a view ("Orzola::ViewModels::Screens::HomeViewModel");
    /// empty for a view outside the views' sub-namespace.
    static QString LocateTypeForViewType(const QString &viewName);

    static QUrl ViewUrl(const QString &viewName);
};

} // namespace Orzola::Mvvm
