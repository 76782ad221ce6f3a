#include "App/App.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickWindow>
#include <QTest>

#include <memory>

using namespace Orzola;

namespace {

QStringList qmlFiles()
{
    QStringList files;
    QDirIterator it(QStringLiteral(":/qt/qml/Orzola"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.append(it.next());
    }
    files.sort();
    return files;
}

QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Every QML file of the application compiles, and every one that can stand alone is created
// without a single QML warning.
class QmlSelfTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        App::ConfigureEngine(m_engine);
        m_engine.setOutputWarningsToStandardError(false);
        connect(&m_engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError> &warnings) {
            for (const QQmlError &warning : warnings) {
                m_warnings.append(warning.toString());
            }
        });
        QVERIFY(!qmlFiles().isEmpty());
    }

    void everyFileLoadsWithoutWarnings_data()
    {
        QTest::addColumn<QString>("path");
        for (const QString &path : qmlFiles()) {
            QTest::newRow(qPrintable(path.mid(QStringLiteral(":/qt/qml/").size()))) << path;
        }
    }

    void everyFileLoadsWithoutWarnings()
    {
        QFETCH(QString, path);
        m_warnings.clear();
        QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc") + path));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));

        const QString text = fileText(path);
        // Singletons are made by the engine; views that need their view model get it from
        // the navigation service, and their behaviour is tested with one.
        if (!text.contains(QLatin1String("pragma Singleton")) && !text.contains(QLatin1String("required property"))) {
            std::unique_ptr<QObject> object(component.create());
            QVERIFY2(object, qPrintable(component.errorString()));
            QCoreApplication::processEvents();
        }
        QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(QLatin1Char('\n'))));
    }

private:
    QQmlEngine m_engine;
    QStringList m_warnings;
};

int main(int argc, char *argv[])
{
    // As the program does: the web view of the about page needs it before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    QmlSelfTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "QmlSelfTest.moc"
