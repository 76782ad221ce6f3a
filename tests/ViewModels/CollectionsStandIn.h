/*
 * Answers the recipe service's collection requests from a list held in memory. The constructor
 * registers three routes on the server it is given, and their handlers share the public
 * Collections list, which a test fills beforehand and can change between requests. Un-saving a
 * recipe edits that same list, so the next list or page answer already shows the smaller counts.
 * The status and delay fields shape answers as they are made, while the request count and the
 * recorded page queries tell a test what was asked.
 */
#pragma once

#include "Models/Entities/User.h"
#include "standin/StandInServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <optional>

namespace Orzola::Testing {

/// The collection endpoints of the recipe service for one signed-in user, kept in memory: the
/// list with counts and preview pictures, the pages of one collection and un-saving a recipe.
class CollectionsStandIn
{
public:
    static inline const QString UserName = QStringLiteral("cook42");

    struct Entry
    {
        QString UrlName;
        QString Name;
        QStringList RecipeIds;
        /// The preview addresses the list sends (null entries allowed); by default one per
        /// recipe, at most five.
        std::optional<QStringList> Images;
    };

    QList<Entry> Collections;
    /// Recipe names by id; an id without one is named after itself.
    QHash<QString, QString> Names;
    /// Status of the list's and the pages' answers: anything but 200 fails them.
    int ListStatus = 200;
    int PageStatus = 200;
    /// How long a page takes to come.
    int PageDelayMs = 0;
    int ListRequests = 0;
    /// The query of every page asked for, with the collection: "baking offset=0 limit=15".
    QStringList Pages;

    // The handlers capture `this`, so the object must stay alive and at the same address for as
    // long as the server can call them; do not copy or move it after construction.
    explicit CollectionsStandIn(StandInServer &server)
    {
        const QByteArray base = "/mapi/v6/collections/" + UserName.toUtf8();
        server.Route("GET", base + "/images", [this](const RecordedRequest &) { return List(); });
        // The collection's name is the last part of the path, so the route matches by prefix and
        // Page cuts the name out.
        server.Route(
            "GET", base + "/collection/", [this](const RecordedRequest &request) { return Page(request); },
            StandInServer::PathMatch::Prefix);
        // Un-saving is routed under all-zofs alone, yet Unsave takes the recipe out of all
        // collections.
        server.Route(
            "DELETE", base + "/collection/all-zofs/recipes/",
            [this](const RecordedRequest &request) { return Unsave(request); }, StandInServer::PathMatch::Prefix);
    }

    /// All Zofs (every recipe), Weeknight Dinners and Baking.
    static QList<Entry> Sample()
    {
        // The recipes overlap: "lemon-tart" is in all-zofs and baking, so RecipeJson names both as
        // its holders. The last braces leave Images unset, which makes CollectionJson derive the
        // previews.
        return {
            {QStringLiteral("all-zofs"),
             QStringLiteral("All Zofs"),
             {QStringLiteral("banana-bread"), QStringLiteral("chickpea-curry"), QStringLiteral("lemon-tart")},
             {}},
            {QStringLiteral("weeknight"), QStringLiteral("Weeknight Dinners"), {QStringLiteral("chickpea-curry")}, {}},
            {QStringLiteral("baking"),
             QStringLiteral("Baking"),
             {QStringLiteral("banana-bread"), QStringLiteral("lemon-tart")},
             {}}};
    }

    /// A collection of `count` recipes named after it: "<urlName>-1", "<urlName>-2", ...
    static Entry Numbered(const QString &urlName, const QString &name, int count)
    {
        Entry entry{urlName, name, {}, {}};
        // Numbering starts at 1, and a count of 0 gives an empty collection.
        for (int i = 1; i <= count; ++i)
            entry.RecipeIds.append(QStringLiteral("%1-%2").arg(urlName).arg(i));
        return entry;
    }

    static User SignedInUser()
    {
        User user;
        user.Email = QStringLiteral("cook42@example.org");
        user.Username = UserName;
        user.AuthenticationProviderName = QStringLiteral("orzola");
        user.Token = QStringLiteral("tok-1");
        return user;
    }

