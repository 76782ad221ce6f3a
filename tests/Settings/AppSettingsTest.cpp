/*
 * Runs the typed settings against a real settings file in a temporary folder, comparing what a
 * getter returns with the raw value stored under its key. One shared table describes the enum,
 * bool and double settings, and three tests replay it: reading with nothing stored, writing before
 * reading, and reading over a value of the wrong type. The remaining tests cover values that
 * follow other rules, such as the load time, a damaged file and texts taken from environment
 * variables. The configuration folder has to be redirected before a test touches the stored
 * settings, which init does.
 */
#include "Settings/AppSettings.h"

#include "Settings/Constants.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using Orzola::AppSettings;
using Orzola::MeasureUnits;
using Orzola::Platform::SettingValue;

using Reader = std::function<QVariant()>;
using Writer = std::function<void()>;
using TextReader = std::function<QString()>;

// addColumn and QFETCH carry values through Qt's meta-type system, which does not know these types
// until they are declared, so a new column type needs a line here too.
Q_DECLARE_METATYPE(Orzola::Platform::SettingValue)
Q_DECLARE_METATYPE(Reader)
Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(TextReader)

namespace {

// Adds a table row for a double setting from its two accessors, which the lambdas capture as plain
// function pointers. The written 42.5 differs from the defaults passed below, so a setter that
// does nothing is noticed, and its fraction shows a store that rounds. The foreign value is the
// integer 42: although it would convert to a double, it has to count as another type and give way
// to the default.
void AddDoubleRow(const char *key, double (*get)(), void (*set)(double), double expectedDefault)
{
    QTest::newRow(key) << QString::fromLatin1(key) << Reader([get] { return QVariant(get()); })
                       << Writer([set] { set(42.5); }) << QVariant(expectedDefault) << SettingValue(expectedDefault)
                       << QVariant(42.5) << SettingValue(42.5) << SettingValue(qint32(42));
}

} // namespace

class AppSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test gets a configuration folder, and so a settings file, of its own.
    void init()
    {
        // Qt calls init before each data row as well, so a default stored by one row is gone for
        // the next. Replacing the pointer also deletes the previous folder.
        m_configHome = std::make_unique<QTemporaryDir>();
        QVERIFY(m_configHome->isValid());
        qputenv("XDG_CONFIG_HOME", m_configHome->path().toUtf8());
    }

    // Runs first: nothing has touched the in-memory values yet.
    void inMemoryValuesStartEmpty()
    {
        // A null QString is empty too, so the two checks together ask for a text that is empty but
        // not null.
        QVERIFY(!AppSettings::LastSearch.isNull());
        QVERIFY(AppSettings::LastSearch.isEmpty());
        QVERIFY(!AppSettings::UserFacebookId);
        QVERIFY(!AppSettings::SearchNeedsRefresh);
    }

    // Not run as a test itself, because Qt skips slots ending in _data; the three tests below call
    // it to fill their own tables and fetch just the columns they need. Columns must be streamed
    // in the order they are added here.
    void storedSettings_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Reader>("read");
        QTest::addColumn<Writer>("write");
        QTest::addColumn<QVariant>("defaultResult");
        QTest::addColumn<SettingValue>("defaultStored");
        QTest::addColumn<QVariant>("writtenResult");
        QTest::addColumn<SettingValue>("writtenStored");
        QTest::addColumn<SettingValue>("foreignValue");

        // The getter deals in the enum but the file holds its name, "Imperial" or "Metric". The
        // foreign integer 1 must therefore be refused and not cast to an enum value.
        QTest::newRow("MeasureUnit") << QStringLiteral("MeasureUnit")
                                     << Reader([] { return QVariant::fromValue(AppSettings::MeasureUnit()); })
                                     << Writer([] { AppSettings::SetMeasureUnit(MeasureUnits::Metric); })
                                     << QVariant::fromValue(MeasureUnits::Imperial)
                                     << SettingValue(QStringLiteral("Imperial"))
                                     << QVariant::fromValue(MeasureUnits::Metric)
                                     << SettingValue(QStringLiteral("Metric")) << SettingValue(qint32(1));
        // The foreign text "false" would give false if it were converted; the expected default of
        // true shows that it is not. The integer 0 in the next row does the same.
        QTest::newRow("RecipesWithImages")
            << QStringLiteral("RecipesWithImages") << Reader([] { return QVariant(AppSettings::RecipesWithImages()); })
            << Writer([] { AppSettings::SetRecipesWithImages(false); }) << QVariant(true) << SettingValue(true)
            << QVariant(false) << SettingValue(false) << SettingValue(QStringLiteral("false"));
        QTest::newRow("searchDietPrefOn")
            << QStringLiteral("searchDietPrefOn") << Reader([] { return QVariant(AppSettings::SearchDietPref()); })
            << Writer([] { AppSettings::SetSearchDietPref(false); }) << QVariant(true) << SettingValue(true)
            << QVariant(false) << SettingValue(false) << SettingValue(qint32(0));
        AddDoubleRow("prepTimeValue", &AppSettings::PrepTimeValue, &AppSettings::SetPrepTimeValue, 13);
        AddDoubleRow("caloriesValue", &AppSettings::CaloriesValue, &AppSettings::SetCaloriesValue, 1100);
        AddDoubleRow("carbsValue", &AppSettings::CarbsValue, &AppSettings::SetCarbsValue, 101);
        AddDoubleRow("fatValue", &AppSettings::FatValue, &AppSettings::SetFatValue, 51);
        AddDoubleRow("cholesterolValue", &AppSettings::CholesterolValue, &AppSettings::SetCholesterolValue, 51);
        AddDoubleRow("saltyValue", &AppSettings::SaltyValue, &AppSettings::SetSaltyValue, 3);
        AddDoubleRow("savoryValue", &AppSettings::SavoryValue, &AppSettings::SetSavoryValue, 3);
        AddDoubleRow("sourValue", &AppSettings::SourValue, &AppSettings::SetSourValue, 3);
        AddDoubleRow("bitterValue", &AppSettings::BitterValue, &AppSettings::SetBitterValue, 3);
        AddDoubleRow("sweetValue", &AppSettings::SweetValue, &AppSettings::SetSweetValue, 3);
        AddDoubleRow("spicyValue", &AppSettings::SpicyValue, &AppSettings::SetSpicyValue, 3);
    }

    void getterOnFreshSettingsReturnsAndStoresDefault_data() { storedSettings_data(); }
    void getterOnFreshSettingsReturnsAndStoresDefault()
    {
        QFETCH(QString, key);
        QFETCH(Reader, read);
        QFETCH(QVariant, defaultResult);
        QFETCH(SettingValue, defaultStored);

        // Proves that nothing is stored yet, so the value found after the first read was put there
        // by the getter. The second read then goes through the stored value and must agree with
        // the first.
        QVERIFY(!AppSettings::GetValue(key));
        QCOMPARE(read(), defaultResult);
        QVERIFY(AppSettings::GetValue(key) == defaultStored);
        QCOMPARE(read(), defaultResult);
    }

    void setterStoresWhatGetterReturns_data() { storedSettings_data(); }
    void setterStoresWhatGetterReturns()
    {
        QFETCH(QString, key);
        QFETCH(Reader, read);
        QFETCH(Writer, write);
        QFETCH(QVariant, writtenResult);
        QFETCH(SettingValue, writtenStored);

        // Writes without reading first, so the setter is shown to work when no default has been
        // stored under the key.
        write();
        QVERIFY(AppSettings::GetValue(key) == writtenStored);
        QCOMPARE(read(), writtenResult);
    }

    void valueOfForeignTypeReadsAsDefaultAndIsReplaced_data() { storedSettings_data(); }
    void valueOfForeignTypeReadsAsDefaultAndIsReplaced()
    {
        QFETCH(QString, key);
        QFETCH(Reader, read);
        QFETCH(QVariant, defaultResult);
        QFETCH(SettingValue, defaultStored);
        QFETCH(SettingValue, foreignValue);

        // Goes round the typed setter, which could not store a value of the wrong type.
        AppSettings::SetValue(key, foreignValue);
        // Has to precede the read that logs the warning. It also makes the warning mandatory,
        // since Qt fails a test whose expected message never arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("another type")));
        QCOMPARE(read(), defaultResult);
        QVERIFY(AppSettings::GetValue(key) == defaultStored);
    }

    void unknownMeasureUnitNameReadsAsDefault_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("other word") << QStringLiteral("Celsius");
        // Names are matched by exact case: "Metric" is a unit, "metric" is not.
        QTest::newRow("other case") << QStringLiteral("metric");
        QTest::newRow("number") << QStringLiteral("1");
        QTest::newRow("empty") << QString();
    }

    void unknownMeasureUnitNameReadsAsDefault()
    {
        QFETCH(QString, name);
        AppSettings::SetValue(QStringLiteral("MeasureUnit"), name);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("names no measure unit")));
        QCOMPARE(AppSettings::MeasureUnit(), MeasureUnits::Imperial);
        // The unknown name is overwritten by the default's name, not merely ignored.
        QVERIFY(AppSettings::GetValue(QStringLiteral("MeasureUnit")) == SettingValue(QStringLiteral("Imperial")));
    }

    void recipesLastLoadedWithoutValueIsEarliestAndStoresNothing()
    {
        const QDateTime earliest(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
        QCOMPARE(AppSettings::RecipesLastLoaded(), earliest);
        // QDateTime equality compares instants, whatever their offsets, so the offset needs a
        // check of its own.
        QCOMPARE(AppSettings::RecipesLastLoaded().offsetFromUtc(), 0);
        // Unlike the settings of the table, this getter leaves the key absent when it falls back
        // to its default.
        QVERIFY(!AppSettings::GetValue(QStringLiteral("RecipesLastLoaded")));
    }

    void recipesLastLoadedKeepsInstantAndOffset()
    {
        // The instant is 12:30:15.250 in UTC. A store that converted to UTC would pass the
        // equality below and fail only on the offset, and the 250 milliseconds reveal one that
        // keeps whole seconds.
        const QDateTime loaded(QDate(2024, 3, 5), QTime(14, 30, 15, 250), Qt::OffsetFromUTC, 2 * 3600);
        AppSettings::SetRecipesLastLoaded(loaded);
        QVERIFY(AppSettings::GetValue(QStringLiteral("RecipesLastLoaded")) == SettingValue(loaded));
        QCOMPARE(AppSettings::RecipesLastLoaded(), loaded);
        QCOMPARE(AppSettings::RecipesLastLoaded().offsetFromUtc(), 2 * 3600);
    }

    void corruptSettingsFileYieldsDefaults()
    {
        // Asked for after init has set XDG_CONFIG_HOME, so the damaged file lands in the temporary
        // folder. That folder starts empty, hence the mkpath.
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/settings.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The JSON breaks off inside a string, so no part of it can be taken as a complete
        // document.
        file.write("{\"MeasureUnit\": {\"text\": \"Met");
        file.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is corrupt")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kept as")));

        QCOMPARE(AppSettings::MeasureUnit(), MeasureUnits::Imperial);
        // A second setting still reads and stores its default, so the damaged file does not block
        // later writes.
        QCOMPARE(AppSettings::PrepTimeValue(), 13.0);
        QVERIFY(AppSettings::GetValue(QStringLiteral("prepTimeValue")) == SettingValue(13.0));
    }

    void deploymentSettingsReadTheirOwnKeys_data()
    {
        QTest::addColumn<TextReader>("read");
        QTest::addColumn<QByteArray>("variable");
        QTest::newRow("StoreAppUrl") << TextReader(&AppSettings::StoreAppUrl) << QByteArray("ORZOLA_STORE_APP_ID");
        QTest::newRow("ServerApiBaseUrl")
            << TextReader(&AppSettings::ServerApiBaseUrl) << QByteArray("ORZOLA_SERVER_API_BASE_URL");
        QTest::newRow("FACEBOOK_APP_ID") << TextReader(&Orzola::Constants::FACEBOOK_APP_ID)
                                         << QByteArray("ORZOLA_FACEBOOK_APP_ID");
        QTest::newRow("SHARE_SHORT_URL") << TextReader(&Orzola::Constants::SHARE_SHORT_URL)
                                         << QByteArray("ORZOLA_SHARE_SHORT_URL");
    }

    void deploymentSettingsReadTheirOwnKeys()
    {
        QFETCH(TextReader, read);
        QFETCH(QByteArray, variable);
        // The value contains the variable's own name, so a getter that reads a neighbour's
        // variable returns a visibly different text.
        qputenv(variable.constData(), "value of " + variable);
        const QString value = read();
        // Cleared before the comparison, because a failing QCOMPARE returns at once and would
        // leave the variable set for later rows.
        qunsetenv(variable.constData());
        QCOMPARE(value, QString::fromLatin1("value of " + variable));
    }

private:
    std::unique_ptr<QTemporaryDir> m_configHome;
};

QTEST_GUILESS_MAIN(AppSettingsTest)
#include "AppSettingsTest.moc"
