/*
 * Checks what the platform service reports and stores: layout sizes, settings, device facts, time
 * zone, position, tile document and network state. Each test starts with a temporary home, so
 * stored values begin empty and can be planted or read back directly through the settings.
 * Position tests replace the one overridable method that supplies a position source, which lets
 * them replay a recording, fail or offer nothing. Tile tests read the written XML back with a
 * parser of their own. New service instances are often built within a test to show that a value
 * comes from storage and not from the object.
 */
#include "Services/Platform/PlatformService.h"

#include "Platform/LocalSettings.h"
#include "Platform/NetworkStatus.h"
#include "Platform/TileUpdater.h"
#include "support/TemporaryHome.h"

#include <QBuffer>
#include <QCoroTask>
#include <QFile>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QXmlStreamReader>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using Orzola::PlatformService;
using Orzola::Platform::LocalSettings;
using Orzola::Platform::NetworkStatus;
using Orzola::Platform::SettingValue;
using Orzola::Platform::TileUpdater;

using Reader = std::function<QVariant(const PlatformService &)>;

// Lets these types travel as test data columns and inside QVariant. The declarations have to stand
// outside any namespace and before the first use.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(Orzola::Platform::SettingValue)
Q_DECLARE_METATYPE(Reader)

namespace {

// The container and key names under which the position is stored. The tests write and read the
// settings by them, so they must match the service's spelling.
const QString location = QStringLiteral("Location");
const QString latitude = QStringLiteral("Latitude");
const QString longitude = QStringLiteral("Longitude");

// One fix at 52.5166667 N, 13.3833333 E, as a receiver reports it.
const QByteArray recordedFix = "$GPRMC,120000.000,A,5231.0000,N,01323.0000,E,0.00,0.00,010124,,,A*6D\r\n"
                               "$GPGGA,120000.000,5231.0000,N,01323.0000,E,1,08,1.0,34.0,M,0.0,M,,*57\r\n";

// A source that has no fix to give: every request ends in the time-out error at once, as a
// desktop without a receiver or a location service answers.
class FailingPositionSource : public QGeoPositionInfoSource
{
public:
    FailingPositionSource()
        : QGeoPositionInfoSource(nullptr)
    {
    }

    // Returns an invalid position, so no earlier fix can stand in for the failed request.
    QGeoPositionInfo lastKnownPosition(bool = false) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    // Reports the same error as the signal, so a caller that asks and one that listens learn the
    // same.
    Error error() const override { return UpdateTimeoutError; }
    void startUpdates() override {}
    void stopUpdates() override {}
    void requestUpdate(int = 0) override
    {
        // The error is sent from the event loop, after requestUpdate has returned, so a caller
        // that starts to wait right after its request still receives it. With this as context, the
        // call is dropped if the source is destroyed first.
        QTimer::singleShot(0, this, [this] { Q_EMIT errorOccurred(UpdateTimeoutError); });
    }
};

// Offers a position source that replays a receiver's recording, or one that fails without a
// recording when asked to, or none; counts how often it is asked for a source.
class RecordedPositionPlatformService : public PlatformService
{
public:
    // Without arguments no source is offered. A failing source takes precedence, and any recording
    // is then ignored.
    explicit RecordedPositionPlatformService(QByteArray recording = {}, bool failingSource = false)
        : m_recording(std::move(recording))
        , m_failingSource(failingSource)
    {
    }

