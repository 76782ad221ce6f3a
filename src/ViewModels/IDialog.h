#pragma once

#include <QObject>

namespace Orzola::ViewModels {

/// One overlay dialog on the window's dialog layer: a shade with one alert view on it.
/// Made by the IDialogHost that the views register with the DialogManager.
class IDialog : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~IDialog() override = default;

    /// Slides the alert in from above; the first button takes the focus at the end.
    virtual void Open() = 0;
    /// Slides the alert out below, then raises Closed (once) and removes the overlay.
    virtual void Close() = 0;
    /// Slides the alert back in after Hide.
    virtual void Show() = 0;
    /// Slides the alert out; its shade stays and the dialog stays open.
    virtual void Hide() = 0;
    /// True from the start of an opening slide to the end of a hiding or closing one.
    virtual bool IsVisible() const = 0;
    /// Whether the dialog takes input: only the top dialog does.
    virtual void SetInteractive(bool interactive) = 0;

Q_SIGNALS:
    /// The user tapped the shade; the dialog closes itself next.
    void Closing();
    /// The closing slide has ended.
    void Closed();
};

} // namespace Orzola::ViewModels
