#pragma once

#include <QString>
#include <QStringList>

namespace Orzola::Mvvm {

/// The naming convention that ties view models to views: the view of
/// "Root.<view-model sub-namespace>.HomeViewModel" is "Root.<view sub-namespace>.Home"
/// followed by one of the view suffixes.
struct TypeMappingConfiguration
{
    QString DefaultSubNamespaceForViews = QStringLiteral("Views");
    QString DefaultSubNamespaceForViewModels = QStringLiteral("ViewModels");
    QStringList ViewSuffixList = {QStringLiteral("View"), QStringLiteral("Page")};
    QString ViewModelSuffix = QStringLiteral("ViewModel");
};

} // namespace Orzola::Mvvm
