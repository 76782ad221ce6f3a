#pragma once

#include "Models/Entities/User.h"
#include "Mvvm/IoC.h"
#include "Services/Authentication/AuthenticationService.h"

#include <QCoroTask>
#include <QList>
#include <QQuickItem>
#include <QStringList>
#include <QTest>

// What the tests of the recipe page share: its items in the visual tree, header taps, the
// signed-in user of the running application.
namespace Orzola::Tests::RecipeDetail {

inline void Collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &found)
{
    if (item->objectName() == name)
        found.append(item);
    for (QQuickItem *child : item->childItems())
        Collect(child, name, found);
}

/// An item of the visual tree by objectName (delegates and loaded views are no QObject
/// children), the visible ones first: a cached page may still hold old ones.
inline QQuickItem *Find(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (root)
        Collect(root, name, found);
    for (QQuickItem *item : std::as_const(found)) {
        if (item->isVisible())
            return item;
    }
    return found.isEmpty() ? nullptr : found.first();
}

inline QQuickItem *ItemAtIndex(QQuickItem *list, int index)
{
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
    return item;
}

/// The texts of the ingredient lines the ingredients tab shows.
inline QStringList Lines(QQuickItem *page)
{
    QStringList lines;
    QQuickItem *list = Find(page, QStringLiteral("ingredientLines"));
    if (!list)
        return lines;
    const int count = list->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        if (QQuickItem *row = ItemAtIndex(list, i))
            lines.append(row->property("text").toString());
    }
    return lines;
}

/// The row of the open servings alert for `servings`, scrolled into view; null without one.
inline QQuickItem *ServingsRow(QQuickItem *dialogLayer, int servings)
{
    QQuickItem *list = Find(dialogLayer, QStringLiteral("NumberOfServingsList"));
    const QString text = QStringLiteral("%1 servings").arg(servings);
    for (int i = 0; list && i < list->property("count").toInt(); ++i) {
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, 0));
        QQuickItem *row = ItemAtIndex(list, i);
        if (row && row->property("text").toString() == text)
            return row;
    }
    return nullptr;
}

/// A tap on a tab header, as the tab control reports one; false before the recipe's three tabs.
inline bool TapHeader(QQuickItem *page, int index)
{
    QQuickItem *tabs = Find(page, QStringLiteral("TabControl"));
    if (!tabs || !QTest::qWaitFor([tabs] { return tabs->property("itemsCount").toInt() == 3; }, 20000))
        return false;
    QQuickItem *header = ItemAtIndex(tabs->property("headerListView").value<QQuickItem *>(), index);
    return header && QMetaObject::invokeMethod(header, "clicked");
}

/// Signs a user in, or out, through the running application's authentication service, which
/// keeps the current user once it has read it.
inline void SetSignedIn(bool signedIn)
{
    const auto auth = Mvvm::IoC::Get<IAuthenticationService>();
    if (!signedIn) {
        QCoro::waitFor(auth->LogoutAsync());
        return;
    }
    User user;
    user.Email = QStringLiteral("cook@example.org");
    user.Username = QStringLiteral("cook");
    user.AuthenticationProviderName = QStringLiteral("orzola");
    user.Token = QStringLiteral("token");
    QCoro::waitFor(std::dynamic_pointer_cast<AuthenticationService>(auth)->ReplaceSignedInUserAsync(user));
}

} // namespace Orzola::Tests::RecipeDetail
