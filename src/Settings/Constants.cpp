#include "Settings/Constants.h"

#include "Platform/DeploymentSettings.h"

namespace Orzola::Constants {

using Platform::DeploymentKey;
using Platform::DeploymentSettings;

QString FACEBOOK_APP_ID()
{
    return DeploymentSettings::Value(DeploymentKey::FACEBOOK_APP_ID);
}

QString SHARE_SHORT_URL()
{
    return DeploymentSettings::Value(DeploymentKey::SHARE_SHORT_URL);
}

} // namespace Orzola::Constants
