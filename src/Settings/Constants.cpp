/*
 * Supplies the constants that come from deployment settings. They are functions rather than inline
 * values because each call looks its setting up anew.
 */
#include "Settings/Constants.h"

#include "Platform/DeploymentSettings.h"

#include <QStringList>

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

namespace {

// Picks one address by its position in the comma-separated setting: from "a.png, b.png", index 1
// gives "b.png" without the blank. A position past the end gives an empty string.
QString ShareMailImage(qsizetype index)
{
    const QStringList images = DeploymentSettings::Value(DeploymentKey::SHARE_MAIL_IMAGES).split(QLatin1Char(','));
    return index < images.size() ? images.at(index).trimmed() : QString();
}

} // namespace

QString SHARE_MAIL_HEADER_IMAGE()
{
    return ShareMailImage(0);
}

QString SHARE_MAIL_LOGO_IMAGE()
{
    return ShareMailImage(1);
}

QString SHARE_MAIL_NOTICE()
{
    return DeploymentSettings::Value(DeploymentKey::SHARE_MAIL_NOTICE);
}

QString SHARE_MAIL_ADDRESS()
{
    return DeploymentSettings::Value(DeploymentKey::SHARE_MAIL_ADDRESS);
}

} // namespace Orzola::Constants
