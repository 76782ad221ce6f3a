/*
 * Fills the directions tab: the preparation time as its figure, the source's name and the address
 * of the original recipe. LoadDetails takes these values in, with PrepTime turning seconds into
 * text and switching the unit when it writes hours. OpenBrowser hands the stored address to an
 * alert, so LoadDetails has to run first.
 */
#include "ViewModels/Partials/RecipeDirectionsViewModel.h"

#include "Mvvm/Execute.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/OpenBrowserAlertViewModel.h"

#include <cmath>

namespace Orzola::ViewModels::Partials {

namespace {

const QString hours = QStringLiteral("Hours");

} // namespace

RecipeDirectionsViewModel::RecipeDirectionsViewModel(QObject *parent)
    : RecipeDetailBaseViewModel(parent)
{
    SetNavBarVisibility(false);
    SetName(QStringLiteral("Directions"));
    SetUnit(QStringLiteral("Minutes"));
}

void RecipeDirectionsViewModel::LoadDetails(int totalTimeInSeconds, const QString &sourceDisplayName,
                                            const QString &sourceRecipeUrl)
{
    // PrepTime runs before SetValue, so a change of the unit is notified ahead of the new figure.
    // Zero and negative times do not reach it.
    SetValue(totalTimeInSeconds > 0 ? PrepTime(totalTimeInSeconds) : NoValue);
    Set(_sourceDisplayName, sourceDisplayName, QStringLiteral("SourceDisplayName"));
    SetSourceRecipeUrl(sourceRecipeUrl);
}

QString RecipeDirectionsViewModel::PrepTime(int totalTimeInSeconds)
{
    // One five-minute step up unless the time is a whole number of steps already.
    const qint64 s = totalTimeInSeconds % 300 == 0 ? totalTimeInSeconds : qint64(totalTimeInSeconds) + 300;
    if (s <= 5400) {
        // These values would round up to 60 minutes and are written as one hour instead. Above
        // them minutes go on to 90: 4500 gives 15 steps, "75".
        if (s >= 3301 && s <= 3600) {
            SetUnit(hours);
            return QStringLiteral("1");
        }
        return QString::number(5 * qint64(std::ceil(float(s) / 300.0F)));
    }
    if (s <= 28800) {
        const float h = float(s) / 3600.0F;
        const qint64 rem = s % 3600;
        QString hourText = QString::number(qint64(std::floor(h)));
        QString fraction;
        // The rest goes up to the next quarter, and past three quarters to the next hour: 6300
        // leaves 2700 and reads "1¾", 6600 leaves 3000 and reads "2".
        if (rem > 2700)
            hourText = QString::number(qint64(std::ceil(h)));
        else if (rem > 1800)
            fraction = QStringLiteral("¾");
        else if (rem > 900)
            fraction = QStringLiteral("½");
        else if (rem > 0)
            fraction = QStringLiteral("¼");
        SetUnit(hours);
        return hourText + fraction;
    }
    SetUnit(hours);
    return QStringLiteral("8+");
}

void RecipeDirectionsViewModel::OpenBrowser()
{
    Mvvm::Execute::FireAndForget(OpenBrowserAsync());
}

QCoro::Task<> RecipeDirectionsViewModel::OpenBrowserAsync()
{
    auto alert = std::make_shared<Alerts::OpenBrowserAlertViewModel>();
    alert->SetSourceRecipeUrl(_sourceRecipeUrl);
    QCoro::Task<std::shared_ptr<Alerts::OpenBrowserAlertViewModel>> shown = DialogManager::ShowDialogAsync(alert);
    // No member is used after this wait, so the tab may go away while the alert is open.
    co_await shown;
}

} // namespace Orzola::ViewModels::Partials
