#pragma once

#include <QString>

namespace Orzola::Platform {

/// Facts about the device and its operating system, read once when made: each a single line
/// fit for a request header, or empty when the device does not report it.
class DeviceInformation
{
public:
    /// dmiFolder holds the firmware's product facts.
    explicit DeviceInformation(const QString &dmiFolder = QStringLiteral("/sys/class/dmi/id"));

    /// True when the device is to be treated as a phone: ORZOLA_DEVICE_FAMILY is "Mobile".
    static bool IsMobile();

    /// The distribution's name and release, such as "Debian GNU/Linux 12 (bookworm)".
    QString OperatingSystem() const { return m_operatingSystem; }
    /// The distribution's release, or the kernel's where the distribution names none.
    QString OperatingSystemVersion() const { return m_operatingSystemVersion; }
    QString SystemProductName() const { return m_systemProductName; }
    QString SystemHardwareVersion() const { return m_systemHardwareVersion; }

private:
    QString m_operatingSystem;
    QString m_operatingSystemVersion;
    QString m_systemProductName;
    QString m_systemHardwareVersion;
};

} // namespace Orzola::Platform
