#pragma once

#include <DeploymentSettingsValues.h>

#include <QString>

namespace Orzola::Platform {

/// Deployment settings: built in at configure time, overridable at run time by ORZOLA_<NAME>.
class DeploymentSettings
{
public:
    static QString Value(DeploymentKey key);
};

} // namespace Orzola::Platform
