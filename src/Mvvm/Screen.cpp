/*
 * Keeps a screen's activation state and calls the hooks that subclasses override. Each flag is
 * changed and notified before its hook runs, so the hook and its listeners already see the new
 * state.
 */
#include "Mvvm/Screen.h"

namespace Orzola::Mvvm {

Screen::Screen(QObject *parent)
    : PropertyChangedBase(parent)
{
}

bool Screen::IsInitialized() const
{
    return m_isInitialized;
}

bool Screen::IsActive() const
{
    return m_isActive;
}

QVariant Screen::Parameter() const
{
    return m_parameter;
}

void Screen::SetParameter(const QVariant &parameter)
{
    Set(m_parameter, parameter, QStringLiteral("Parameter"));
}

void Screen::Activate()
{
    if (m_isActive) {
        return;
    }
    if (!m_isInitialized) {
        // Set before the hook, so OnInitialize() is not run again even if it throws.
        Set(m_isInitialized, true, QStringLiteral("IsInitialized"));
        OnInitialize();
    }
    Set(m_isActive, true, QStringLiteral("IsActive"));
    OnActivate();
}

void Screen::Deactivate(bool close)
{
    if (!m_isActive) {
        return;
    }
    Set(m_isActive, false, QStringLiteral("IsActive"));
    OnDeactivate(close);
}

void Screen::OnInitialize() {}

void Screen::OnActivate() {}

void Screen::OnDeactivate(bool) {}

} // namespace Orzola::Mvvm
