#include "App/App.h"
#include "support/TemporaryHome.h"

#include <QQmlEngine>
#include <QtQuickTest>

using namespace Orzola;

// The home screen's own controls in Qt Quick: the Zof button, its popping text and the
// refresh bar.
class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine) { App::ConfigureEngine(*engine); }

private:
    Testing::TemporaryHome m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(HomeControlsQuickTest, Setup)
#include "HomeControlsQuickTest.moc"
