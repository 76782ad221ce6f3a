#include <QGuiApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Orzola"));
    QGuiApplication::setOrganizationName(QStringLiteral("Orzola"));
    QGuiApplication::setApplicationVersion(QStringLiteral(ORZOLA_VERSION));
    // The window arrives with the application shell; until then start and quit cleanly.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
