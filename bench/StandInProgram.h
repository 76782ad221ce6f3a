#pragma once

#include <QProcess>
#include <QString>

#include <optional>

namespace OrzolaBench {

/// The stand-in program with its sample catalogue, for the pictures and the recipes; it is
/// stopped with this object.
class StandInProgram
{
public:
    explicit StandInProgram(QString executable);
    ~StandInProgram();

    /// Starts it on a free loopback port; its base address ("http://127.0.0.1:<port>/").
    std::optional<QString> Start();

private:
    QString m_executable;
    QProcess m_process;
};

} // namespace OrzolaBench
