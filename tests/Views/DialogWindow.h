#pragma once

#include "App/App.h"
#include "Models/Messages/NetworkErrorClosedMessage.h"
#include "Mvvm/IHandle.h"
#include "ViewModels/DialogManager.h"
#include "Views/Dialogs/DialogHost.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace Orzola::Tests {

// The application's root window, shown, with the dialog host on its dialog layer.
class DialogWindow
{
public:
    explicit DialogWindow(QSize size = {400, 800})
    {
        App::ConfigureEngine(m_engine);
        App::AddCustomConventions();
        QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Orzola/Mvvm/RootWindow.qml")));
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        if (!m_window) {
            qWarning().noquote() << component.errorString();
            return;
        }
        m_window->resize(size);
        m_window->show();
        m_exposed = QTest::qWaitForWindowExposed(m_window.get());
        m_host = std::make_unique<Views::Dialogs::DialogHost>(m_engine, Layer());
    }

    bool IsValid() const { return m_window && m_exposed; }
    QQmlEngine &Engine() { return m_engine; }
    Views::Dialogs::DialogHost *Host() const { return m_host.get(); }
    QQuickWindow *Window() const { return m_window.get(); }
    QQuickItem *Layer() const { return m_window->property("dialogLayer").value<QQuickItem *>(); }

    /// The overlays on the layer, oldest first.
    QList<QQuickItem *> Overlays() const { return Layer()->childItems(); }

    /// The newest open alert of type TAlert; null when none is open.
    template <typename TAlert>
    static TAlert *OpenAlert()
    {
        TAlert *found = nullptr;
        ViewModels::DialogManager::IsOpen([&found](const ViewModels::AlertBaseViewModel &alert) {
            if (const auto *typed = dynamic_cast<const TAlert *>(&alert))
                found = const_cast<TAlert *>(typed);
            return false;
        });
        return found;
    }

    /// Closes whatever a case left open; true once every dialog has gone.
    static bool CloseAllDialogs()
    {
        while (ViewModels::DialogManager::TryCloseDialog()) {
        }
        return QTest::qWaitFor([] { return ViewModels::DialogManager::OpenDialogCount() == 0; });
    }

private:
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<Views::Dialogs::DialogHost> m_host;
    bool m_exposed = false;
};

// Counts the closings of network-error alerts.
class NetworkErrorClosedCounter : public QObject, public Mvvm::IHandle<NetworkErrorClosedMessage>
{
public:
    void Handle(const NetworkErrorClosedMessage &) override { ++Count; }
    int Count = 0;
};

} // namespace Orzola::Tests
