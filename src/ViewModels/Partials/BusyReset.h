#pragma once

#include <QPointer>

namespace Orzola::ViewModels::Partials {

/// Ends a view model's busy indication when the work that set it ends, however it ends: a
/// failure on the way must not leave the form or the buttons disabled. Skipped when the view
/// model is gone.
template <typename TViewModel>
class BusyReset
{
public:
    explicit BusyReset(TViewModel *viewModel)
        : m_viewModel(viewModel)
    {
    }
    ~BusyReset()
    {
        if (m_viewModel) {
            m_viewModel->SetIsBusy(false);
        }
    }
    BusyReset(const BusyReset &) = delete;
    BusyReset &operator=(const BusyReset &) = delete;

private:
    QPointer<TViewModel> m_viewModel;
};

} // namespace Orzola::ViewModels::Partials
