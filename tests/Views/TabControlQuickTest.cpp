#include "App/App.h"

#include <QQmlEngine>
#include <QtQuickTest>

namespace {

// The tab control needs only the views' modules.
class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine) { Orzola::App::ConfigureEngine(*engine); }
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(TabControlQuickTest, Setup)
#include "TabControlQuickTest.moc"
