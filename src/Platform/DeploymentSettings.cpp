/*
 * Looks a setting up by its key's position in the table, the environment before the built-in
 * value.
 */
#include "Platform/DeploymentSettings.h"

#include <QByteArray>
#include <QtGlobal>

namespace Orzola::Platform {

QString DeploymentSettings::Value(DeploymentKey key)
{
    const auto &entry = deploymentEntries.at(static_cast<std::size_t>(key));
    // A variable set to nothing still overrides.
    if (qEnvironmentVariableIsSet(entry.environmentName))
        return qEnvironmentVariable(entry.environmentName);
    return QString::fromUtf8(entry.builtInValue);
}

} // namespace Orzola::Platform
