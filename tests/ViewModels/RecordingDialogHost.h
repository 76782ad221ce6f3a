#pragma once

#include "ViewModels/AlertBaseViewModel.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/IDialog.h"
#include "ViewModels/IDialogHost.h"

#include <QList>

#include <memory>

namespace Orzola::Testing {

// A dialog without pixels: it closes after a turn of the event loop, as the real one does
// after its closing slide.
class RecordedDialog : public ViewModels::IDialog
{
public:
    void Open() override { m_visible = true; }
    void Close() override
    {
        m_visible = false;
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT Closed(); }, Qt::QueuedConnection);
    }
    void Show() override { m_visible = true; }
    void Hide() override { m_visible = false; }
    bool IsVisible() const override { return m_visible; }
    void SetInteractive(bool) override {}

private:
    bool m_visible = false;
};

// Stands in for the views' dialog layer and keeps every alert it was asked to show.
class RecordingDialogHost : public ViewModels::IDialogHost
{
public:
    RecordingDialogHost() { ViewModels::DialogManager::SetHost(this); }
    ~RecordingDialogHost() override { ViewModels::DialogManager::SetHost(nullptr); }
    RecordingDialogHost(const RecordingDialogHost &) = delete;
    RecordingDialogHost &operator=(const RecordingDialogHost &) = delete;

    std::shared_ptr<ViewModels::IDialog>
    CreateDialog(const std::shared_ptr<ViewModels::AlertBaseViewModel> &viewModel) override
    {
        auto dialog = std::make_shared<RecordedDialog>();
        Shown.append({viewModel, dialog});
        return dialog;
    }

    // The alerts of type T shown so far, oldest first.
    template <typename T>
    QList<std::shared_ptr<T>> All() const
    {
        QList<std::shared_ptr<T>> found;
        for (const Entry &entry : Shown) {
            if (auto alert = std::dynamic_pointer_cast<T>(entry.viewModel)) {
                found.append(alert);
            }
        }
        return found;
    }

    template <typename T>
    std::shared_ptr<T> Last() const
    {
        const QList<std::shared_ptr<T>> found = All<T>();
        return found.isEmpty() ? nullptr : found.constLast();
    }

    // Whether the dialog of `viewModel` is on the screen now.
    bool IsVisible(const ViewModels::AlertBaseViewModel *viewModel) const
    {
        for (const Entry &entry : Shown) {
            if (entry.viewModel.get() == viewModel) {
                return entry.dialog->IsVisible();
            }
        }
        return false;
    }

    struct Entry
    {
        std::shared_ptr<ViewModels::AlertBaseViewModel> viewModel;
        std::shared_ptr<ViewModels::IDialog> dialog;
    };
    QList<Entry> Shown;
};

} // namespace Orzola::Testing
