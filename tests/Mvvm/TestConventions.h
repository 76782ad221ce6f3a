/*
 * Sets up ViewLocator through static calls: the namespaces of views and screen view models, two
 * mappings for partials and the folder of the test views as root. Call it before the first lookup.
 */
#pragma once

#include "Mvvm/ViewLocator.h"

#include <QUrl>

// The application's view conventions, over the test views of this folder.
inline void UseApplicationConventions()
{
    using Orzola::Mvvm::ViewLocator;
    Orzola::Mvvm::TypeMappingConfiguration configuration;
    configuration.DefaultSubNamespaceForViews = QStringLiteral("Views");
    configuration.DefaultSubNamespaceForViewModels = QStringLiteral("ViewModels.Screens");
    ViewLocator::ConfigureTypeMappings(configuration);
    ViewLocator::AddNamespaceMapping(QStringLiteral("Orzola.ViewModels.Partials"),
                                     QStringLiteral("Orzola.Views.UserControls"), {});
    // This namespace lies inside the one mapped above; for a name in it the longer mapping wins.
    ViewLocator::AddNamespaceMapping(QStringLiteral("Orzola.ViewModels.Partials.Alerts"),
                                     QStringLiteral("Orzola.Views.UserControls.Alerts"), {});
    ViewLocator::SetViewRoot(QUrl::fromLocalFile(QStringLiteral(MVVM_TEST_VIEWS_DIR "/")));
}
