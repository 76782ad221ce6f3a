#include "Services/Server/ServiceRequest.h"

#include "FixedPlatformService.h"
#include "Infrastructure/Exceptions/RefusedException.h"
#include "standin/StandInServer.h"
#include "support/Await.h"

#include <QTest>

using namespace Orzola;
using Orzola::Testing::Await;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;

namespace {

// What a failed request became: "refused", "session ended", "server", or "none".
QString KindOf(std::exception_ptr failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
        return QStringLiteral("none");
    } catch (const RefusedException &) {
        return QStringLiteral("refused");
    } catch (const SessionEndedException &) {
        return QStringLiteral("session ended");
    } catch (const ServerException &) {
        return QStringLiteral("server");
    } catch (...) {
        return QStringLiteral("other");
    }
}

} // namespace

// How a refused request reaches the failure policy: a change the service refused is told
// apart from a service that did not answer, so the user hears that the change was not made.
class ServiceRequestTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.Start()); }

    void aFailedAnswerBecomesItsKindOfFailure_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("kind");

        QTest::newRow("post, forbidden") << QByteArray("POST") << 403 << true << "refused";
        QTest::newRow("post, bad request") << QByteArray("POST") << 400 << true << "refused";
        QTest::newRow("delete, forbidden") << QByteArray("DELETE") << 403 << true << "refused";
        QTest::newRow("delete, bad request") << QByteArray("DELETE") << 400 << false << "refused";
        // A read changes nothing: its refusal is no refused change.
        QTest::newRow("get, forbidden") << QByteArray("GET") << 403 << true << "server";
        QTest::newRow("get, bad request") << QByteArray("GET") << 400 << true << "server";
        // The service did not answer the change as it should: not a refusal of it.
        QTest::newRow("post, server error") << QByteArray("POST") << 500 << true << "server";
        QTest::newRow("post, not found") << QByteArray("POST") << 404 << true << "server";
        QTest::newRow("post, unauthorized") << QByteArray("POST") << 401 << true << "session ended";
        QTest::newRow("post, success") << QByteArray("POST") << 200 << true << "none";
    }

    void aFailedAnswerBecomesItsKindOfFailure()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(bool, signedIn);
        QFETCH(QString, kind);
        m_server.Route(method, "/change", StandInResponse::Text(status));
        std::optional<User> user;
        if (signedIn) {
            user = User();
            user->Username = QStringLiteral("cook");
            user->Token = QStringLiteral("token-of-cook");
        }
        ServiceRequest request(std::make_shared<Testing::FixedPlatformService>(), user);
        const QUrl url = m_server.Url("/change");

        std::exception_ptr failure;
        try {
            if (method == "GET")
                Await(request.GetAsync(url, ServerException::RetrieveMessage));
            else if (method == "POST")
                Await(request.PostAsync(url, "a=1", "application/x-www-form-urlencoded", ServerException::SendMessage));
            else
                Await(request.DeleteAsync(url, ServerException::SendMessage));
        } catch (...) {
            failure = std::current_exception();
        }

        QCOMPARE(KindOf(failure), kind);
        if (kind == QLatin1String("refused")) {
            // Still the service's answer inside, for those that look at its status.
            QCOMPARE(ServiceFailure::StatusOf(failure), status);
            QVERIFY(!ServiceFailure::IsOutcomeUnknown(failure));
        }
    }

private:
    StandInServer m_server;
};

QTEST_GUILESS_MAIN(ServiceRequestTest)
#include "ServiceRequestTest.moc"
