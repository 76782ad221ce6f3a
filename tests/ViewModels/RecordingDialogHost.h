#pragma once

#include "ViewModels/AlertBaseViewModel.h"
#include "ViewModels/IDialog.h"
#include "ViewModels/IDialogHost.h"

#include <QList>

#include <memory>

namespace Orzola::Testing {

/// A dialog without a view: open at once; closed on the next turn of the event loop, as a
/// real one is once its closing slide ends.
class InstantDialog : public ViewModels::IDialog
{
public:
    void Open() override { m_visible = true; }
    void Close() override
    {
        m_visible = false;
        QMetaObject::invokeMethod(this, [this] { Q_EMIT Closed(); }, Qt::QueuedConnection);
    }
    void Show() override { m_visible = true; }
    void Hide() override { m_visible = false; }
    bool IsVisible() const override { return m_visible; }
    void SetInteractive(bool) override {}

private:
    bool m_visible = false;
};

/// Stands in for the views' overlay and keeps every alert it was asked to show.
class RecordingDialogHost : public ViewModels::IDialogHost
{
public:
    std::shared_ptr<ViewModels::IDialog> CreateDialog(const std::shared_ptr<ViewModels::AlertBaseViewModel> &viewModel) override
    {
        Shown.append(viewModel);
        return std::make_shared<InstantDialog>();
    }

    template<typename T>
    std::shared_ptr<T> Last() const
    {
        return Shown.isEmpty() ? nullptr : std::dynamic_pointer_cast<T>(Shown.last());
    }

    QList<std::shared_ptr<ViewModels::AlertBaseViewModel>> Shown;
};

} // namespace Orzola::Testing
