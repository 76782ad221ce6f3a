#include "Platform/TimeZoneDatabase.h"

#include "Platform/PlatformLogging.h"

#include <QFile>
#include <QHash>

namespace Orzola::Platform {

namespace {

// Aliases are "L <target> <alias>" lines of the database's compiler input.
QHash<QString, QString> ReadLinks()
{
    const QString folder = qEnvironmentVariable("TZDIR", QStringLiteral("/usr/share/zoneinfo"));
    QFile file(folder + QStringLiteral("/tzdata.zi"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(lcTimeZoneDatabase) << "Time-zone database" << file.fileName()
                                      << "cannot be read; zone names are taken as they are";
        return {};
    }
    QHash<QString, QString> links;
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (fields.size() == 3 && fields.at(0) == "L")
            links.insert(QString::fromUtf8(fields.at(2)), QString::fromUtf8(fields.at(1)));
    }
    return links;
}

} // namespace

QString TimeZoneDatabase::CanonicalId(const QString &ianaId)
{
    static const QHash<QString, QString> links = ReadLinks();
    QString id = ianaId;
    // A link may name another link; a broken database must not loop for ever.
    for (qsizetype step = 0; step <= links.size(); ++step) {
        const auto target = links.constFind(id);
        if (target == links.cend())
            return id;
        id = *target;
    }
    qCWarning(lcTimeZoneDatabase) << "Time-zone links of" << ianaId << "form a cycle";
    return ianaId;
}

} // namespace Orzola::Platform
