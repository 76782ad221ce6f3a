/*
 * Tests the servings alert as a user sees it in a real dialog window. Each test shows an alert
 * view model through DialogManager, finds the list in the window's dialog layer by its object
 * name, and checks the rows or clicks one. The window is made once and shared, so cleanup has to
 * leave it without dialogs.
 */
#include "DialogWindow.h"

#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/RecipeServingsAlertViewModel.h"

#include <QQuickItem>
#include <QTest>

#include <memory>

using namespace Orzola;
using ViewModels::DialogManager;
using ViewModels::Partials::Alerts::RecipeServingsAlertViewModel;

namespace {

// Searches depth first through the visual children, because items made by views need not be
// QObject children of what shows them. Returns null if nothing matches; the root itself is not
// tested.
QQuickItem *FindItem(QQuickItem *root, const QString &objectName)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem *found = FindItem(child, objectName))
            return found;
    }
    return nullptr;
}

// Null while the list has not made that row, as rows out of view may not exist.
QQuickItem *Row(QQuickItem *list, int index)
{
    QQuickItem *row = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
    return row;
}

} // namespace

class RecipeAlertViewsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Mvvm::IoC::SetContainer(std::make_shared<Mvvm::SimpleContainer>());
        m_window = std::make_unique<Tests::DialogWindow>();
        QVERIFY(m_window->IsValid());
    }

    void cleanup()
    {
        // Closing may take a while on screen, so the next test starts only after the last overlay
        // has gone.
        QVERIFY(Tests::DialogWindow::CloseAllDialogs());
        QTRY_VERIFY(m_window->Overlays().isEmpty());
    }

    // Twenty of thirty servings: the list opens with twenty in view, far down the list.
    void theServingsListOpensAtItsSelection()
    {
        auto alert = std::make_shared<RecipeServingsAlertViewModel>(20, true);
        QCoro::Task<std::shared_ptr<RecipeServingsAlertViewModel>> shown = DialogManager::ShowDialogAsync(alert);
        QQuickItem *list = FindItem(m_window->Layer(), QStringLiteral("NumberOfServingsList"));
        QVERIFY(list);
        QCOMPARE(list->property("count").toInt(), 26);
        // Rows count from one serving, so 20 servings is index 19.
        QCOMPARE(list->property("currentIndex").toInt(), 19);
        QTRY_VERIFY(Row(list, 19));
        const QQuickItem *selected = Row(list, 19);
        const qreal top = list->property("contentY").toReal();
        QVERIFY(top > 0);
        // The whole row must lie between the list's scroll position and that plus its height.
        QVERIFY(selected->y() >= top && selected->y() + selected->height() <= top + list->height());
    }

    void choosingARowClosesTheAlertWithIt()
    {
        auto alert = std::make_shared<RecipeServingsAlertViewModel>(4);
        QCoro::Task<std::shared_ptr<RecipeServingsAlertViewModel>> shown = DialogManager::ShowDialogAsync(alert);
        QQuickItem *list = FindItem(m_window->Layer(), QStringLiteral("NumberOfServingsList"));
        QVERIFY(list);
        QQuickItem *overlay = m_window->Overlays().constLast();
        // The click goes to a fixed point of the window, so the alert must have stopped moving
        // before the row's place is taken.
        QTRY_VERIFY(!overlay->property("sliding").toBool());
        QQuickItem *row = Row(list, 4);
        QVERIFY(row);
        QTest::mouseClick(m_window->Window(), Qt::LeftButton, {},
                          row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        // Index 4 stands for five servings, and the alert was opened with four.
        QCOMPARE(alert->SelectedNumber(), 5);
        QTRY_COMPARE(DialogManager::OpenDialogCount(), 0);
    }

private:
    std::unique_ptr<Tests::DialogWindow> m_window;
};

QTEST_MAIN(RecipeAlertViewsTest)
#include "RecipeAlertViewsTest.moc"
