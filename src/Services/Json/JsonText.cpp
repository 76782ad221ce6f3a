#include "Services/Json/JsonText.h"

namespace Orzola {

QString JsonText::Compact(const Json &token)
{
    return QString::fromStdString(token.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString JsonText::ForWarning(const Json &token)
{
    const QString compact = Compact(token);
    if (compact.size() > WarningLimit)
        return Capped(compact);
    return QString::fromStdString(token.dump(2, ' ', false, Json::error_handler_t::replace));
}

QString JsonText::Capped(const QString &json)
{
    if (json.size() <= WarningLimit)
        return json;
    return json.left(WarningLimit) + QStringLiteral("… (%1 characters in all)").arg(json.size());
}

} // namespace Orzola
