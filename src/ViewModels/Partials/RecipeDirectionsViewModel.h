#pragma once

#include "ViewModels/Partials/RecipeDetailBaseViewModel.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Orzola::ViewModels::Partials {

/// The directions tab: the total time headline and the recipe's source page.
class RecipeDirectionsViewModel : public Orzola::ViewModels::Partials::RecipeDetailBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its recipe")
    Q_PROPERTY(
        bool NavBarVisibility READ NavBarVisibility WRITE SetNavBarVisibility NOTIFY NavBarVisibilityChanged FINAL)
    Q_PROPERTY(QString SourceDisplayName READ SourceDisplayName NOTIFY SourceDisplayNameChanged FINAL)
    Q_PROPERTY(
        QString SourceRecipeUrl READ SourceRecipeUrl WRITE SetSourceRecipeUrl NOTIFY SourceRecipeUrlChanged FINAL)

public:
    explicit RecipeDirectionsViewModel(QObject *parent = nullptr);

    bool NavBarVisibility() const { return _navBarVisibility; }
    void SetNavBarVisibility(bool value) { Set(_navBarVisibility, value, QStringLiteral("NavBarVisibility")); }
    QString SourceDisplayName() const { return _sourceDisplayName; }
    QString SourceRecipeUrl() const { return _sourceRecipeUrl; }
    void SetSourceRecipeUrl(const QString &value) { Set(_sourceRecipeUrl, value, QStringLiteral("SourceRecipeUrl")); }
    int TotalTimeInSeconds() const { return _totalTimeInSeconds; }

    void LoadDetails(int totalTimeInSeconds, const QString &sourceDisplayName, const QString &sourceRecipeUrl);

    /// The headline for a positive number of seconds, rounded up to five-minute steps; sets
    /// the unit to hours where the headline counts hours.
    QString PrepTime(int totalTimeInSeconds);

    /// Asks before the source page opens in the browser.
    Q_INVOKABLE void OpenBrowser();

Q_SIGNALS:
    void NavBarVisibilityChanged();
    void SourceDisplayNameChanged();
    void SourceRecipeUrlChanged();

private:
    QCoro::Task<> OpenBrowserAsync();

    bool _navBarVisibility = false;
    QString _sourceDisplayName;
    QString _sourceRecipeUrl;
    // Nothing fills it: the headline is computed from the loaded time alone.
    int _totalTimeInSeconds = 0;
};

} // namespace Orzola::ViewModels::Partials
