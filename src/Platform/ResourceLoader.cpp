/*
 * Reads the bundled JSON object into a hash on the first lookup and answers later lookups from it.
 * Loading is not repeated: if it fails, the table stays empty and every key counts as missing. A
 * missing key is logged once, then gives an empty text.
 */
#include "Platform/ResourceLoader.h"

#include "Platform/PlatformLogging.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <nlohmann/json.hpp>

namespace Orzola::Platform {

namespace {

const QString stringsPath = QStringLiteral(":/strings/en-US.json");

QHash<QString, QString> LoadStrings()
{
    QHash<QString, QString> strings;
    QFile file(stringsPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcResources) << "String resources" << stringsPath << "cannot be opened";
        return strings;
    }
    const QByteArray bytes = file.readAll();
    // With exceptions off, malformed JSON gives a discarded value, which is no object and so ends
    // in the warning below.
    const auto document = nlohmann::json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    if (!document.is_object()) {
        qCWarning(lcResources) << "String resources" << stringsPath << "are not a JSON object";
        return strings;
    }
    for (const auto &[key, text] : document.items()) {
        if (text.is_string())
            strings.insert(QString::fromStdString(key), QString::fromStdString(text.get<std::string>()));
        else
            qCWarning(lcResources) << "String resource" << QString::fromStdString(key) << "is not a text";
    }
    return strings;
}

} // namespace

QString ResourceLoader::GetString(const QString &key) const
{
    static const QHash<QString, QString> strings = LoadStrings();
    const auto found = strings.constFind(key);
    if (found != strings.cend())
        return *found;

    // The table does not change once built, so lookups need no lock; the mutex guards only the set
    // of keys already reported.
    static QMutex mutex;
    static QSet<QString> reportedKeys;
    const QMutexLocker locker(&mutex);
    if (!reportedKeys.contains(key)) {
        reportedKeys.insert(key);
        qCWarning(lcResources) << "No string resource" << key;
    }
    return QString();
}

} // namespace Orzola::Platform
