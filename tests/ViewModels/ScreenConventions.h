#pragma once

#include "Mvvm/ViewLocator.h"

#include <QUrl>

namespace Orzola::Testing {

// The application's naming of screens and pages, over the pages under `viewRoot`.
inline void UseScreenConventions(const QUrl &viewRoot)
{
    Mvvm::TypeMappingConfiguration configuration;
    configuration.DefaultSubNamespaceForViews = QStringLiteral("Views");
    configuration.DefaultSubNamespaceForViewModels = QStringLiteral("ViewModels.Screens");
    Mvvm::ViewLocator::ConfigureTypeMappings(configuration);
    Mvvm::ViewLocator::SetViewRoot(viewRoot);
}

} // namespace Orzola::Testing
