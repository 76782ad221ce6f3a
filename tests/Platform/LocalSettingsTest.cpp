/*
 * Checks a settings store kept as a JSON file: typed values, nested containers, several instances
 * and processes on one file, and files or disks that fail. Tests usually write through one
 * LocalSettings and read through another on the same path, as an independent user of the file
 * would. Whether a write took place is told by the file's inode. The program has two roles: main
 * normally runs the tests, but with the writer flag it becomes one of the processes that the
 * concurrency test starts from this same executable.
 */
#include "Platform/LocalSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <sys/stat.h>

#include "support/SmallDisk.h"

using Orzola::Platform::LocalSettings;
using Orzola::Platform::SettingValue;

// Lets QTest carry the variant as a data column.
Q_DECLARE_METATYPE(Orzola::Platform::SettingValue)

namespace {

constexpr int writerProcessCount = 4;
// With 4 writers, 100 keys each and two places per key, the concurrency test checks 800 values.
constexpr int keysPerWriter = 100;
const QString writerMode = QStringLiteral("--writer");
const QString sharedContainer = QStringLiteral("Shared");

// Run as a separate process by the concurrency test: writes its own keys, at the root and in
// a container that all writers share.
int RunWriter(const QString &filePath, const QString &prefix)
{
    LocalSettings settings(filePath);
    LocalSettings shared = settings.Container(sharedContainer);
    for (int i = 0; i < keysPerWriter; ++i) {
        // The root gets the number as qint32 and the container gets it as text, so a value that
        // landed in the wrong place would not read back under the expected type.
        settings.SetValue(prefix + QString::number(i), qint32(i));
        shared.SetValue(prefix + QString::number(i), QString::number(i));
    }
    return 0;
}

// True when the key reads as a value of exactly one type: the type of expected.
template <typename... Types>
bool ReadsOnlyAsOwnType(const LocalSettings &settings, const QString &key, const std::variant<Types...> &expected)
{
    // The fold goes through every type of the variant. For a stored double 13.0, Get<double> must
    // give a value while Get<qint32> and the others must give none.
    return ((settings.Get<Types>(key).has_value() == std::holds_alternative<Types>(expected)) && ...);
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A write replaces the file by a new one, so the file's identity tells whether a write happened.
ino_t FileIdentity(const QString &path)
{
    struct stat status = {};
    // Gives 0 when the file cannot be examined, for example because it does not exist.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class LocalSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Replacing the pointer deletes the previous test's folder, so each test and each data row
        // starts without a settings file.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("settings.json"));
    }

    void valueKeepsItsTypeAcrossInstances_data()
    {
        QTest::addColumn<SettingValue>("value");
        QTest::newRow("bool true") << SettingValue(true);
        QTest::newRow("bool false") << SettingValue(false);
        QTest::newRow("int32") << SettingValue(qint32(-42));
        QTest::newRow("int32 extreme") << SettingValue(std::numeric_limits<qint32>::min());
        QTest::newRow("uint16") << SettingValue(quint16(65535));
        // JSON has a single number type, so 13.0 may come out as 13; the stored type must keep it
        // a double.
        QTest::newRow("whole double") << SettingValue(13.0);
        QTest::newRow("fractional double") << SettingValue(0.1);
        QTest::newRow("text") << SettingValue(QStringLiteral("Imperial"));
        QTest::newRow("empty text") << SettingValue(QString());
        QTest::newRow("non-ASCII text") << SettingValue(QStringLiteral("Crème brûlée \"au four\""));
        // -5 * 3600 seconds is an offset of -05:00, and the 250 milliseconds must survive as well.
        QTest::newRow("date-time with offset")
            << SettingValue(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15, 250), Qt::OffsetFromUTC, -5 * 3600));
        QTest::newRow("date-time in UTC") << SettingValue(QDateTime(QDate(1999, 12, 31), QTime(23, 59), Qt::UTC));
        QTest::newRow("guid") << SettingValue(
            QUuid::fromString(QStringLiteral("{3f2504e0-4f89-11d3-9a0c-0305e82c3301}")));
        // The nil guid is a value like the others and must not be taken for a missing one.
        QTest::newRow("nil guid") << SettingValue(QUuid());
    }

    void valueKeepsItsTypeAcrossInstances()
    {
        QFETCH(SettingValue, value);
        const QString key = QStringLiteral("key");
        LocalSettings(m_path).SetValue(key, value);

        const LocalSettings settings(m_path);
        const std::optional<SettingValue> read = settings.GetValue(key);
        // Comparing the optional covers a missing value too, since an empty optional never equals
        // a value.
        QVERIFY(read == value);
        QVERIFY(ReadsOnlyAsOwnType(settings, key, value));
        // QDateTime compares equal for the same instant, so 14:30:15 at -05:00 equals 19:30:15 in
        // UTC; the offset needs its own check.
        if (const auto *dateTime = std::get_if<QDateTime>(&value))
            QCOMPARE(std::get<QDateTime>(*read).offsetFromUtc(), dateTime->offsetFromUtc());
    }

    // The same rows serve both tests, so a value type added there is checked here too.
    void equalValueIsNotWrittenAgain_data() { valueKeepsItsTypeAcrossInstances_data(); }

    void equalValueIsNotWrittenAgain()
    {
        QFETCH(SettingValue, value);
        const QString key = QStringLiteral("key");
        LocalSettings(m_path).SetValue(key, value);
        const ino_t written = FileIdentity(m_path);
        const QByteArray bytes = ReadFile(m_path);

        LocalSettings settings(m_path);
        settings.SetValue(key, value);
        // Both the single and the grouped setter have to notice that nothing changes.
        settings.SetValues({{key, value}});
        QCOMPARE(FileIdentity(m_path), written);
        QCOMPARE(ReadFile(m_path), bytes);

        // The same number under another type is another value.
        const SettingValue other =
            std::holds_alternative<double>(value) ? SettingValue(qint32(13)) : SettingValue(13.0);
        // For the two double rows the other value is qint32 13, for the rest it is the double
        // 13.0; either way a write must follow.
        settings.SetValue(key, other);
        QVERIFY(FileIdentity(m_path) != written);
        QVERIFY(LocalSettings(m_path).GetValue(key) == other);
    }

    void valuesWrittenTogetherAreStoredTogether()
    {
        LocalSettings writer(m_path);
        LocalSettings other(m_path);
        // This write happens after writer was opened, so writer's later write must merge with the
        // file's content instead of replacing it with an older view; the check of "other" below
        // depends on it.
        other.SetValue(QStringLiteral("other"), true);
        LocalSettings version = writer.Container(QStringLiteral("AppVersion"));
        version.SetValues({{QStringLiteral("Major"), quint16(1)},
                           {QStringLiteral("Minor"), quint16(2)},
                           {QStringLiteral("Build"), quint16(3)}});

        const LocalSettings reader(m_path);
        const LocalSettings readVersion = reader.Container(QStringLiteral("AppVersion"));
        QCOMPARE(readVersion.Get<quint16>(QStringLiteral("Major")), quint16(1));
        QCOMPARE(readVersion.Get<quint16>(QStringLiteral("Minor")), quint16(2));
        QCOMPARE(readVersion.Get<quint16>(QStringLiteral("Build")), quint16(3));
        QCOMPARE(reader.Get<bool>(QStringLiteral("other")), true);

        // One changed value is enough for the write; the equal ones stay as they are.
        version.SetValues({{QStringLiteral("Major"), quint16(1)}, {QStringLiteral("Minor"), quint16(5)}});
        QCOMPARE(readVersion.Get<quint16>(QStringLiteral("Major")), quint16(1));
        QCOMPARE(readVersion.Get<quint16>(QStringLiteral("Minor")), quint16(5));
        QCOMPARE(readVersion.Get<quint16>(QStringLiteral("Build")), quint16(3));

        const ino_t written = FileIdentity(m_path);
        // These pairs equal what is stored (Minor 5, Build 3), and an empty list has nothing to
        // store, so neither call may replace the file.
        version.SetValues({{QStringLiteral("Minor"), quint16(5)}, {QStringLiteral("Build"), quint16(3)}});
        version.SetValues({});
        QCOMPARE(FileIdentity(m_path), written);
    }

    void missingKeyReadsAsNoneAndWritesNothing()
    {
        const LocalSettings settings(m_path);
        QVERIFY(!settings.GetValue(QStringLiteral("absent")));
        QVERIFY(!settings.Get<bool>(QStringLiteral("absent")));
        QVERIFY(!settings.HasKey(QStringLiteral("absent")));
        QVERIFY(!QFile::exists(m_path));
    }

    void subContainerIsCreatedWhenOpened()
    {
        LocalSettings settings(m_path);
        // Opening the container is enough to store it, even before it holds a value.
        LocalSettings location = settings.Container(QStringLiteral("Location"));

        const LocalSettings other(m_path);
        QVERIFY(other.HasKey(QStringLiteral("Location")));
        // A container's name counts as a key but yields no value.
        QVERIFY(!other.GetValue(QStringLiteral("Location")));
        QVERIFY(!location.HasKey(QStringLiteral("Latitude")));

        location.SetValue(QStringLiteral("Latitude"), 52.52);
        // Root, Location and Nested are separate key spaces: the same name is a double in one, a
        // bool in the next and absent at the root.
        location.Container(QStringLiteral("Nested")).SetValue(QStringLiteral("Latitude"), true);
        QVERIFY(!other.HasKey(QStringLiteral("Latitude")));
        QCOMPARE(other.Container(QStringLiteral("Location")).Get<double>(QStringLiteral("Latitude")), 52.52);
        QCOMPARE(other.Container(QStringLiteral("Location"))
                     .Container(QStringLiteral("Nested"))
                     .Get<bool>(QStringLiteral("Latitude")),
                 true);
    }

    void containerReplacesValueUnderItsName()
    {
        LocalSettings settings(m_path);
        settings.SetValue(QStringLiteral("AppVersion"), QStringLiteral("1.0"));
        // The text "1.0" is dropped in favour of the container, which is announced by a warning.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("AppVersion.*container")));
        settings.Container(QStringLiteral("AppVersion")).SetValue(QStringLiteral("Major"), quint16(1));
        QCOMPARE(LocalSettings(m_path).Container(QStringLiteral("AppVersion")).Get<quint16>(QStringLiteral("Major")),
                 quint16(1));
    }

    void removeDeletesOnlyThatKey()
    {
        LocalSettings settings(m_path);
        settings.SetValue(QStringLiteral("a"), 1);
        settings.SetValue(QStringLiteral("b"), 2);
        settings.Remove(QStringLiteral("a"));
        const ino_t written = FileIdentity(m_path);
        // Removing a key that is not there changes nothing, so the file must not be replaced.
        settings.Remove(QStringLiteral("never stored"));
        QCOMPARE(FileIdentity(m_path), written);

        const LocalSettings other(m_path);
        QVERIFY(!other.HasKey(QStringLiteral("a")));
        QCOMPARE(other.Get<qint32>(QStringLiteral("b")), 2);
    }

    void readsSeeWritesOfAnotherWriter()
    {
        // The reader is opened before the file exists and stays open; each read has to pick up the
        // file's current state.
        const LocalSettings reader(m_path);
        LocalSettings writer(m_path);
        QVERIFY(!reader.GetValue(QStringLiteral("k")));

        writer.SetValue(QStringLiteral("k"), 1);
        QCOMPARE(reader.Get<qint32>(QStringLiteral("k")), 1);
        writer.SetValue(QStringLiteral("k"), 2);
        QCOMPARE(reader.Get<qint32>(QStringLiteral("k")), 2);
        writer.Remove(QStringLiteral("k"));
        QVERIFY(!reader.HasKey(QStringLiteral("k")));

        // With the file gone, the next write has to create it again and the reader has to notice
        // the new one.
        QFile::remove(m_path);
        writer.SetValue(QStringLiteral("k"), 3);
        QCOMPARE(reader.Get<qint32>(QStringLiteral("k")), 3);
    }

    void corruptFileReadsEmptyAndIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("truncated") << QByteArray(R"({"a": {"bool": tr)");
        QTest::newRow("not an object") << QByteArray("[1, 2]");
        // The length is given because the first byte is zero and would otherwise end the string at
        // once.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x01", 4);
        // Deeper than any settings document: its reading and logging must not exhaust the stack.
        QTest::newRow("nested 10,000 deep") << "{\"a\": " + QByteArray(10000, '[') + QByteArray(10000, ']') + '}';
        // A valid document, but far larger than settings: reading it again and again cost seconds.
        QTest::newRow("valid, 20 MB") << "{\"a\": {\"bool\": true}, \"pad\": {\"text\": \"" +
                                             QByteArray(20 * 1024 * 1024, 'x') + "\"}}";
    }

    void corruptFileReadsEmptyAndIsKeptAside()
    {
        QFETCH(QByteArray, content);
        WriteFile(m_path, content);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is corrupt")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kept as")));
        // Each announcement covers one message, so the two lookups and the write together may
        // report the corruption just once.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

        LocalSettings settings(m_path);
        QVERIFY(!settings.GetValue(QStringLiteral("a")));
        QVERIFY(!settings.HasKey(QStringLiteral("a")));
        settings.SetValue(QStringLiteral("b"), true);

        // The damaged content must survive byte for byte beside the fresh file.
        QCOMPARE(ReadFile(m_path + QStringLiteral(".corrupt")), content);
        QCOMPARE(LocalSettings(m_path).Get<bool>(QStringLiteral("b")), true);
    }

    void unreadableEntryReadsAsNoneAndIsKept()
    {
        WriteFile(m_path,
                  R"({"broken": {"double": "x"}, "unknown": {"complex": [1]}, "plain": 5, "good": {"bool": true}})");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("broken.*unreadable")));
        // The test never looks up "unknown" or "plain", yet must see their warnings: unreadable
        // entries are reported without being asked for.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unknown.*unreadable")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("plain.*unreadable")));

        LocalSettings settings(m_path);
        QVERIFY(!settings.GetValue(QStringLiteral("broken")));
        QVERIFY(settings.HasKey(QStringLiteral("broken")));
        QCOMPARE(settings.Get<bool>(QStringLiteral("good")), true);
        // This write stores the document again, and the entries that could not be read must come
        // through with it.
        settings.SetValue(QStringLiteral("new"), 1);

        const QJsonObject stored = QJsonDocument::fromJson(ReadFile(m_path)).object();
        QCOMPARE(stored.value(QStringLiteral("broken")),
                 QJsonObject({{QStringLiteral("double"), QStringLiteral("x")}}));
        QVERIFY(stored.value(QStringLiteral("unknown")).isObject());
        QCOMPARE(stored.value(QStringLiteral("plain")), 5);
        QVERIFY(stored.contains(QStringLiteral("new")));
    }

    void folderIsCreatedOnFirstWrite()
    {
        const QString path = m_dir->filePath(QStringLiteral("missing/folder/settings.json"));
        LocalSettings(path).SetValue(QStringLiteral("k"), true);
        QCOMPARE(LocalSettings(path).Get<bool>(QStringLiteral("k")), true);
    }

    void unwritableLocationKeepsValuesInMemory()
    {
        const QString blocker = m_dir->filePath(QStringLiteral("blocker"));
        WriteFile(blocker, "a file where the folder should be");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is not usable")));
        // One warning has to cover all the writes below.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

        // The path runs through a plain file, so the folder can never be created.
        LocalSettings settings(blocker + QStringLiteral("/settings.json"));
        settings.SetValue(QStringLiteral("a"), 1);
        settings.Container(QStringLiteral("Location")).SetValue(QStringLiteral("Latitude"), 1.5);
        QCOMPARE(settings.Get<qint32>(QStringLiteral("a")), 1);
        // Opening the container again reaches the same values, so they belong to the settings and
        // not to the single container object.
        QCOMPARE(settings.Container(QStringLiteral("Location")).Get<double>(QStringLiteral("Latitude")), 1.5);
    }

    // Room for the lock only: the new file cannot be written, the old one stays whole.
    void fullDiskKeepsTheFileAndTheChangeInMemory()
    {
        Orzola::Testing::SmallDisk disk(m_dir->filePath(QStringLiteral("small")));
        if (!disk.IsMounted())
            QSKIP("A small file system cannot be mounted here (it takes root); the full disk is not tried.");
        const QString path = m_dir->filePath(QStringLiteral("small/settings.json"));
        LocalSettings(path).SetValue(QStringLiteral("a"), 1);
        const QByteArray before = ReadFile(path);
        QVERIFY(!before.isEmpty());
        QVERIFY(disk.Fill(1));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("settings.json cannot be written")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is not usable: it cannot be written")));

        LocalSettings settings(path);
        settings.SetValue(QStringLiteral("b"), QStringLiteral("a value to store"));

        // The file stays as it was, while reads give both the stored value and the one that could
        // not be written.
        QCOMPARE(ReadFile(path), before);
        QCOMPARE(settings.Get<qint32>(QStringLiteral("a")), 1);
        QCOMPARE(settings.Get<QString>(QStringLiteral("b")), QStringLiteral("a value to store"));
    }

    void processesWritingDifferentKeysAtOnceLoseNothing()
    {
        std::vector<std::unique_ptr<QProcess>> writers;
        for (int i = 0; i < writerProcessCount; ++i) {
            auto &writer = writers.emplace_back(std::make_unique<QProcess>());
            writer->setProcessChannelMode(QProcess::ForwardedChannels);
            // Starts this same executable with three arguments, which main recognises and passes
            // to RunWriter. Every writer is started before any is waited for, so that their writes
            // can overlap.
            writer->start(QCoreApplication::applicationFilePath(),
                          {writerMode, m_path, QStringLiteral("writer%1-").arg(i)});
        }
        for (const auto &writer : writers) {
            QVERIFY(writer->waitForFinished(120000));
            QCOMPARE(writer->exitStatus(), QProcess::NormalExit);
            QCOMPARE(writer->exitCode(), 0);
        }

        const LocalSettings settings(m_path);
        const LocalSettings shared = settings.Container(sharedContainer);
        QStringList lost;
        for (int writer = 0; writer < writerProcessCount; ++writer) {
            for (int i = 0; i < keysPerWriter; ++i) {
                const QString key = QStringLiteral("writer%1-%2").arg(writer).arg(i);
                // An empty optional differs from every number, so missing and wrong values both
                // count as lost.
                if (settings.Get<qint32>(key) != i)
                    lost.append(key);
                if (shared.Get<QString>(key) != QString::number(i))
                    lost.append(sharedContainer + QLatin1Char('/') + key);
            }
        }
        QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("lost: ") + lost.join(QLatin1Char(' '))));
        // Once all writers have ended, no lock file may be left beside the settings.
        QVERIFY(!QFile::exists(m_path + QStringLiteral(".lock")));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // The four arguments are the program, the writer flag, the settings path and the key prefix.
    // This must come before qExec, which would take them for its own options.
    if (arguments.size() == 4 && arguments.at(1) == writerMode)
        return RunWriter(arguments.at(2), arguments.at(3));
    LocalSettingsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LocalSettingsTest.moc"
