#pragma once

#include <QList>
#include <QObject>

#include <functional>

namespace Orzola::Mvvm {

/// Whether a start has drawn its first screen yet (the home's first tiles, the tour's first
/// slide). What the user cannot see at first (the menu pane, pages not opened, the alerts of
/// failures met on the way, the checks that ask the service) waits until then. Without a
/// start in progress, as in any window a test makes, the first screen counts as shown.
class StartUpStage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool FirstScreenShown READ FirstScreenShown NOTIFY FirstScreenShownChanged FINAL)

public:
    static StartUpStage &Instance();

    bool FirstScreenShown() const { return m_shown; }

    /// A start begins: the first screen is not drawn yet.
    void Begin();
    /// The first screen is on screen: whatever waited for it runs now, in the order it came.
    void MarkFirstScreenShown();

    /// Runs action now when the first screen is shown, else once it is (on the UI thread).
    static void AfterFirstScreen(std::function<void()> action);

Q_SIGNALS:
    void FirstScreenShownChanged();

private:
    StartUpStage() = default;

    bool m_shown = true;
    QList<std::function<void()>> m_waiting;
};

} // namespace Orzola::Mvvm
