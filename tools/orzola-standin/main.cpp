/*
 * Runs a local HTTP server that serves a sample catalogue until the process is ended. The command
 * line is checked first, then the catalogue is loaded and moved into the service, which is built
 * on the server before listening starts. Only after that is the port written to a file, if asked
 * for, and the address logged. Bad options and an unwritable port file end with status 2, a failed
 * load or listen with status 1.
 */
#include "SampleCatalogue.h"
#include "SampleService.h"
#include "StandInToolLog.h"

#include "standin/StandInServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QSaveFile>

#include <cstdio>

using Orzola::StandIn::SampleCatalogue;
using Orzola::StandIn::SampleService;
using Orzola::Testing::StandInServer;

namespace {

// Returns the exit status, so main can report and leave in one statement.
int Fail(const QString &message)
{
    std::fprintf(stderr, "orzola-standin: %s\n", qPrintable(message));
    return 2;
}

// Written whole or not at all, so a reader never sees half a number.
bool WritePortFile(const QString &path, quint16 port)
{
    // A failed open or write skips commit(), and QSaveFile then discards its temporary file and
    // leaves any earlier file at the path as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray::number(port) + '\n') > 0 && file.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orzola-standin"));
    // The server notes each request's method and path (never its query or body) as debug output.
    QLoggingCategory::setFilterRules(QStringLiteral("orzola.standin.debug=true"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A local stand-in of the recipe service that serves a sample catalogue.\n"
                       "Every e-mail address signs in with the password \"%1\"; the demo account is %2.")
            .arg(QLatin1StringView(Orzola::StandIn::SampleAccounts::SamplePassword),
                 QLatin1StringView(Orzola::StandIn::SampleAccounts::DemoEmail)));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on; 0 picks a free one."), QStringLiteral("n"),
                                        QStringLiteral("0"));
    const QCommandLineOption portFileOption(QStringLiteral("port-file"),
                                            QStringLiteral("File to write the port into once listening."),
                                            QStringLiteral("path"));
    const QCommandLineOption hostOption(QStringLiteral("host"), QStringLiteral("Loopback address to listen on."),
                                        QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    parser.addOptions({portOption, portFileOption, hostOption});
    parser.process(app);

    bool portOk = false;
    // toUInt clears portOk for empty, negative or non-numeric text. The range needs its own check:
    // 70000 is a valid uint, but the cast to quint16 further down would turn it into 4464.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535)
        return Fail(QStringLiteral("--port takes a number from 0 to 65535"));
    // It accepts any e-mail address with a published password: never reachable from elsewhere.
    const QHostAddress host(parser.value(hostOption));
    // Text that does not parse as an address gives a null QHostAddress, which is not loopback, so
    // it is refused here too.
    if (!host.isLoopback())
        return Fail(QStringLiteral("--host takes a loopback address such as 127.0.0.1"));

    std::optional<SampleCatalogue> catalogue = SampleCatalogue::Load();
    if (!catalogue)
        return 1;
    StandInServer server;
    // Declared after the server, so it is destroyed before the server it was given.
    SampleService service(std::move(*catalogue), server);
    // The server records requests for tests; here nothing is kept once a request is logged.
    QObject::connect(&server, &StandInServer::RequestReceived, &server, &StandInServer::ClearRequests);
    if (!server.Start(host, quint16(port)))
        return 1;
    // This has to follow Start: with --port 0 the real number is known only once the system has
    // picked one.
    if (parser.isSet(portFileOption) && !WritePortFile(parser.value(portFileOption), server.Port()))
        return Fail(QStringLiteral("cannot write the port file"));

    // Info messages are on by default; the filter rule above names only the category
    // "orzola.standin", not this one.
    qCInfo(lcStandInTool).noquote() << "serving the sample catalogue at"
                                    << server.BaseUrl() + QStringLiteral("mapi/v6/");
    return app.exec();
}