    // The .invalid domain is reserved and never resolves, so these pictures cannot be fetched from
    // a real host.
    static QString ImageOf(const QString &recipeId) { return QStringLiteral("https://images.invalid/") + recipeId; }

private:
    QJsonObject CollectionJson(const Entry &entry) const
    {
        QJsonArray images;
        // A list that is set but empty sends no previews, unlike an unset one.
        if (entry.Images) {
            for (const QString &image : *entry.Images)
                images.append(image.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(image));
        } else {
            for (const QString &id : entry.RecipeIds.mid(0, 5))
                images.append(ImageOf(id));
        }
        // The count covers the whole collection although derived previews stop at five: 20 recipes
        // give totalCount 20 and 5 addresses.
        return {{QStringLiteral("name"), entry.Name},
                {QStringLiteral("urlName"), entry.UrlName},
                {QStringLiteral("totalCount"), int(entry.RecipeIds.size())},
                {QStringLiteral("type"),
                 entry.UrlName == QLatin1String("all-zofs") ? QStringLiteral("all") : QStringLiteral("custom")},
                {QStringLiteral("recipes"), images}};
    }

    QJsonObject RecipeJson(const QString &id) const
    {
        QJsonArray holding;
        // Membership is worked out anew for each answer, so it follows every change to
        // Collections.
        for (const Entry &entry : Collections) {
            if (entry.RecipeIds.contains(id))
                holding.append(entry.UrlName);
        }
        return {{QStringLiteral("id"), id},
                {QStringLiteral("name"), Names.value(id, id)},
                {QStringLiteral("images"), QJsonArray{QJsonObject{{QStringLiteral("resizableImageUrl"), ImageOf(id)}}}},
                {QStringLiteral("zofs"),
                 QJsonObject{{QStringLiteral("count"), 1}, {QStringLiteral("this-user"), QStringLiteral("some")}}},
                {QStringLiteral("collections"), holding}};
    }

    StandInResponse List()
    {
        // Counted before the status check, so failed requests count too.
        ++ListRequests;
        if (ListStatus != 200)
            return StandInResponse::Text(ListStatus);
        QJsonArray list;
        for (const Entry &entry : std::as_const(Collections))
            list.append(CollectionJson(entry));
        return StandInResponse::Json(QJsonDocument(list).toJson(QJsonDocument::Compact));
    }

    StandInResponse Page(const RecordedRequest &request)
    {
        const QString urlName = QString::fromUtf8(request.Path()).section(u'/', -1);
        const QUrlQuery query(QString::fromUtf8(request.RawQuery()));
        // A missing offset reads as 0, the start of the collection.
        const int offset = query.queryItemValue(QStringLiteral("offset")).toInt();
        const bool limited = query.hasQueryItem(QStringLiteral("limit"));
        const int limit = query.queryItemValue(QStringLiteral("limit")).toInt();
        // Recorded before any failure is decided, so refused and unknown collections show up as
        // well. Without a limit the entry is the bare name, even if an offset was sent.
        Pages.append(limited ? QStringLiteral("%1 offset=%2 limit=%3").arg(urlName).arg(offset).arg(limit) : urlName);
        if (PageStatus != 200)
            return StandInResponse::Text(PageStatus).WithDelay(PageDelayMs);
        const auto entry = std::find_if(Collections.cbegin(), Collections.cend(),
                                        [&urlName](const Entry &e) { return e.UrlName == urlName; });
        if (entry == Collections.cend())
            return StandInResponse::Text(404);
        QJsonArray items;
        // With 20 recipes, offset 15 and limit 15 give the last 5; an offset past the end gives no
        // items. The -1 means everything from the offset on.
        for (const QString &id : entry->RecipeIds.mid(offset, limited ? limit : -1))
            items.append(RecipeJson(id));
        const QJsonObject answer{{QStringLiteral("collection"), CollectionJson(*entry)},
                                 {QStringLiteral("collection-items"), items}};
        return StandInResponse::Json(QJsonDocument(answer).toJson(QJsonDocument::Compact)).WithDelay(PageDelayMs);
    }

    StandInResponse Unsave(const RecordedRequest &request)
    {
        const QString id = QString::fromUtf8(request.Path()).section(u'/', -1);
        // An id that no collection holds changes nothing and is still answered with success.
        for (Entry &entry : Collections)
            entry.RecipeIds.removeAll(id);
        return StandInResponse::Json(R"({"success": true})");
    }
};

} // namespace Orzola::Testing
