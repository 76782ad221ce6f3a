#pragma once

#include "Models/Decimal.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace Orzola {

/// Typed reading and writing of model members by name. A name matches exactly or, when
/// no member has it exactly, regardless of letter case (the service writes camelCase);
/// a missing member leaves its target as it is; a value of the wrong kind fails with
/// nlohmann's type_error.
class JsonMembers
{
public:
    using Json = nlohmann::ordered_json;

    static const Json *Find(const Json &object, std::string_view name);
    static void RequireObject(const Json &value);

    /// Null reads as a null text; a number or a Boolean as its JSON text.
    static void Read(const Json &object, std::string_view name, QString &target);
    /// An array of texts (null elements stay null texts); null reads as an empty list.
    static void Read(const Json &object, std::string_view name, QStringList &target);
    /// The same for a list that may be absent: null reads as no list.
    static void Read(const Json &object, std::string_view name, std::optional<QStringList> &target);
    /// An integer number or a text holding one.
    static void Read(const Json &object, std::string_view name, int &target);
    static void Read(const Json &object, std::string_view name, bool &target);
    static void Read(const Json &object, std::string_view name, float &target);
    /// A number or a number text.
    static void Read(const Json &object, std::string_view name, Decimal &target);
    /// Base64 text; null reads as a null byte array.
    static void Read(const Json &object, std::string_view name, QByteArray &target);

    /// An array of objects, each read by its from_json into a value from makeElement();
    /// null reads as an empty list.
    template <typename Element, typename Factory>
    static void Read(const Json &object, std::string_view name, QList<Element> &target, Factory makeElement)
    {
        if (const Json *member = Find(object, name))
            target = ToList<Element>(*member, makeElement);
    }

    /// As above for a list that may be absent: null reads as no list.
    template <typename Element>
    static void Read(const Json &object, std::string_view name, std::optional<QList<Element>> &target)
    {
        const Json *member = Find(object, name);
        if (!member)
            return;
        if (member->is_null())
            target.reset();
        else
            target = ToList<Element>(*member, [] { return Element(); });
    }

    static Json FromText(const QString &text);
    static Json FromTextList(const QStringList &texts);
    /// No list is written as null.
    static Json FromTextList(const std::optional<QStringList> &texts);
    static Json FromFloat(float value);
    static Json FromDecimal(const Decimal &value);
    static Json FromBytes(const QByteArray &bytes);

    template <typename Element>
    static Json FromList(const QList<Element> &elements)
    {
        Json array = Json::array();
        for (const Element &element : elements)
            array.push_back(element);
        return array;
    }

private:
    static void RequireArray(const Json &value);
    static QString ToText(const Json &value);

    template <typename Element, typename Factory>
    static QList<Element> ToList(const Json &value, Factory makeElement)
    {
        QList<Element> list;
        if (value.is_null())
            return list;
        RequireArray(value);
        for (const Json &item : value) {
            Element element = makeElement();
            from_json(item, element);
            list.append(std::move(element));
        }
        return list;
    }
};

} // namespace Orzola
