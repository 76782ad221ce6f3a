#include "App/App.h"

#include <QQmlEngine>
#include <QtQuickTest>

namespace {

// The menu and the split view need only the views' modules.
class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine) { Orzola::App::ConfigureEngine(*engine); }
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(NavMenuQuickTest, Setup)
#include "NavMenuQuickTest.moc"
