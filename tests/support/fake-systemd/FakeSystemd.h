#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace Orzola::Testing {

/// Puts stand-ins for systemd-run and systemctl alone on PATH while it lives, so that tests
/// cross the real process boundary without ever reaching the user's own systemd. The stand-ins
/// record every call and keep the timers they start as files.
class FakeSystemd
{
public:
    enum class Manager { Answers, Offline, Hangs };

    /// Only the named stand-ins are put on PATH, so a test can leave one out.
    explicit FakeSystemd(const QStringList &programs = {QStringLiteral("systemctl"), QStringLiteral("systemd-run")});
    ~FakeSystemd();

    FakeSystemd(const FakeSystemd &) = delete;
    FakeSystemd &operator=(const FakeSystemd &) = delete;

    bool IsValid() const { return m_valid; }

    void SetManager(Manager manager);

    /// Every call so far, in order: the program name followed by its arguments.
    QList<QStringList> Calls() const;
    /// The calls of one program, without the program name.
    QList<QStringList> CallsOf(const QString &program) const;
    /// The timer units started and not stopped, such as "orzola-task-TileUpdateTask.timer".
    QStringList Units() const;

private:
    QTemporaryDir m_folder;
    QByteArray m_savedPath;
    bool m_valid = false;
};

} // namespace Orzola::Testing