    int SourcesCreated() const { return m_sourcesCreated; }

protected:
    std::unique_ptr<QGeoPositionInfoSource> CreatePositionSource() override
    {
        // Counted before the source is chosen, so a request answered with a null pointer counts as
        // well.
        ++m_sourcesCreated;
        if (m_failingSource)
            return std::make_unique<FailingPositionSource>();
        if (m_recording.isEmpty())
            return nullptr;
        // Simulation mode replays the recorded sentences instead of reading a live receiver.
        auto source = std::make_unique<QNmeaPositionInfoSource>(QNmeaPositionInfoSource::SimulationMode);
        // The buffer is a child of the source and is deleted with it, so it lasts as long as the
        // source can read from it.
        auto *device = new QBuffer(source.get());
        device->setData(m_recording);
        device->open(QIODevice::ReadOnly);
        source->setDevice(device);
        return source;
    }

private:
    QByteArray m_recording;
    bool m_failingSource = false;
    int m_sourcesCreated = 0;
};

// Turns a getter into a function that yields a QVariant, so that getters of different types fit
// one data column. No value becomes an invalid QVariant: a latitude of 52.5 gives a double
// variant, a missing one gives QVariant().
template <typename T>
Reader ReaderOf(std::optional<T> (PlatformService::*get)() const)
{
    return [get](const PlatformService &service) {
        const std::optional<T> value = (service.*get)();
        return value ? QVariant::fromValue(*value) : QVariant();
    };
}

// Reaches the receiver count that QObject keeps to itself.
struct Receivers : QObject
{
    // receivers is protected in QObject, and a derived class may name it only through itself. The
    // resulting pointer belongs to QObject, so it can be applied to any object. The signal has to
    // be written with the SIGNAL macro.
    static int Of(const QObject &sender, const char *signal) { return (sender.*(&Receivers::receivers))(signal); }
};

// What one binding element of the tile document shows; the image and text values come from the
// elements that follow its start.
struct TileBinding
{
    QString templateName;
    QString imageSource;
    QString imageAlternative;
    QString text;
};

// Reads the document in one pass and attaches each image and text to the binding opened last. A
// file that cannot be opened and one that is not well-formed both give an empty list, which the
// caller's check of the size then catches.
QList<TileBinding> ReadTileBindings(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<TileBinding> bindings;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (reader.name() == u"binding") {
            bindings.append(TileBinding{attributes.value(QLatin1StringView("template")).toString(), {}, {}, {}});
        } else if (reader.name() == u"image" && !bindings.isEmpty()) {
            // The check for an empty list in this condition matters: last() must not be called
            // before a binding was seen.
            bindings.last().imageSource = attributes.value(QLatin1StringView("src")).toString();
            bindings.last().imageAlternative = attributes.value(QLatin1StringView("alt")).toString();
        } else if (reader.name() == u"text" && !bindings.isEmpty()) {
            // Reads on to the closing tag. An element nested in the text would raise a reader
            // error and so empty the whole result.
            bindings.last().text = reader.readElementText();
        }
    }
    // An error also ends the loop above, so bindings read up to that point are dropped instead of
    // passing for a full document.
    if (reader.hasError())
        return {};
    return bindings;
}

} // namespace

class PlatformServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test gets settings and a local data folder of its own.
    void init()
    {
        m_home = std::make_unique<Orzola::Testing::TemporaryHome>();
        QVERIFY(m_home->IsValid());
        // Tests that play a phone set this variable and leave it set; clearing it here keeps them
        // from affecting the next test.
        qunsetenv("ORZOLA_DEVICE_FAMILY");
    }

    void layoutSizesFollowWindowWidth_data()
    {
        QTest::addColumn<std::optional<int>>("width");
        QTest::addColumn<int>("padding");
        QTest::addColumn<int>("itemSize");
        QTest::addColumn<int>("parallaxSize");

        // Without a window the item size falls back to 300 and the parallax size to 0.
        QTest::newRow("no window") << std::optional<int>() << 0 << 300 << 0;
        // The parallax sizes fit 32 percent of the width, rounded: 1023 gives 327.36 and so 327,
        // 1024 gives 327.68 and so 328. Padding has no part in it, as the two rows for 719 show.
        QTest::newRow("500, one column") << std::optional(500) << 0 << 500 << 160;
        QTest::newRow("719, one column") << std::optional(719) << 0 << 719 << 230;
        QTest::newRow("719, padding 20") << std::optional(719) << 20 << 699 << 230;
        // Pairs of rows such as 719 and 720 sit on both sides of each column limit. The two-column
        // sizes fit (width - padding - 48) / 2 with the fraction dropped: 1023 with padding 20
        // gives 955 / 2, so 477.
        QTest::newRow("720, two columns") << std::optional(720) << 0 << 336 << 230;
        QTest::newRow("1000, two columns") << std::optional(1000) << 0 << 476 << 320;
        QTest::newRow("1023, padding 20") << std::optional(1023) << 20 << 477 << 327;
        // From three columns on, the sizes fit (width - padding - 200) / columns, again with the
        // fraction dropped: 1024 gives 824 / 3, so 274, and 1600 with padding 20 gives 1380 / 4 =
        // 345.
        QTest::newRow("1024, three columns") << std::optional(1024) << 0 << 274 << 328;
        QTest::newRow("1366, three columns") << std::optional(1366) << 0 << 388 << 437;
        QTest::newRow("1599, three columns") << std::optional(1599) << 0 << 466 << 512;
        QTest::newRow("1600, four columns") << std::optional(1600) << 0 << 350 << 512;
        QTest::newRow("1600, padding 20") << std::optional(1600) << 20 << 345 << 512;
    }

    void layoutSizesFollowWindowWidth()
    {
        QFETCH(std::optional<int>, width);
        QFETCH(int, padding);
        QFETCH(int, itemSize);
        QFETCH(int, parallaxSize);

        // Both functions are static and take the width as an argument, so no window is needed
        // here.
        QCOMPARE(PlatformService::RecipeItemSize(width, padding), itemSize);
        QCOMPARE(PlatformService::ParallaxEffectSize(width), parallaxSize);
    }

    void layoutSizesUseTheShownWindow()
    {
        PlatformService service;
        // Asked before the window exists, so this is the fallback size.
        QCOMPARE(service.GetRecipeItemSize(), 300);

        QWindow window;
        window.resize(1366, 768);
        window.show();
        // Waits until the window is really on screen before its width is expected to count.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(service.GetRecipeItemSize(), 388);
        // (1366 - 20 - 200) / 3 = 382, while the line above has 1166 / 3 with the fraction
        // dropped, 388.
        QCOMPARE(service.GetRecipeItemSize(20), 382);
        QCOMPARE(service.GetParallaxEffectSize(), 437);
    }

    void isNewAppIsStoredOnFirstReadAndKeepsWhatIsSet()
    {
        // Has to come before the first read, because that read stores the default.
        QVERIFY(!LocalSettings::Default().HasKey(QStringLiteral("IsNewApp")));
        QVERIFY(PlatformService().IsNewApp());
        QCOMPARE(LocalSettings::Default().Get<bool>(QStringLiteral("IsNewApp")), std::optional(true));

        // Setting and reading use separate instances, so the value can pass between them only
        // through the settings.
        PlatformService().SetIsNewApp(false);
        QVERIFY(!PlatformService().IsNewApp());
        QCOMPARE(LocalSettings::Default().Get<bool>(QStringLiteral("IsNewApp")), std::optional(false));
    }

    void isNewAppOfForeignTypeCountsAsNew()
    {
        // The text "false" is not a boolean. It counts as if nothing were stored, and the read
        // replaces it with a boolean true.
        LocalSettings::Default().SetValue(QStringLiteral("IsNewApp"), QStringLiteral("false"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("IsNewApp.*not a boolean")));
        QVERIFY(PlatformService().IsNewApp());
        QCOMPARE(LocalSettings::Default().Get<bool>(QStringLiteral("IsNewApp")), std::optional(true));
    }

    void storedFactsReadOnlyTheirOwnType_data()
    {
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("key");
        QTest::addColumn<Reader>("read");
        // Without a value the key is not written at all, which covers the missing case.
        QTest::addColumn<std::optional<SettingValue>>("stored");
        QTest::addColumn<QVariant>("expected");

        const QUuid guid = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
        const Reader installation = ReaderOf(&PlatformService::InstallationGuid);
        const Reader session = ReaderOf(&PlatformService::SessionGuid);
        const Reader readLatitude = ReaderOf(&PlatformService::Latitude);
        const Reader readLongitude = ReaderOf(&PlatformService::Longitude);

        const QString installationKey = QStringLiteral("InstallationGuid");
        const QString sessionKey = QStringLiteral("SessionGuid");
        QTest::newRow("installation missing")
            << QString() << installationKey << installation << std::optional<SettingValue>() << QVariant();
        QTest::newRow("installation GUID")
            << QString() << installationKey << installation << std::optional<SettingValue>(guid) << QVariant(guid);
        // Text that spells the same GUID is still of the wrong type and reads as no value.
        QTest::newRow("installation text") << QString() << installationKey << installation
                                           << std::optional<SettingValue>(guid.toString()) << QVariant();
        QTest::newRow("session missing") << QString() << sessionKey << session << std::optional<SettingValue>()
                                         << QVariant();
        QTest::newRow("session GUID") << QString() << sessionKey << session << std::optional<SettingValue>(guid)
                                      << QVariant(guid);
        QTest::newRow("session number") << QString() << sessionKey << session << std::optional<SettingValue>(qint32(7))
                                        << QVariant();
        QTest::newRow("latitude missing")
            << location << latitude << readLatitude << std::optional<SettingValue>() << QVariant();
        QTest::newRow("latitude double") << location << latitude << readLatitude << std::optional<SettingValue>(52.5)
                                         << QVariant(52.5);
        // Nor is an integer widened: a stored 52 does not become 52.0.
        QTest::newRow("latitude integer")
            << location << latitude << readLatitude << std::optional<SettingValue>(qint32(52)) << QVariant();
        QTest::newRow("longitude double")
            << location << longitude << readLongitude << std::optional<SettingValue>(-13.25) << QVariant(-13.25);
        QTest::newRow("longitude text") << location << longitude << readLongitude
                                        << std::optional<SettingValue>(QStringLiteral("13.25")) << QVariant();
    }

    void storedFactsReadOnlyTheirOwnType()
    {
        QFETCH(QString, container);
        QFETCH(QString, key);
        QFETCH(Reader, read);
        QFETCH(std::optional<SettingValue>, stored);
        QFETCH(QVariant, expected);

        if (stored) {
            // An empty container name stands for the top level of the settings.
            LocalSettings settings =
                container.isEmpty() ? LocalSettings::Default() : LocalSettings::Default().Container(container);
            settings.SetValue(key, *stored);
        }
        // The value is stored before the service is built, and a wrong type must read just like a
        // missing key.
        QCOMPARE(read(PlatformService()), expected);
    }

    void appVersionHasFourParts() { QCOMPARE(PlatformService().AppVersion(), QStringLiteral("1.0.0.0")); }

    void deviceFactsAreSingleLinesAndNeverEmpty_data()
    {
        QTest::addColumn<QByteArray>("family");
        // The empty family stands for the variable being unset, as init left it.
        QTest::newRow("desktop") << QByteArray();
        QTest::newRow("phone") << QByteArray("Mobile");
    }

    void deviceFactsAreSingleLinesAndNeverEmpty()
    {
        QFETCH(QByteArray, family);
        if (!family.isEmpty())
            qputenv("ORZOLA_DEVICE_FAMILY", family);
        const PlatformService service;
        // Demands a first and a last character that are not spaces, which also rules out an empty
        // text; a single character passes because the group is optional.
        const QRegularExpression singleLine(QStringLiteral("^\\S(.*\\S)?$"));
        for (const QString &fact : {service.OperatingSystem(), service.OperatingSystemVersion(), service.DeviceName(),
                                    service.DeviceVersion()}) {
            QVERIFY2(singleLine.match(fact).hasMatch(), qPrintable(fact));
            // Needed beside the pattern above, which lets a tab inside the text or a line feed at
            // its very end pass.
            QVERIFY2(!fact.contains(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]"))), qPrintable(fact));
        }
    }

    void phoneNamesTheMobileVariantOfTheOperatingSystem()
    {
        // Read while the variable is still unset; the phone's name must be this one with a suffix.
        const QString desktop = PlatformService().OperatingSystem();
        qputenv("ORZOLA_DEVICE_FAMILY", "Mobile");
        QCOMPARE(PlatformService().OperatingSystem(), desktop + QStringLiteral(" Mobile"));
    }

    void timeZoneIsCanonicalAndKeptPerInstance()
    {
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "US/Pacific");
        PlatformService service;
        // US/Pacific is an alias, so the expected name differs from the one set. This first read
        // also fixes the zone for this instance.
        const QString first = service.TimeZone();
        qputenv("TZ", "Europe/Berlin");
        const QString kept = service.TimeZone();
        // A new instance reads the variable afresh, which shows that the value is kept per object
        // and not for the whole process.
        const QString fresh = PlatformService().TimeZone();
        // Put back before the checks, since a failed one would leave the function with the
        // variable changed. isNull tells an unset variable from an empty one.
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);

        QCOMPARE(first, QStringLiteral("America/Los_Angeles"));
        QCOMPARE(kept, first);
        QCOMPARE(fresh, QStringLiteral("Europe/Berlin"));
    }

    void storedPositionIsNotAskedForAgain()
    {
        LocalSettings stored = LocalSettings::Default().Container(location);
        stored.SetValue(latitude, 48.25);
        stored.SetValue(longitude, 16.5);

        RecordedPositionPlatformService service;
        QCoro::waitFor(service.TryInitializeGeoPositionAsync());

        // With both coordinates stored, the service must not even ask for a source.
        QCOMPARE(service.SourcesCreated(), 0);
        QCOMPARE(service.Latitude(), std::optional(48.25));
        QCOMPARE(service.Longitude(), std::optional(16.5));
    }

    void positionOfTheSourceIsStored()
    {
        RecordedPositionPlatformService service(recordedFix);
        QCoro::waitFor(service.TryInitializeGeoPositionAsync());

        QCOMPARE(service.SourcesCreated(), 1);
        // Read from the settings and not through the getters, to show that the position was
        // written there.
        const std::optional<double> storedLatitude = LocalSettings::Default().Container(location).Get<double>(latitude);
        const std::optional<double> storedLongitude =
            LocalSettings::Default().Container(location).Get<double>(longitude);
        QVERIFY(storedLatitude && storedLongitude);
        // The recording gives degrees and minutes run together: 5231.0000 is 52 degrees 31
        // minutes, so 52 + 31 / 60 = 52.5166667. The tolerance allows for rounding in the
        // conversion.
        QVERIFY(qAbs(*storedLatitude - (52 + 31.0 / 60)) < 1e-9);
        QVERIFY(qAbs(*storedLongitude - (13 + 23.0 / 60)) < 1e-9);
    }

    // Half a stored position counts as none: it is asked for again and, with no source,
    // both values end up without value.
    void withoutPositionSourceBothCoordinatesStayWithoutValue()
    {
        LocalSettings::Default().Container(location).SetValue(latitude, 48.25);

        RecordedPositionPlatformService service;
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("No position source")));
        QCoro::waitFor(service.TryInitializeGeoPositionAsync());

        // The source was asked for although a latitude was stored, and the null answer counts as
        // one request.
        QCOMPARE(service.SourcesCreated(), 1);
        QVERIFY(!service.Latitude());
        QVERIFY(!service.Longitude());
        // The 48.25 stored at the start must be gone, so that no latitude remains without its
        // longitude.
        QVERIFY(!LocalSettings::Default().Container(location).HasKey(latitude));
    }

    // The time-out error of a source without a fix ends the wait without a position (it once
    // crashed the program, reading a result the wait never had).
    void failingSourceLeavesThePositionUnknown()
    {
        RecordedPositionPlatformService service({}, true);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("No device position")));
        // That this returns at all is part of the test: the error signal has to end the wait.
        QCoro::waitFor(service.TryInitializeGeoPositionAsync());

        QCOMPARE(service.SourcesCreated(), 1);
        QVERIFY(!service.Latitude());
        QVERIFY(!service.Longitude());
        QVERIFY(!LocalSettings::Default().Container(location).HasKey(latitude));
    }

    void tileWithoutTitleOrImageIsCleared_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("imageUrl");
        QTest::newRow("empty title") << QString() << QStringLiteral("https://images.example/pie.jpg");
        QTest::newRow("empty image address") << QStringLiteral("Apple Pie") << QString();
        // Uses empty strings where the rows above use null ones; both must clear the tile.
        QTest::newRow("both empty") << QStringLiteral("") << QStringLiteral("");
    }

    void tileWithoutTitleOrImageIsCleared()
    {
        QFETCH(QString, title);
        QFETCH(QString, imageUrl);
        const QString document = TileUpdater::CreateTileUpdaterForApplication().DocumentPath();
        PlatformService service;
        // A valid tile comes first, since otherwise the missing document at the end would prove
        // nothing.
        service.UpdateAppTile(QStringLiteral("Apple Pie"), QStringLiteral("https://images.example/pie.jpg"));
        QVERIFY(QFile::exists(document));

        service.UpdateAppTile(title, imageUrl);
        QVERIFY(!QFile::exists(document));
    }

    void tileDocumentCarriesAnyTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("imageUrl");
        QTest::addColumn<QString>("shownTitle");

        const QString image = QStringLiteral("https://images.example/r/1.jpg");
        QTest::newRow("plain") << QStringLiteral("Apple Pie") << image << QStringLiteral("Apple Pie");
        QTest::newRow("ampersand") << QStringLiteral("Mac & Cheese") << image << QStringLiteral("Mac & Cheese");
        QTest::newRow("markup") << QStringLiteral("<b>Bold</b> & <i>") << image << QStringLiteral("<b>Bold</b> & <i>");
        QTest::newRow("quotes") << QStringLiteral("Mom's \"best\" stew") << image
                                << QStringLiteral("Mom's \"best\" stew");
        // An XML parser turns a raw CR LF into LF, and raw breaks or tabs in an attribute into
        // spaces. For the title to come back unchanged, the document has to write them as
        // character references.
        QTest::newRow("line breaks") << QStringLiteral("Soup\r\nof\tthe day") << image
                                     << QStringLiteral("Soup\r\nof\tthe day");
        // This character takes two UTF-16 units, a surrogate pair, and must not be mistaken for
        // the lone surrogate of the next row.
        QTest::newRow("beyond the basic plane")
            << QStringLiteral("Taco \U0001F32E night") << image << QStringLiteral("Taco \U0001F32E night");
        // U+0001 and a lone surrogate are not allowed in XML 1.0, even escaped. Both are dropped
        // and the rest of the title stays: "Bad byte".
        QTest::newRow("characters XML cannot carry")
            << QStringLiteral("Bad\x01 byte") + QChar(0xD800) << image << QStringLiteral("Bad byte");
        // The ampersand and the apostrophe must be escaped in the attribute and come back as they
        // were.
        QTest::newRow("address with query")
            << QStringLiteral("Pie") << QStringLiteral("https://images.example/i?w=1&h=2'") << QStringLiteral("Pie");
    }

    void tileDocumentCarriesAnyTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, imageUrl);
        QFETCH(QString, shownTitle);

        PlatformService().UpdateAppTile(title, imageUrl);

        const QList<TileBinding> bindings =
            ReadTileBindings(TileUpdater::CreateTileUpdaterForApplication().DocumentPath());
        // Fails for an unreadable document and also keeps the index into the three templates below
        // in range.
        QCOMPARE(bindings.size(), 3);
        const QStringList templates{QStringLiteral("TileSquare150x150PeekImageAndText04"),
                                    QStringLiteral("TileWide310x150PeekImage03"),
                                    QStringLiteral("TileSquare310x310ImageAndText01")};
        // Each binding repeats the same title and image, and the title appears both as text and as
        // the image's alternative text.
        for (qsizetype i = 0; i < bindings.size(); ++i) {
            QCOMPARE(bindings.at(i).templateName, templates.at(i));
            QCOMPARE(bindings.at(i).imageSource, imageUrl);
            QCOMPARE(bindings.at(i).imageAlternative, shownTitle);
            QCOMPARE(bindings.at(i).text, shownTitle);
        }
    }

    void clearAppTileRemovesTheDocument()
    {
        PlatformService service;
        service.UpdateAppTile(QStringLiteral("Apple Pie"), QStringLiteral("https://images.example/pie.jpg"));
        service.ClearAppTile();
        QVERIFY(!QFile::exists(TileUpdater::CreateTileUpdaterForApplication().DocumentPath()));
    }

    void networkChangesReachLiveInstancesOnly()
    {
        NetworkStatus &status = NetworkStatus::Instance();
        const char *signal = SIGNAL(InternetAvailabilityChanged(bool));
        // The instance is shared by the whole process and may have other receivers, so the counts
        // are compared with this starting value.
        const int before = Receivers::Of(status, signal);
        {
            std::vector<std::unique_ptr<PlatformService>> services;
            for (int i = 0; i < 100; ++i)
                services.push_back(std::make_unique<PlatformService>());
            // Each service adds exactly one connection; a second one per instance would give
            // before + 200.
            QCOMPARE(Receivers::Of(status, signal), before + 100);
        }
        // The services are gone here. A connection left over would show in the count and could
        // call into a destroyed object.
        QCOMPARE(Receivers::Of(status, signal), before);

        PlatformService service;
        QCOMPARE(service.IsInternetAvailable(), status.IsInternetAvailable());
        // The signal is sent by hand, so the status itself does not change. The service must take
        // over the value the signal carries, and the second signal brings it back in line.
        Q_EMIT status.InternetAvailabilityChanged(!status.IsInternetAvailable());
        QCOMPARE(service.IsInternetAvailable(), !status.IsInternetAvailable());
        Q_EMIT status.InternetAvailabilityChanged(status.IsInternetAvailable());
        QCOMPARE(service.IsInternetAvailable(), status.IsInternetAvailable());
    }

private:
    std::unique_ptr<Orzola::Testing::TemporaryHome> m_home;
};

// A main with a GUI application is needed because one of the tests shows a window.
QTEST_MAIN(PlatformServiceTest)
#include "PlatformServiceTest.moc"
