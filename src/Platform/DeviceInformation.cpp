#include "Platform/DeviceInformation.h"

#include <QFile>
#include <QSysInfo>

namespace Orzola::Platform {

namespace {

// Firmware tables hold short lines; anything beyond this is not a product name.
constexpr qint64 maximumFactLength = 256;

// What QSysInfo answers when the distribution does not say.
const QString unknownSysInfo = QStringLiteral("unknown");

// One line without control characters, so that a fact cannot break the header it goes into.
QString SingleLine(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (const QChar character : text)
        line.append(character.category() == QChar::Other_Control ? QChar(u' ') : character);
    return line.simplified();
}

QString ReadFact(const QString &filePath)
{
    // Devices without firmware tables, such as most ARM boards, and containers have none.
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return SingleLine(QString::fromUtf8(file.read(maximumFactLength)));
}

QString ReleaseOrKernelVersion()
{
    const QString release = SingleLine(QSysInfo::productVersion());
    if (!release.isEmpty() && release != unknownSysInfo)
        return release;
    return SingleLine(QSysInfo::kernelVersion());
}

} // namespace

DeviceInformation::DeviceInformation(const QString &dmiFolder)
    : m_operatingSystem(SingleLine(QSysInfo::prettyProductName()))
    , m_operatingSystemVersion(ReleaseOrKernelVersion())
    , m_systemProductName(ReadFact(dmiFolder + QStringLiteral("/product_name")))
    , m_systemHardwareVersion(ReadFact(dmiFolder + QStringLiteral("/product_version")))
{
    if (m_operatingSystem == unknownSysInfo)
        m_operatingSystem.clear();
}

bool DeviceInformation::IsMobile()
{
    return qEnvironmentVariable("ORZOLA_DEVICE_FAMILY") == QStringLiteral("Mobile");
}

} // namespace Orzola::Platform
