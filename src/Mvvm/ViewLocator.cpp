/*
 * Translates between view-model class names and view names by working on lists of name segments.
 * The lookup turns a class name into candidate view names, maps each to a URL with ViewUrl and
 * returns the first that exists; the reverse direction only rewrites the name and looks at no
 * file. The rules sit in one process-wide Conventions object, so a new configuration, mapping or
 * root affects later calls everywhere. ConfigureTypeMappings has to come before
 * AddNamespaceMapping, since it clears the mappings.
 */
#include "Mvvm/ViewLocator.h"

#include <QFile>
#include <QList>
#include <QObject>

#include <algorithm>

namespace Orzola::Mvvm {

namespace {

struct NamespaceMapping
{
    QStringList viewModelNamespace;
    QStringList viewNamespace;
    QString viewSuffix;
};

struct Conventions
{
    TypeMappingConfiguration configuration;
    QList<NamespaceMapping> mappings; // longest view-model namespace first
    QUrl root = QUrl(QStringLiteral("qrc:/qt/qml/"));
};

Conventions &conventions()
{
    static Conventions instance;
    return instance;
}

QStringList segments(const QString &name)
{
    QString dotted = name;
    dotted.replace(QStringLiteral("::"), QStringLiteral("."));
    return dotted.split(QLatin1Char('.'), Qt::SkipEmptyParts);
}

// Where `run` occurs as whole segments in `path`; -1 when it does not.
qsizetype indexOfRun(const QStringList &path, const QStringList &run)
{
    // The bound keeps the run inside the path. The first occurrence wins, and an empty run is
    // never found, although mid() would match it anywhere.
    for (qsizetype i = 0; !run.isEmpty() && i + run.size() <= path.size(); ++i) {
        if (path.mid(i, run.size()) == run) {
            return i;
        }
    }
    return -1;
}

// `path` with the segments run at `index` replaced by `replacement`.
QStringList replaceRun(const QStringList &path, qsizetype index, qsizetype length, const QStringList &replacement)
{
    return path.mid(0, index) + replacement + path.mid(index + length);
}

QStringList candidatesForModel(const QString &viewModelType)
{
    const Conventions &rules = conventions();
    QStringList path = segments(viewModelType);
    // A class named just "ViewModel" is refused too, as it would leave an empty base name.
    if (path.isEmpty() || !path.last().endsWith(rules.configuration.ViewModelSuffix) ||
        path.last() == rules.configuration.ViewModelSuffix) {
        return {};
    }
    const QString baseName = path.takeLast().chopped(rules.configuration.ViewModelSuffix.size());

    QStringList candidates;
    for (const NamespaceMapping &mapping : rules.mappings) {
        // The mapping's view namespace replaces the whole path, so deeper segments are dropped:
        // with A.B mapped to V and the suffix View, A.B.C.HomeViewModel gives V.HomeView.
        if (path.mid(0, mapping.viewModelNamespace.size()) == mapping.viewModelNamespace) {
            candidates.append(
                (mapping.viewNamespace + QStringList{baseName + mapping.viewSuffix}).join(QLatin1Char('.')));
            break;
        }
    }
    const QStringList viewModels = segments(rules.configuration.DefaultSubNamespaceForViewModels);
    const qsizetype index = indexOfRun(path, viewModels);
    if (index >= 0) {
        // With the defaults, Orzola::ViewModels::Screens::HomeViewModel gives
        // Orzola.Views.Screens.HomeView, then Orzola.Views.Screens.HomePage.
        const QStringList views =
            replaceRun(path, index, viewModels.size(), segments(rules.configuration.DefaultSubNamespaceForViews));
        for (const QString &suffix : rules.configuration.ViewSuffixList) {
            candidates.append((views + QStringList{baseName + suffix}).join(QLatin1Char('.')));
        }
    }
    return candidates;
}

bool viewExists(const QUrl &url)
{
    if (url.isLocalFile()) {
        return QFile::exists(url.toLocalFile());
    }
    if (url.scheme() == QLatin1String("qrc")) {
        // QFile reads resources under ":/", so qrc:/qt/qml/A.qml is looked up as :/qt/qml/A.qml.
        return QFile::exists(QLatin1Char(':') + url.path());
    }
    // Other schemes are not looked up: a valid URL counts as found, so the first candidate wins.
    return url.isValid();
}

} // namespace

void ViewLocator::ConfigureTypeMappings(const TypeMappingConfiguration &configuration)
{
    conventions().configuration = configuration;
    conventions().mappings.clear();
}

void ViewLocator::AddNamespaceMapping(const QString &viewModelNamespace, const QString &viewNamespace,
                                      const QString &viewSuffix)
{
    auto &mappings = conventions().mappings;
    mappings.append({segments(viewModelNamespace), segments(viewNamespace), viewSuffix});
    // Longest first lets candidatesForModel stop at its first match; the sort is stable, so of two
    // equally long namespaces the earlier added stays ahead.
    std::stable_sort(mappings.begin(), mappings.end(), [](const NamespaceMapping &a, const NamespaceMapping &b) {
        return a.viewModelNamespace.size() > b.viewModelNamespace.size();
    });
}

void ViewLocator::SetViewRoot(const QUrl &root)
{
    conventions().root = root;
}

QString ViewLocator::LocateForModelType(const QString &viewModelType)
{
    const QStringList candidates = candidatesForModel(viewModelType);
    const auto found = std::find_if(candidates.cbegin(), candidates.cend(),
                                    [](const QString &candidate) { return viewExists(ViewUrl(candidate)); });
    return found == candidates.cend() ? QString() : *found;
}

QString ViewLocator::LocateForModel(const QObject *viewModel)
{
    return viewModel ? LocateForModelType(QString::fromLatin1(viewModel->metaObject()->className())) : QString();
}

QString ViewLocator::LocateTypeForViewType(const QString &viewName)
{
    const TypeMappingConfiguration &configuration = conventions().configuration;
    QStringList path = segments(viewName);
    if (path.isEmpty()) {
        return {};
    }
    QString baseName = path.takeLast();
    const QStringList views = segments(configuration.DefaultSubNamespaceForViews);
    const qsizetype index = indexOfRun(path, views);
    if (index < 0) {
        return {};
    }
    for (const QString &suffix : configuration.ViewSuffixList) {
        // The size test keeps a view named just "Page" whole, giving "PageViewModel"; a name
        // without a known suffix is kept whole as well.
        if (baseName.size() > suffix.size() && baseName.endsWith(suffix)) {
            baseName.chop(suffix.size());
            break;
        }
    }
    const QStringList viewModels =
        replaceRun(path, index, views.size(), segments(configuration.DefaultSubNamespaceForViewModels));
    return (viewModels + QStringList{baseName + configuration.ViewModelSuffix}).join(QStringLiteral("::"));
}

QUrl ViewLocator::ViewUrl(const QString &viewName)
{
    // resolved() replaces whatever follows the root's last slash, so the root must end in one to
    // keep its last folder.
    return conventions().root.resolved(QUrl(segments(viewName).join(QLatin1Char('/')) + QStringLiteral(".qml")));
}

} // namespace Orzola::Mvvm
