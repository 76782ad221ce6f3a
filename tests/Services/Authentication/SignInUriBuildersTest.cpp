/*
 * Checks the exact bytes of the service addresses that the URI builders produce, without any
 * network. The base addresses come from two environment variables, which are set before and
 * removed after every test function and data row, so a test may overwrite them freely. Most
 * expectations are tables of input and encoded query; the failure tests cover empty parts, which
 * the constructors reject, and a base address from which no absolute address can be built.
 */
#include "Infrastructure/Exceptions/ArgumentNullException.h"
#include "Services/Authentication/ExternalAuthUriBuilder.h"
#include "Services/Authentication/GetUserUriBuilder.h"
#include "Services/Authentication/LoginUriBuilder.h"
#include "Services/Authentication/UpdateUserUriBuilder.h"

#include <QTest>

#include <functional>

using Orzola::ArgumentNullException;
using Orzola::ExternalAuthUriBuilder;
using Orzola::GetUserUriBuilder;
using Orzola::LoginUriBuilder;
using Orzola::UpdateUserUriBuilder;

using Construction = std::function<void()>;
// Lets a test data column carry a constructor call as a value, to be run later by the test
// function.
Q_DECLARE_METATYPE(Construction)

namespace {

constexpr char baseVariable[] = "ORZOLA_SERVER_API_BASE_URL";
constexpr char updateUserVariable[] = "ORZOLA_UPDATE_USER_URL";

} // namespace

class SignInUriBuildersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The trailing slash belongs to the base: the builders' "auth" and "user" are expected
        // directly after "v6/".
        qputenv(baseVariable, "https://api.example.test/mapi/v6/");
        qputenv(updateUserVariable, "https://api.example.test/api/taste");
    }

    void cleanup()
    {
        qunsetenv(baseVariable);
        qunsetenv(updateUserVariable);
    }

    void signInAddress_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("query");

        QTest::newRow("plus and blank") << "ada@example.org"
                                        << "a+b c"
                                        << QByteArray("type=email&email-address=ada%40example.org&password=a%2Bb+c"
                                                      "&app=mobile-shopping");
        // With "&", "=" and "#" escaped, the password "x&app=other#f" stays one value. Unescaped,
        // it would add a second app key and cut the rest off as a fragment.
        QTest::newRow("delimiters cannot add keys")
            << "ada@example.org"
            << "x&app=other#f"
            << QByteArray(
                   "type=email&email-address=ada%40example.org&password=x%26app%3Dother%23f&app=mobile-shopping");
        // The encoder writes %7E; QUrl, like the network stack after it, normalises that
        // unreserved escape back to "~", which means the same to the service.
        QTest::newRow("tilde") << "ada@example.org"
                               << "a~b"
                               << QByteArray("type=email&email-address=ada%40example.org&password=a~b"
                                             "&app=mobile-shopping");
    }

    void signInAddress()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QByteArray, query);

        const QUrl url = LoginUriBuilder(email, password).Build();

        // Compares the encoded form, because QUrl's readable form may decode escapes and hide a
        // difference.
        QCOMPARE(url.toEncoded(), "https://api.example.test/mapi/v6/auth?" + query);
    }

    void registrationAddress()
    {
        // The name is decoded from UTF-8 explicitly; its "ö" then appears in the query as %C3%B6.
        const QUrl url = LoginUriBuilder(QStringLiteral("Ada Mary"), QString::fromUtf8("Byrön"),
                                         QStringLiteral("ada@example.org"), QStringLiteral("a+b c"))
                             .Build();

        QCOMPARE(url.toEncoded(),
                 QByteArray("https://api.example.test/mapi/v6/auth?type=email&email-address=ada%40example.org"
                            "&password=a%2Bb+c&app=mobile-shopping&first-name=Ada+Mary&last-name=Byr%C3%B6n"));
    }

    // This builder uses percent-encoding throughout, so a blank becomes %20 here, where the
    // sign-in address has "+".
    void externalAuthAddress_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QByteArray>("query");

        QTest::newRow("facebook") << "fb"
                                  << "EAAB1x" << QByteArray("type=fb&token=EAAB1x");
        QTest::newRow("blank") << "google"
                               << "ya29 a" << QByteArray("type=google&token=ya29%20a");
        QTest::newRow("delimiters cannot add keys")
            << "fb"
            << "t&type=google#x" << QByteArray("type=fb&token=t%26type%3Dgoogle%23x");
        // All three characters are escaped: "1/a+b=" becomes "1%2Fa%2Bb%3D". A bare "+" could be
        // read as a blank by a form decoder and change the token.
        QTest::newRow("plus and slash") << "google"
                                        << "1/a+b=" << QByteArray("type=google&token=1%2Fa%2Bb%3D");
    }

    void externalAuthAddress()
    {
        QFETCH(QString, provider);
        QFETCH(QString, token);
        QFETCH(QByteArray, query);

        const QUrl url = ExternalAuthUriBuilder(provider, token).Build();

        QCOMPARE(url.toEncoded(), "https://api.example.test/mapi/v6/auth?" + query);
    }

    void profileAddresses()
    {
        QCOMPARE(GetUserUriBuilder().Build().toEncoded(), QByteArray("https://api.example.test/mapi/v6/user"));
        // The update address is the value of its own variable as it stands; nothing is appended
        // and the API base plays no part.
        QCOMPARE(UpdateUserUriBuilder().Build().toEncoded(), QByteArray("https://api.example.test/api/taste"));
    }

    void baseAddressIsEscapedAndTrimmed()
    {
        // The outer blanks must disappear, while the inner one belongs to the path and becomes
        // %20, so "/m api/" turns into "/m%20api/" before "user" or "auth" follows.
        qputenv(baseVariable, " http://127.0.0.1:8080/m api/ ");

        QCOMPARE(GetUserUriBuilder().Build().toEncoded(), QByteArray("http://127.0.0.1:8080/m%20api/user"));
        QCOMPARE(ExternalAuthUriBuilder(QStringLiteral("fb"), QStringLiteral("t")).Build().toEncoded(),
                 QByteArray("http://127.0.0.1:8080/m%20api/auth?type=fb&token=t"));
    }

    // Each row names the one parameter that must be reported, which also fixes the order of the
    // checks when several parts are empty. Null and empty strings are both covered and count as
    // the same.
    void emptyRequiredPartFails_data()
    {
        QTest::addColumn<Construction>("construct");
        QTest::addColumn<QString>("paramName");

        const QString email = QStringLiteral("ada@example.org");
        const QString password = QStringLiteral("secret");
        const QString name = QStringLiteral("Ada");

        // The lambdas copy their captures, because they run in the test function, after these
        // local strings are gone.
        QTest::newRow("sign-in, no e-mail") << Construction([=] { LoginUriBuilder(QString(), password); }) << "email";
        QTest::newRow("sign-in, empty e-mail")
            << Construction([=] { LoginUriBuilder(QStringLiteral(""), password); }) << "email";
        // Both parts are missing, and the e-mail must be the one reported.
        QTest::newRow("sign-in, e-mail first")
            << Construction([] { LoginUriBuilder(QString(), QString()); }) << "email";
        QTest::newRow("sign-in, empty password")
            << Construction([=] { LoginUriBuilder(email, QStringLiteral("")); }) << "password";
        // The arguments are first name, last name, e-mail and password. Three of them are empty,
        // yet "password" is expected, so the credentials are checked before the names.
        QTest::newRow("registration, credentials first")
            << Construction([=] { LoginUriBuilder(QString(), QString(), email, QString()); }) << "password";
        QTest::newRow("registration, no first name")
            << Construction([=] { LoginUriBuilder(QString(), name, email, password); }) << "firstName";
        QTest::newRow("registration, empty last name")
            << Construction([=] { LoginUriBuilder(name, QStringLiteral(""), email, password); }) << "lastName";
        QTest::newRow("token exchange, no provider")
            << Construction([] { ExternalAuthUriBuilder(QString(), QStringLiteral("t")); }) << "providerName";
        QTest::newRow("token exchange, empty token")
            << Construction([] { ExternalAuthUriBuilder(QStringLiteral("fb"), QStringLiteral("")); }) << "token";
    }

    void emptyRequiredPartFails()
    {
        QFETCH(Construction, construct);
        QFETCH(QString, paramName);

        try {
            // The exception must come from the constructor itself, since the rows never call
            // Build.
            construct();
            QFAIL("An empty required part was accepted");
        } catch (const ArgumentNullException &failure) {
            QCOMPARE(failure.ParamName(), paramName);
        }
    }

    void unusableBaseAddressFailsWithoutTheQuery()
    {
        // The text has no scheme, so it can only give a relative address, which Build must refuse.
        qputenv(baseVariable, "no address");

        try {
            LoginUriBuilder(QStringLiteral("ada@example.org"), QStringLiteral("secret")).Build();
            QFAIL("A relative sign-in address was built");
        } catch (const std::invalid_argument &failure) {
            // The query of the refused address holds the password, and exception messages can end
            // up in logs, so the message must not quote it.
            QVERIFY(!QByteArray(failure.what()).contains("secret"));
        }
    }
};

QTEST_GUILESS_MAIN(SignInUriBuildersTest)
#include "SignInUriBuildersTest.moc"
