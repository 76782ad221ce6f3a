#include "Mvvm/StartUpStage.h"

#include <utility>

namespace Orzola::Mvvm {

StartUpStage &StartUpStage::Instance()
{
    // Never deleted: QML engines and late failures may still ask during the process's end.
    static StartUpStage *instance = new StartUpStage;
    return *instance;
}

void StartUpStage::Begin()
{
    if (!m_shown)
        return;
    m_shown = false;
    Q_EMIT FirstScreenShownChanged();
}

void StartUpStage::MarkFirstScreenShown()
{
    if (m_shown)
        return;
    m_shown = true;
    Q_EMIT FirstScreenShownChanged();
    // An action may queue another; each runs once.
    while (!m_waiting.isEmpty()) {
        const std::function<void()> action = m_waiting.takeFirst();
        action();
    }
}

void StartUpStage::AfterFirstScreen(std::function<void()> action)
{
    StartUpStage &stage = Instance();
    if (stage.m_shown)
        action();
    else
        stage.m_waiting.append(std::move(action));
}

} // namespace Orzola::Mvvm
