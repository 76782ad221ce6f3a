#pragma once

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>
#include <QUrl>
#include <QVariant>

#include <memory>

namespace Orzola::Testing {

// Makes the page at url bound to viewModel and shows it alone in a window of a phone's size;
// what went wrong, or nothing.
template <typename ViewModel>
QString ShowPage(QQmlEngine &engine, const QString &url, ViewModel *viewModel, std::unique_ptr<QQuickWindow> &window,
                 std::unique_ptr<QQuickItem> &page)
{
    window = std::make_unique<QQuickWindow>();
    window->resize(400, 760);
    QQmlComponent component(&engine, QUrl(url));
    page.reset(qobject_cast<QQuickItem *>(
        component.createWithInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(viewModel)}})));
    if (!page)
        return component.errorString();
    page->setParentItem(window->contentItem());
    page->setSize(window->size());
    window->show();
    return QTest::qWaitForWindowExposed(window.get()) ? QString() : QStringLiteral("The window was never shown");
}

} // namespace Orzola::Testing
