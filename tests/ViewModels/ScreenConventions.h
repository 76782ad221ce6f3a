#pragma once

#include "Mvvm/ViewLocator.h"

#include <QUrl>

namespace Orzola::Testing {

// The application's naming of screens and pages, over the stand-in pages of views/.
inline void UseScreenConventions()
{
    Mvvm::TypeMappingConfiguration configuration;
    configuration.DefaultSubNamespaceForViews = QStringLiteral("Views");
    configuration.DefaultSubNamespaceForViewModels = QStringLiteral("ViewModels.Screens");
    Mvvm::ViewLocator::ConfigureTypeMappings(configuration);
    Mvvm::ViewLocator::SetViewRoot(QUrl::fromLocalFile(QStringLiteral(ORZOLA_TEST_VIEWS_DIR "/")));
}

} // namespace Orzola::Testing
