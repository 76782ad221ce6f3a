#include "support/fake-systemd/FakeSystemd.h"

#include <QDir>
#include <QFile>

namespace Orzola::Testing {

namespace {

const char *const logVariable = "ORZOLA_FAKE_SYSTEMD_LOG";
const char *const unitsVariable = "ORZOLA_FAKE_SYSTEMD_UNITS";
const char *const modeVariable = "ORZOLA_FAKE_SYSTEMD_MODE";

} // namespace

FakeSystemd::FakeSystemd(const QStringList &programs)
    : m_savedPath(qgetenv("PATH"))
{
    // Any failure returns before the environment is touched and leaves m_valid false.
    if (!m_folder.isValid())
        return;
    const QDir folder(m_folder.path());
    if (!folder.mkdir(QStringLiteral("bin")) || !folder.mkdir(QStringLiteral("units")))
        return;
    for (const QString &program : programs) {
        if (!QFile::link(QStringLiteral(ORZOLA_FAKE_SYSTEMD_DIR "/") + program,
                         folder.filePath(QStringLiteral("bin/") + program)))
            return;
    }
    // PATH is replaced, not extended, so a program left out of the list is not found instead of
    // resolving to the installed one.
    qputenv("PATH", QFile::encodeName(folder.filePath(QStringLiteral("bin"))));
    qputenv(logVariable, QFile::encodeName(folder.filePath(QStringLiteral("calls.log"))));
    qputenv(unitsVariable, QFile::encodeName(folder.filePath(QStringLiteral("units"))));
    qunsetenv(modeVariable);
    m_valid = true;
}

FakeSystemd::~FakeSystemd()
{
    qputenv("PATH", m_savedPath);
    qunsetenv(logVariable);
    qunsetenv(unitsVariable);
    qunsetenv(modeVariable);
}

void FakeSystemd::SetManager(Manager manager)
{
    switch (manager) {
    case Manager::Answers:
        qunsetenv(modeVariable);
        break;
    case Manager::Offline:
        qputenv(modeVariable, "offline");
        break;
    case Manager::Hangs:
        qputenv(modeVariable, "hangs");
        break;
    }
}

QList<QStringList> FakeSystemd::Calls() const
{
    QFile log(QDir(m_folder.path()).filePath(QStringLiteral("calls.log")));
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QList<QStringList> calls;
    QStringList call;
    // The log holds one word per line and an empty line closes a call: "systemctl", "stop", ""
    // yields one call of two words.
    while (!log.atEnd()) {
        const QString line = QString::fromUtf8(log.readLine()).chopped(1);
        if (!line.isEmpty()) {
            call.append(line);
            continue;
        }
        calls.append(call);
        call.clear();
    }
    return calls;
}

QList<QStringList> FakeSystemd::CallsOf(const QString &program) const
{
    QList<QStringList> calls;
    for (const QStringList &call : Calls()) {
        // value(0) yields an empty string for an empty call, where at(0) would be out of range.
        if (call.value(0) == program)
            calls.append(call.mid(1));
    }
    return calls;
}

QStringList FakeSystemd::Units() const
{
    return QDir(QDir(m_folder.path()).filePath(QStringLiteral("units"))).entryList(QDir::Files, QDir::Name);
}

} // namespace Orzola::Testing
