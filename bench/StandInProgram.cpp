/*
 * Runs a child program that reports its port through a temporary file, polls that file to build
 * the base address, and kills the child on destruction.
 */
#include "StandInProgram.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryFile>
#include <QThread>

namespace OrzolaBench {

StandInProgram::StandInProgram(QString executable)
    : m_executable(std::move(executable))
{
}

StandInProgram::~StandInProgram()
{
    m_process.kill();
    m_process.waitForFinished();
}

std::optional<QString> StandInProgram::Start()
{
    // Lives only until this method returns, which removes the file, so the port has to be read
    // before then.
    QTemporaryFile portFile;
    if (!portFile.open())
        return std::nullopt;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Its request log would drown the figures.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false;*.info=false"));
    m_process.setProcessEnvironment(environment);
    m_process.start(m_executable, {QStringLiteral("--port-file"), portFile.fileName()});
    if (!m_process.waitForStarted())
        return std::nullopt;
    QFile port(portFile.fileName());
    const QDeadlineTimer deadline(10000);
    while (port.size() == 0 && !deadline.hasExpired() && m_process.state() == QProcess::Running)
        QThread::msleep(10);
    // Still empty means no port came within the ten seconds; the child is left to the destructor.
    if (port.size() == 0 || !port.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QStringLiteral("http://127.0.0.1:%1/").arg(QString::fromLatin1(port.readAll().trimmed()));
}

} // namespace OrzolaBench
