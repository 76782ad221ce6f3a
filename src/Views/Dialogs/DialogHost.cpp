/*
 * Builds the visual side of a dialog from a view model and registers itself as the manager's host.
 * CreateDialog finds the view by the model's type, creates it and an overlay through createItem,
 * nests them under the dialog layer and returns a Dialog over both. Both items exist before either
 * is attached, so a failed creation leaves the layer unchanged.
 */
#include "Views/Dialogs/DialogHost.h"

#include "Mvvm/ViewLocator.h"
#include "ViewModels/DialogManager.h"
#include "Views/Controls/Dialog.h"
#include "Views/ViewsLogging.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <memory>
#include <stdexcept>

namespace Orzola::Views::Dialogs {

namespace {

const QUrl overlayUrl(QStringLiteral("qrc:/qt/qml/Orzola/Views/Controls/DialogOverlay.qml"));

std::unique_ptr<QQuickItem> createItem(QQmlEngine &engine, const QUrl &url, const QVariantMap &properties,
                                       const QString &what)
{
    QQmlComponent component(&engine, url);
    // The view model goes in as an initial property, so the view's bindings see it from their
    // first evaluation.
    std::unique_ptr<QObject> object(component.isReady() ? component.createWithInitialProperties(properties) : nullptr);
    auto *item = qobject_cast<QQuickItem *>(object.get());
    if (!item) {
        qCWarning(lcDialogs).noquote() << "Cannot make" << what << component.errorString();
        throw std::runtime_error(QStringLiteral("Cannot make %1").arg(what).toStdString());
    }
    // Ownership passes from object to the returned pointer; without the release both would delete
    // the item. An object that is not a QQuickItem stays in object and is destroyed by the throw.
    object.release();
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    return std::unique_ptr<QQuickItem>(item);
}

} // namespace

DialogHost::DialogHost(QQmlEngine &engine, QQuickItem *dialogLayer)
    : m_engine(engine)
    , m_layer(dialogLayer)
{
    ViewModels::DialogManager::SetHost(this);
}

DialogHost::~DialogHost()
{
    // A host registered later must not be cleared by the destruction of an earlier one.
    if (ViewModels::DialogManager::Host() == this) {
        ViewModels::DialogManager::SetHost(nullptr);
    }
}

std::shared_ptr<ViewModels::IDialog>
DialogHost::CreateDialog(const std::shared_ptr<ViewModels::AlertBaseViewModel> &viewModel)
{
    // The QPointer turns null once the layer is destroyed.
    if (!m_layer) {
        throw std::runtime_error("The window's dialog layer is gone");
    }
    const QString className = QString::fromLatin1(viewModel->metaObject()->className());
    const QString viewName = Mvvm::ViewLocator::LocateForModel(viewModel.get());
    if (viewName.isEmpty()) {
        throw std::runtime_error(QStringLiteral("No view for %1").arg(className).toStdString());
    }
    // The view model is the caller's; QML must never collect it.
    QQmlEngine::setObjectOwnership(viewModel.get(), QQmlEngine::CppOwnership);
    std::unique_ptr<QQuickItem> content = createItem(
        m_engine, Mvvm::ViewLocator::ViewUrl(viewName),
        {{QStringLiteral("viewModel"), QVariant::fromValue(static_cast<QObject *>(viewModel.get()))}}, viewName);
    std::unique_ptr<QQuickItem> overlay = createItem(m_engine, overlayUrl, {}, QStringLiteral("the dialog overlay"));
    overlay->setParentItem(m_layer);
    content->setParentItem(overlay.get());
    auto dialog = std::make_shared<Controls::Dialog>(overlay.get(), content.get());
    // setParentItem above sets only the visual parent. This makes the overlay the QObject owner
    // too, so deleting the overlay deletes the content.
    content.release()->setParent(overlay.get());
    overlay.release();
    return dialog;
}

} // namespace Orzola::Views::Dialogs
