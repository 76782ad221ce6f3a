/*
 * Feeds AuthenticationJsonParser literal JSON texts and altered copies of one profile fixture,
 * then checks the returned structures or the JsonException it throws. The tests are data-driven: a
 * function ending in _data fills a table, and the function of the same name runs once for each
 * row. Profile cases change the fixture by a JSON patch, so a row states just its difference from
 * a valid profile. ParseUser also writes the static setting AppSettings::UserFacebookId, which the
 * tests therefore reset, preset and check.
 */
#include "Services/Authentication/AuthenticationJsonParser.h"

#include "Infrastructure/Exceptions/JsonException.h"
#include "Settings/AppSettings.h"
#include "support/Fixtures.h"

#include <QMetaProperty>
#include <QTest>

#include <nlohmann/json.hpp>

using Orzola::AppSettings;
using Orzola::AuthenticationJsonParser;
using Orzola::AuthenticationResult;
using Orzola::JsonException;
using Orzola::User;
using Json = nlohmann::ordered_json;

namespace {

// "~" stands for no text, so a null text and an empty one differ in a comparison.
const QString noText = QStringLiteral("~");

// QCOMPARE treats a null QString and an empty one as equal, so tests that care about the
// difference compare this text instead.
QString Described(const QString &text)
{
    return text.isNull() ? noText : text;
}

// Keeps three states apart: an optional without a value gives "(none)", one holding a null text
// gives "~", and one holding an empty text gives "".
QString Described(const std::optional<QString> &text)
{
    return text ? Described(*text) : QStringLiteral("(none)");
}

// One-operation JSON patches (RFC 6902) of the profile fixture.
QByteArray Remove(const QByteArray &path)
{
    // A patch document must be a list even for one operation, hence the explicit array.
    // Remove("/email") gives [{"op":"remove","path":"/email"}].
    return QByteArray::fromStdString(Json::array({Json{{"op", "remove"}, {"path", path.toStdString()}}}).dump());
}

// The path must exist in the fixture, since a replace operation on a missing key makes the patch
// itself throw before the parser is reached. Passing nullptr as the value puts a JSON null there.
QByteArray Replace(const QByteArray &path, const Json &value)
{
    return QByteArray::fromStdString(
        Json::array({Json{{"op", "replace"}, {"path", path.toStdString()}, {"value", value}}}).dump());
}

// The profile fixture with a JSON patch applied; an empty patch keeps it whole.
QString Profile(const QByteArray &patch)
{
    // The fixture is parsed anew on each call, so one row's patch never reaches another row.
    Json profile = Json::parse(Orzola::Testing::Fixture("Authentication/profile.json").toStdString());
    // An empty text is not valid JSON and would make the parse throw, so it has to skip the patch
    // step.
    if (!patch.isEmpty())
        profile = profile.patch(Json::parse(patch.toStdString()));
    return QString::fromStdString(profile.dump());
}

// Reads a property of the gadget by its name, which lets a data row choose the field to check. The
// name must be spelled exactly as the property is declared on User, such as "PictureUrl".
QString PropertyText(const User &user, const char *name)
{
    const QMetaObject &meta = User::staticMetaObject;
    const QVariant value = meta.property(meta.indexOfProperty(name)).readOnGadget(&user);
    // Text properties keep the difference between null and empty; others go through the variant's
    // own conversion, so a bool comes out as "true" or "false".
    return value.typeId() == QMetaType::QString ? Described(value.toString()) : value.toString();
}

} // namespace

class AuthenticationJsonParserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row. The setting is static, so an id written by
    // one row would otherwise still be there in the next.
    void init() { AppSettings::UserFacebookId.reset(); }

    // The expiry may be a JSON integer or a text holding one, with surrounding blanks and a sign
    // allowed. Values go through qint64(...) because a row's value must have exactly the type its
    // column was declared with.
    void parseAuthenticationResult_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("token");
        QTest::addColumn<qint64>("expiry");

        QTest::newRow("number") << R"({"access_token":"t0k","expires":900})"
                                << "t0k" << qint64(900);
        QTest::newRow("digits as text") << R"({"access_token":"t0k","expires":"900"})"
                                        << "t0k" << qint64(900);
        QTest::newRow("blanks and a sign") << R"({"access_token":"t0k","expires":" +900 "})"
                                           << "t0k" << qint64(900);
        QTest::newRow("negative") << R"({"access_token":"t0k","expires":"-5"})"
                                  << "t0k" << qint64(-5);
        // 1734567890123 is far above 2147483647, so this row fails if the expiry passes through a
        // 32-bit integer on the way.
        QTest::newRow("beyond 32 bits") << R"({"access_token":"t0k","expires":1734567890123})"
                                        << "t0k" << qint64(1734567890123);
        QTest::newRow("extra keys") << R"({"expires":1,"access_token":"t0k","user":{}})"
                                    << "t0k" << qint64(1);
    }

    void parseAuthenticationResult()
    {
        QFETCH(QString, json);
        QFETCH(QString, token);
        QFETCH(qint64, expiry);

        const AuthenticationResult result = AuthenticationJsonParser().ParseAuthenticationResult(json);

        QVERIFY(result.IsSuccessful);
        QVERIFY(!result.NoResponse);
        // The error code has to stay null on success, not merely empty.
        QCOMPARE(Described(result.ErrorCode), noText);
        QCOMPARE(result.Token, token);
        QCOMPARE(result.TokenExpiration, std::optional<qint64>(expiry));
    }

    // The token has to be a non-empty text under the exact key, and the expiry a whole number that
    // fits 64 bits, at the top level of an object. Each row breaks one of these rules.
    void parseAuthenticationResultFails_data()
    {
        QTest::addColumn<QString>("json");

        QTest::newRow("no expiry") << R"({"access_token":"t0k"})";
        QTest::newRow("null expiry") << R"({"access_token":"t0k","expires":null})";
        QTest::newRow("fraction") << R"({"access_token":"t0k","expires":900.5})";
        // 900.0 is refused although its value is whole: the number must also be written as an
        // integer.
        QTest::newRow("whole float") << R"({"access_token":"t0k","expires":900.0})";
        QTest::newRow("fraction as text") << R"({"access_token":"t0k","expires":"900.5"})";
        QTest::newRow("empty text") << R"({"access_token":"t0k","expires":""})";
        QTest::newRow("words") << R"({"access_token":"t0k","expires":"soon"})";
        // The largest signed 64-bit value is 9223372036854775807, so this number overflows and
        // must be refused rather than cut or wrapped.
        QTest::newRow("beyond 64 bits") << R"({"access_token":"t0k","expires":"99999999999999999999"})";
        QTest::newRow("Boolean") << R"({"access_token":"t0k","expires":true})";
        QTest::newRow("no token") << R"({"expires":900})";
        QTest::newRow("null token") << R"({"access_token":null,"expires":900})";
        QTest::newRow("empty token") << R"({"access_token":"","expires":900})";
        QTest::newRow("token is an object") << R"({"access_token":{"v":1},"expires":900})";
        QTest::newRow("key in other case") << R"({"Access_Token":"t0k","expires":900})";
        QTest::newRow("array") << R"([{"access_token":"t0k","expires":900}])";
        QTest::newRow("truncated") << "{\"access_token\":\"t0k\",\"exp";
        QTest::newRow("empty") << "";
    }

    void parseAuthenticationResultFails()
    {
        QFETCH(QString, json);

        // Only JsonException and types derived from it pass, so an error of the JSON library that
        // got through unconverted would fail the row.
        QVERIFY_THROWS_EXCEPTION(JsonException, AuthenticationJsonParser().ParseAuthenticationResult(json));
    }

    void parseAuthError_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("code");

        QTest::newRow("code") << R"({"errorCode":"invalid-password","message":"No."})"
                              << "invalid-password";
        // A code that is present but null gives an empty, non-null text. A null result would
        // appear as "~" and fail the comparison.
        QTest::newRow("null") << R"({"errorCode":null})"
                              << "";
        QTest::newRow("number") << R"({"errorCode":42})"
                                << "42";
    }

    void parseAuthError()
    {
        QFETCH(QString, json);
        QFETCH(QString, code);

        QCOMPARE(Described(AuthenticationJsonParser().ParseAuthError(json)), code);
    }

    // Unlike a null code, a missing one is an error. The last row is valid JSON, but a bare string
    // instead of an object.
    void parseAuthErrorFails_data()
    {
        QTest::addColumn<QString>("json");

        QTest::newRow("no code") << R"({"message":"No."})";
        QTest::newRow("plain text") << "Internal Server Error";
        QTest::newRow("text value") << R"("invalid-password")";
    }

    void parseAuthErrorFails()
    {
        QFETCH(QString, json);

        QVERIFY_THROWS_EXCEPTION(JsonException, AuthenticationJsonParser().ParseAuthError(json));
    }

    // The unpatched fixture sets the baseline for the rows further down: lists come out as one
    // text joined by commas, in list order.
    void parseUserReadsWholeProfile()
    {
        const User user = AuthenticationJsonParser().ParseUser(Profile({}));

        QCOMPARE(user.Email, QStringLiteral("ada@example.org"));
        QCOMPARE(user.FirstName, QStringLiteral("Ada"));
        QCOMPARE(user.LastName, QStringLiteral("Byron"));
        QCOMPARE(user.PictureUrl, QStringLiteral("https://images.example.org/ada.png"));
        QCOMPARE(user.Username, QStringLiteral("ada.byron"));
        QCOMPARE(user.IsNewUser, false);
        QCOMPARE(user.DislikedIngredients, QStringLiteral("olives,blue cheese"));
        QCOMPARE(user.Diets, QStringLiteral("vegan,paleo"));
        QCOMPARE(user.Allergies, QStringLiteral("gluten-free"));
        // The Facebook id is not part of the returned User; parsing stores it in the settings as a
        // side effect.
        QCOMPARE(Described(AppSettings::UserFacebookId), QStringLiteral("1000123"));
        // The profile supplies neither a row id nor tokens nor a provider name, so a caller that
        // stores this user has to fill them in itself.
        QCOMPARE(user.Id, 0);
        QCOMPARE(user.IsDietaryPreferencesChanged, false);
        QCOMPARE(Described(user.Token), noText);
        QCOMPARE(Described(user.ExternalToken), noText);
        QCOMPARE(Described(user.AuthenticationProviderName), noText);
    }

    // Each row patches one place of the profile and names the property it affects. A plain literal
    // is stored as QString, so values for the QByteArray columns need the explicit constructor. An
    // expected "" means empty but not null, while noText means null.
    void parseUserField_data()
    {
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("expected");

        QTest::newRow("null text") << Replace("/email", nullptr) << QByteArray("Email") << "";
        QTest::newRow("number as text") << Replace("/userName", 1234) << QByteArray("Username") << "1234";
        QTest::newRow("fraction as text") << Replace("/userName", 2.5) << QByteArray("Username") << "2.5";
        QTest::newRow("picture without scheme gets https")
            << Replace("/pictureUrl", "//images.example.org/a.png") << QByteArray("PictureUrl")
            << "https://images.example.org/a.png";
        QTest::newRow("http picture stays") << Replace("/pictureUrl", "http://images.example.org/a.png")
                                            << QByteArray("PictureUrl") << "http://images.example.org/a.png";
        // The scheme is recognised whatever its case, so no second one is put in front and the
        // text keeps its capitals.
        QTest::newRow("upper-case scheme stays") << Replace("/pictureUrl", "HTTPS://images.example.org/a.png")
                                                 << QByteArray("PictureUrl") << "HTTPS://images.example.org/a.png";
        // No address means no scheme either; a lone "https:" would look like a picture.
        QTest::newRow("empty picture stays empty") << Replace("/pictureUrl", "") << QByteArray("PictureUrl") << "";
        QTest::newRow("null picture is empty") << Replace("/pictureUrl", nullptr) << QByteArray("PictureUrl") << "";
        QTest::newRow("new user") << Replace("/newUser", true) << QByteArray("IsNewUser") << "true";
        QTest::newRow("new user as text") << Replace("/newUser", "True") << QByteArray("IsNewUser") << "true";
        QTest::newRow("empty dislikes") << Replace("/dislikes", Json::array()) << QByteArray("DislikedIngredients")
                                        << "";
        QTest::newRow("null dislikes") << Replace("/dislikes", nullptr) << QByteArray("DislikedIngredients") << "";
        // Prefixes are removed from diets and allergies only, so "diet-soda" stays whole here, and
        // the number 7 is turned into text.
        QTest::newRow("dislikes keep their prefixes") << Replace("/dislikes", Json::parse(R"(["diet-soda",7])"))
                                                      << QByteArray("DislikedIngredients") << "diet-soda,7";
        // A missing or null preference list gives a null text, whereas an empty list gives an
        // empty one, as "empty diets" shows.
        QTest::newRow("no diets") << Remove("/attributes/diet-preference") << QByteArray("Diets") << noText;
        QTest::newRow("empty attributes")
            << Replace("/attributes", Json::object()) << QByteArray("Allergies") << noText;
        QTest::newRow("null diets") << Replace("/attributes/diet-preference", nullptr) << QByteArray("Diets") << noText;
        QTest::newRow("empty diets") << Replace("/attributes/diet-preference", Json::array()) << QByteArray("Diets")
                                     << "";
        // Both "diet-" parts go, so "diet-lacto-diet-vegetarian" becomes "lacto-vegetarian";
        // "ketogenic" has none and stays as it is.
        QTest::newRow("every prefix occurrence removed")
            << Replace("/attributes/diet-preference", Json::parse(R"(["diet-lacto-diet-vegetarian","ketogenic"])"))
            << QByteArray("Diets") << "lacto-vegetarian,ketogenic";
        // Each list loses its own prefix only: "allergy-diet-egg" becomes "diet-egg", not "egg".
        QTest::newRow("allergy prefix only on allergies")
            << Replace("/attributes/allergy-preference", Json::parse(R"(["allergy-diet-egg"])"))
            << QByteArray("Allergies") << "diet-egg";
    }

    void parseUserField()
    {
        QFETCH(QByteArray, patch);
        QFETCH(QByteArray, property);
        QFETCH(QString, expected);

        const User user = AuthenticationJsonParser().ParseUser(Profile(patch));

        QCOMPARE(PropertyText(user, property.constData()), expected);
    }

    // The identities are optional, and damage to them is tolerated: without a readable id under
    // "fb" the parse still succeeds and the setting keeps its value.
    void parseUserFacebookId_data()
    {
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QString>("expected");

        QTest::newRow("identity") << QByteArray() << "1000123";
        QTest::newRow("numeric id") << Replace("/identities/fb/id", 77) << "77";
        QTest::newRow("no identities keeps the earlier one") << Remove("/identities") << "earlier";
        QTest::newRow("google only keeps the earlier one")
            << Replace("/identities", Json::parse(R"({"google":{"id":"g1"}})")) << "earlier";
        QTest::newRow("no id keeps the earlier one")
            << Replace("/identities/fb", Json::parse(R"({"name":"Ada"})")) << "earlier";
        QTest::newRow("malformed identities keep the earlier one")
            << Replace("/identities", Json::parse(R"(["fb"])")) << "earlier";
    }

    void parseUserFacebookId()
    {
        QFETCH(QByteArray, patch);
        QFETCH(QString, expected);
        // Replaces the reset done by init, so that a setting left alone can be told from one that
        // was cleared.
        AppSettings::UserFacebookId = QStringLiteral("earlier");

        AuthenticationJsonParser().ParseUser(Profile(patch));

        QCOMPARE(Described(AppSettings::UserFacebookId), expected);
    }

    void parseUserFails_data()
    {
        QTest::addColumn<QByteArray>("patch");

        // These are the keys the parser insists on. The identities are missing from the list
        // because a profile may lack them.
        for (const char *key :
             {"email", "firstName", "lastName", "pictureUrl", "userName", "newUser", "dislikes", "attributes"}) {
            QTest::addRow("no %s", key) << Remove(QByteArrayLiteral("/") + key);
        }
        // The flag accepts a Boolean or its text form, so null, 1 and "yes" are all refused.
        QTest::newRow("null new user") << Replace("/newUser", nullptr);
        QTest::newRow("new user as number") << Replace("/newUser", 1);
        QTest::newRow("new user as word") << Replace("/newUser", "yes");
        QTest::newRow("null attributes") << Replace("/attributes", nullptr);
        // An empty list is refused here, while an empty object in the same place is accepted and
        // leaves the preferences null.
        QTest::newRow("attributes as list") << Replace("/attributes", Json::array());
        QTest::newRow("dislikes as text") << Replace("/dislikes", "olives");
        QTest::newRow("diets as text") << Replace("/attributes/diet-preference", "diet-vegan");
        QTest::newRow("text is an object") << Replace("/email", Json::parse(R"({"a":1})"));
        QTest::newRow("list item is a list") << Replace("/dislikes", Json::parse(R"([["olives"]])"));
    }

    void parseUserFails()
    {
        QFETCH(QByteArray, patch);
        AppSettings::UserFacebookId = QStringLiteral("earlier");

        QVERIFY_THROWS_EXCEPTION(JsonException, AuthenticationJsonParser().ParseUser(Profile(patch)));
        // The patched profiles still carry the fixture's Facebook identity, so this holds only if
        // the parser writes the setting after nothing else can fail.
        QCOMPARE(Described(AppSettings::UserFacebookId), QStringLiteral("earlier"));
    }

    // The first row is an object, but it lacks the required keys and so fails like the others.
    void parseUserFailsOnNonObjects_data()
    {
        QTest::addColumn<QString>("json");

        QTest::newRow("empty object") << "{}";
        QTest::newRow("array") << "[]";
        QTest::newRow("null") << "null";
        QTest::newRow("malformed") << "{\"email\":";
    }

    void parseUserFailsOnNonObjects()
    {
        QFETCH(QString, json);

        QVERIFY_THROWS_EXCEPTION(JsonException, AuthenticationJsonParser().ParseUser(json));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(AuthenticationJsonParserTest)
#include "AuthenticationJsonParserTest.moc"
