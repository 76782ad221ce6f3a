/*
 * Finds the icon font's TrueType file in the data folders, hands it to Qt once per process and
 * checks that it brings the family the icons ask for.
 */
#include "Views/Helpers/IconFont.h"

#include "Views/ViewsLogging.h"

#include <QFontDatabase>
#include <QStandardPaths>

namespace Orzola::Views::Helpers::IconFont {

namespace {

// Where Debian's icon font package puts it, under a data folder.
const QString trueTypeFile = QStringLiteral("fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");

bool Register()
{
    const QString path = QStandardPaths::locate(QStandardPaths::GenericDataLocation, trueTypeFile);
    if (path.isEmpty())
        return false;
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(Family())) {
        qCWarning(lcImages) << "The icon font" << path << "does not hold the family" << Family();
        return false;
    }
    return true;
}

} // namespace

QString Family()
{
    return QStringLiteral("Material Icons");
}

bool UseTrueTypeFile()
{
    // The first call's result is kept, a failure too: a font installed later is not noticed until
    // a restart.
    static const bool registered = Register();
    return registered;
}

} // namespace Orzola::Views::Helpers::IconFont
