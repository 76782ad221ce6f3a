/*
 * Answers a recipe application's HTTP requests from a sample catalogue, with accounts and
 * collections held in memory. The constructor binds each address to a handler; a handler reads the
 * query, form body or path segments, looks up the account by its token header where it needs one,
 * and builds a JSON, HTML or SVG answer. Sign-in, taste and collection requests change shared
 * state that later requests read. Recipes in search, feed, collection and single-recipe answers go
 * through RecipeFor, so they agree on which of the caller's collections hold them.
 */
#include "SampleService.h"

#include "FormFields.h"
#include "PlateImage.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace Orzola::StandIn {

namespace {

// Ends in a slash because endpoint names are appended directly, as in "/mapi/v6/" + "suggest".
constexpr char apiPath[] = "/mapi/v6/";
// One prefix serves GET, POST and DELETE; the handlers tell the addresses below it apart by the
// number and the fixed words of their segments.
constexpr char collectionsPath[] = "/mapi/v6/collections/";
// Where SampleCatalogue::ImageUrl points.
constexpr char imagesPath[] = "/images/";
// Where SampleAccounts::PictureUrl points.
constexpr char avatarsPath[] = "/avatars/";
// What follows this prefix is taken as a single recipe identifier.
constexpr char sourcesPath[] = "/sources/";
// Where the deep-link service's install ping goes, below its base address.
constexpr char installPath[] = "/v1/install";
// Caps recipe names and ingredient names separately, so one answer may hold up to ten entries.
constexpr int suggestionCount = 5;
// The recipe members that allowed attributes of a search compare with.
const QStringList attributeKinds{QStringLiteral("course"), QStringLiteral("cuisine"), QStringLiteral("technique")};
// The tastes a search may bound; the service names savoury "meaty" and spicy "piquant".
const QStringList tastes{QStringLiteral("salty"),  QStringLiteral("meaty"), QStringLiteral("sour"),
                         QStringLiteral("bitter"), QStringLiteral("sweet"), QStringLiteral("piquant")};
// A bound read from a decimal text such as 0.03 still holds an amount computed as 30 × 0.001.
constexpr double boundSlack = 1e-9;

// The text goes out with a line feed added, so callers pass it without one.
Testing::StandInResponse Refusal(int status, const QByteArray &text)
{
    return Testing::StandInResponse::Text(status, text + '\n');
}

// Only the text is lowered here, so the term must already be in lower case. This is a substring
// test: "oma" is found in "Tomato".
bool Contains(const SampleCatalogue::Json &text, const QString &term)
{
    return SampleCatalogue::Text(text).toLower().contains(term);
}

// Compares whole identifiers, case included, unlike the substring tests around it.
bool Lists(const SampleCatalogue::Json &recipe, const char *member, const QString &id)
{
    // A recipe without the member gets an empty array, so it lists nothing and fails whatever
    // requires an entry.
    const SampleCatalogue::Json list = recipe.value(member, SampleCatalogue::Json::array());
    return std::any_of(list.begin(), list.end(),
                       [&](const SampleCatalogue::Json &entry) { return SampleCatalogue::Text(entry) == id; });
}

// One ingredient line may name several foods, and a hit in a single one is enough. The term must
// be in lower case, as for Contains.
bool HasIngredient(const SampleCatalogue::Json &recipe, const QString &term)
{
    const SampleCatalogue::Json lines = recipe.value("ingredients", SampleCatalogue::Json::array());
    return std::any_of(lines.begin(), lines.end(), [&](const SampleCatalogue::Json &line) {
        const QStringList foods = SampleCatalogue::LineFoods(line);
        return std::any_of(foods.cbegin(), foods.cend(),
                           [&term](const QString &food) { return food.toLower().contains(term); });
    });
}

// The application sends source titles HTML-encoded ("Smoke &amp; Salt").
QString HtmlDecoded(QString text)
{
    // References outside this set, such as "&nbsp;", do not match and stay in the text as written.
    static const QRegularExpression reference(QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|amp|lt|gt|quot|apos);"));
    QString decoded;
    qsizetype from = 0;
    for (const QRegularExpressionMatch &match : reference.globalMatch(text)) {
        // Copies the plain text between the previous reference and this one. Decoded characters
        // are not scanned again, so "&amp;lt;" becomes "&lt;" and not "<".
        decoded += text.mid(from, match.capturedStart() - from);
        const QString name = match.captured(1);
        if (name.startsWith(u'#')) {
            bool ok = false;
            // "#x26" is read from its third character in base 16 and "#38" from its second in base
            // 10; both give 38, the ampersand.
            const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
            const char32_t code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            // Zero, a number above the last Unicode code point or one too large to parse leaves
            // the reference as it was written.
            decoded += ok && code > 0 && code <= 0x10FFFF ? QString::fromUcs4(&code, 1) : match.captured(0);
        } else {
            static const QHash<QString, QString> named{{QStringLiteral("amp"), QStringLiteral("&")},
                                                       {QStringLiteral("lt"), QStringLiteral("<")},
                                                       {QStringLiteral("gt"), QStringLiteral(">")},
                                                       {QStringLiteral("quot"), QStringLiteral("\"")},
                                                       {QStringLiteral("apos"), QStringLiteral("'")}};
            // The pattern admits only names that are keys of this table, so the lookup finds its
            // entry. A name added to one must be added to the other.
            decoded += named.value(name);
        }
        from = match.capturedEnd();
    }
    // Adds what follows the last reference; without a match, from is still 0 and the whole text
    // comes back.
    return decoded + text.mid(from);
}

// The quoted GMT is literal text to Qt: it is written and expected as is, but carries no time
// zone. Both functions below therefore deal with UTC themselves.
constexpr char httpDateFormat[] = "ddd, dd MMM yyyy hh:mm:ss 'GMT'";

// An HTTP date ("Tue, 15 Nov 1994 08:12:31 GMT").
QByteArray HttpDate(const QDateTime &time)
{
    // The conversion to UTC must come first, since the format prints GMT whatever the zone. The C
    // locale keeps day and month names English on every desktop.
    return QLocale::c().toString(time.toUTC(), QString::fromLatin1(httpDateFormat)).toLatin1();
}

// Text that does not fit the format, an empty header included, gives an invalid time, which the
// caller has to check for.
QDateTime FromHttpDate(const QByteArray &text)
{
    QDateTime time = QLocale::c().toDateTime(QString::fromLatin1(text), QString::fromLatin1(httpDateFormat));
    // Parsing yields the clock reading as local time. This declares the same reading to be UTC
    // without shifting it; otherwise comparisons would be off by the machine's UTC offset.
    time.setTimeZone(QTimeZone::utc());
    return time;
}

// How long an image host lets a client keep a picture without asking again.
constexpr int imageMaxAgeSeconds = 86400;

// The validators and freshness an image host sends with a picture and with its 304: a client
// keeps the picture for a day, then asks whether it changed.
void AddImageCacheHeaders(Testing::StandInResponse &response, const QByteArray &etag, const QDateTime &lastModified)
{
    // Read once, so that Expires lies exactly 86400 seconds after Date, in line with max-age.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    response.Headers.Append("Date", HttpDate(now));
    response.Headers.Append("Cache-Control", "public, max-age=" + QByteArray::number(imageMaxAgeSeconds));
    response.Headers.Append("Expires", HttpDate(now.addSecs(imageMaxAgeSeconds)));
    response.Headers.Append("Last-Modified", HttpDate(lastModified));
    response.Headers.Append("ETag", etag);
}

} // namespace

// An absent value never holds, not even within the default infinite bounds. The slack widens both
// ends, and an unset end stays infinite.
bool SampleService::Range::Holds(std::optional<double> value) const
{
    return value && *value >= Min - boundSlack && *value <= Max + boundSlack;
}

// A term matches a recipe's name or one of its ingredients; the allowed attributes of each
// kind ("course", "cuisine", "technique") need one of theirs in the recipe, every allowed diet
// and allergy must be the recipe's, and no excluded ingredient may be in it. A recipe that does
// not state a bounded nutrient or taste is left out, as its value cannot be shown to fit.
bool SampleService::SearchCriteria::Matches(const Json &recipe) const
{
    // Each test from here on can only reject, so a recipe has to pass them all; criteria that were
    // not set reject nothing.
    if (RequirePictures && !SampleCatalogue::HasPictures(recipe))
        return false;
    // The whole source title must be equal apart from case; part of a title excludes nothing.
    if (ExcludedSources.contains(SampleCatalogue::SourceName(recipe), Qt::CaseInsensitive))
        return false;
    // The limit is included: 45 minutes are 2700 seconds, which pass a limit of 2700 and fail
    // 2699. A recipe without "minutes" counts as 0.
    if (MaxTotalSeconds && recipe.value("minutes", 0) * 60 > *MaxTotalSeconds)
        return false;
    for (auto bound = Nutrients.cbegin(); bound != Nutrients.cend(); ++bound) {
        if (!bound->Holds(SampleCatalogue::NutrientAmount(recipe, bound.key())))
            return false;
    }
    for (auto bound = Flavors.cbegin(); bound != Flavors.cend(); ++bound) {
        if (!bound->Holds(SampleCatalogue::Flavor(recipe, bound.key())))
            return false;
    }
    // Values of one kind are alternatives, while different kinds must all fit: two courses and one
    // cuisine ask for either course in that cuisine.
    for (auto kind = Attributes.cbegin(); kind != Attributes.cend(); ++kind) {
        if (!kind->contains(SampleCatalogue::Text(recipe.value(kind.key().toStdString(), Json()))))
            return false;
    }
    // Builds the test for one list member, so diets and allergies share it. The returned lambda
    // refers to the recipe and must not outlive this call.
    const auto lists = [&recipe](const char *member) {
        return [&recipe, member](const QString &id) { return Lists(recipe, member, id); };
    };
    // With no diets or allergies asked for, all_of is true on the empty list and the recipe
    // passes.
    if (!std::all_of(Diets.cbegin(), Diets.cend(), lists("diets")) ||
        !std::all_of(Allergies.cbegin(), Allergies.cend(), lists("allergies")))
        return false;
    if (std::any_of(Excluded.cbegin(), Excluded.cend(),
                    [&recipe](const QString &term) { return HasIngredient(recipe, term); }))
        return false;
    // An empty term matches every recipe that got this far, which makes a search by filters alone
    // possible.
    return Term.isEmpty() || Contains(recipe["name"], Term) || HasIngredient(recipe, Term);
}

// The collections are built from the member, since the parameter has already been moved from. This
// relies on m_catalogue being declared before m_collections in the class, as members are
// initialised in that order.
SampleService::SampleService(SampleCatalogue catalogue, Testing::StandInServer &server)
    : m_catalogue(std::move(catalogue))
    , m_collections(m_catalogue.StartingCollections())
    , m_server(server)
{
    // The handlers below capture this, so the service must stay at its address while the server
    // can still call them.
    const QByteArray api(apiPath);
    const auto prefix = Testing::StandInServer::PathMatch::Prefix;
    // Routes registered without the prefix argument name a complete address; those given it have
    // handlers that read further path segments.
    m_server.Route("GET", api + "recipes.mobile", [this](const Request &request) { return Search(request); });
    m_server.Route("GET", api + "suggest", [this](const Request &request) { return Suggestions(request); });
    m_server.Route("GET", "/api/v1/metadata/mobile",
                   [this](const Request &) { return JsonAnswer(m_catalogue.Metadata()); });
    m_server.Route("GET", api + "homefeed", [this](const Request &request) { return HomeFeed(request); });
    m_server.Route(
        "GET", api + "recipe/", [this](const Request &request) { return RecipeById(request); }, prefix);
    m_server.Route("GET", api + "auth", [this](const Request &request) { return Authenticate(request); });
    m_server.Route("GET", api + "user", [this](const Request &request) { return UserProfile(request); });
    m_server.Route("POST", "/api/taste", [this](const Request &request) { return UpdateTaste(request); });
    m_server.Route(
        "GET", collectionsPath, [this](const Request &request) { return ReadCollections(request); }, prefix);
    m_server.Route(
        "POST", collectionsPath, [this](const Request &request) { return ChangeCollections(request); }, prefix);
    m_server.Route(
        "DELETE", collectionsPath, [this](const Request &request) { return RemoveFromCollection(request); }, prefix);
    m_server.Route(
        "GET", imagesPath, [this](const Request &request) { return Image(request); }, prefix);
    m_server.Route(
        "GET", avatarsPath, [this](const Request &request) { return Avatar(request); }, prefix);
    m_server.Route(
        "GET", sourcesPath, [this](const Request &request) { return SourcePage(request); }, prefix);
    // The install ping of a demonstration run lands here instead of leaving the machine.
    m_server.Route("POST", installPath, [](const Request &) { return JsonAnswer(Json::object()); });
    // The web site's front page, where the share texts' download link leads.
    m_server.Route("GET", "/", [](const Request &) { return LegalPage(QString()); });
    m_server.Route("GET", "/terms", [](const Request &) { return LegalPage(QStringLiteral("Terms of Service")); });
    m_server.Route("GET", "/privacy", [](const Request &) { return LegalPage(QStringLiteral("Privacy Policy")); });
}

// Gathers the criteria first, then passes once over the catalogue, collecting the requested page
// and counting all matches. Only the request narrows the search; the caller's stored taste profile
// is not consulted.
SampleService::Response SampleService::Search(const Request &request)
{
    const FormFields query(request.RawQuery());
    SearchCriteria criteria;
    criteria.Term = query.Value(QStringLiteral("q")).trimmed().toLower();
    for (const QString &attribute : query.Values(QStringLiteral("allowedAttribute[]"))) {
        // "cuisine^thai" gives the kind "cuisine" and the value "thai". The value is everything
        // after the first caret, so further carets stay in it. Unknown kinds are ignored.
        const QString kind = attribute.section(u'^', 0, 0);
        if (attributeKinds.contains(kind))
            criteria.Attributes[kind].append(attribute.section(u'^', 1));
    }
    // A diet or allergy the vocabulary does not know narrows nothing, as an unknown attribute.
    criteria.Diets = KnownPreferences("diet", query.Values(QStringLiteral("allowedDiet[]")));
    criteria.Allergies = KnownPreferences("allergy", query.Values(QStringLiteral("allowedAllergy[]")));
    // Blank entries must be dropped: an empty term is contained in every food name and would
    // exclude each recipe that has one.
    for (const QString &ingredient : query.Values(QStringLiteral("excludedIngredient[]"))) {
        if (!ingredient.trimmed().isEmpty())
            criteria.Excluded.append(ingredient.trimmed().toLower());
    }
    ReadLimits(query, criteria);
    // A negative start counts as 0. The page size is held between 0 and 100, and 0 returns just
    // the total.
    const int start = std::max(0, query.Number(QStringLiteral("start"), 0));
    const int pageSize = std::clamp(query.Number(QStringLiteral("maxResult"), 10), 0, 100);

    SampleProfile *caller = Caller(request);
    Json matches = Json::array();
    int total = 0;
    // The loop does not stop at a full page, because totalMatchCount covers every match. With
    // start 10, page size 10 and 25 matches, matches 10 to 19 are returned and the total is 25.
    for (const Json &recipe : m_catalogue.Recipes()) {
        if (!criteria.Matches(recipe))
            continue;
        // Before it is incremented below, total is this match's zero-based position, which is what
        // start is compared with.
        if (total >= start && int(matches.size()) < pageSize)
            matches.push_back(RecipeFor(recipe, caller));
        ++total;
    }
    return JsonAnswer({{"totalMatchCount", total}, {"matches", matches}});
}

void SampleService::ReadLimits(const FormFields &query, SearchCriteria &criteria)
{
    // Titles are decoded before they are compared, so "Smoke &amp; Salt" excludes the source
    // "Smoke & Salt". Blank ones are dropped.
    for (const QString &source : query.Values(QStringLiteral("excludedSource[]"))) {
        const QString title = HtmlDecoded(source).trimmed();
        if (!title.isEmpty())
            criteria.ExcludedSources.append(title);
    }
    // "anytime", or no value at all, sets no limit.
    criteria.MaxTotalSeconds = query.Decimal(QStringLiteral("maxTotalTimeInSeconds"));
    criteria.RequirePictures = query.Number(QStringLiteral("requirePictures"), 0) == 1;
    // "nutrition.CHOLE.max=0.03", "flavor.salty.min=0.4"; an empty value bounds nothing, and
    // neither does a nutrient or taste the catalogue does not know.
    static const QRegularExpression boundKey(QStringLiteral("^(nutrition|flavor)\\.([A-Za-z_]+)\\.(min|max)$"));
    // The nutrient or taste is part of the key itself, so the keys have to be walked instead of
    // asked for by name.
    for (const QString &key : query.Keys()) {
        const QRegularExpressionMatch match = boundKey.match(key);
        const std::optional<double> value = query.Decimal(key);
        if (!match.hasMatch() || !value)
            continue;
        const QString name = match.captured(2);
        const bool nutrient = match.captured(1) == QLatin1StringView("nutrition");
        // This check must precede the lookup below, which inserts missing entries: a bound on an
        // unknown name would make Matches reject recipes for lacking it.
        if (nutrient ? !SampleCatalogue::IsNutrient(name) : !tastes.contains(name))
            continue;
        // A first mention creates a range open at both ends, so min and max may come in either
        // order and fill the same range. "flavor.salty.min=0.4" alone leaves the maximum infinite.
        Range &range = nutrient ? criteria.Nutrients[name] : criteria.Flavors[name];
        (match.captured(3) == QLatin1StringView("min") ? range.Min : range.Max) = *value;
    }
}

// Recipe names are returned in lower case, ingredient names as the catalogue spells them; both
// keep catalogue order.
SampleService::Response SampleService::Suggestions(const Request &request) const
{
    const QString term = FormFields(request.RawQuery()).Value(QStringLiteral("q")).trimmed().toLower();
    Json searches = Json::array();
    Json ingredients = Json::array();
    // An empty term would be contained in every name, so it gets two empty lists instead.
    if (!term.isEmpty()) {
        for (const Json &recipe : m_catalogue.Recipes()) {
            if (searches.size() < suggestionCount && Contains(recipe["name"], term))
                searches.push_back(SampleCatalogue::Text(recipe["name"]).toLower().toStdString());
        }
        for (const QString &name : m_catalogue.IngredientNames()) {
            if (ingredients.size() < suggestionCount && name.toLower().contains(term))
                ingredients.push_back(name.toStdString());
        }
    }
    return JsonAnswer({{"searches", searches}, {"ingredients", ingredients}});
}

SampleService::Response SampleService::HomeFeed(const Request &request)
{
    // The feed pages by "start", the glance by "offset".
    const FormFields query(request.RawQuery());
    // "offset" serves as the default for "start", so "start" wins when both are sent.
    const int start = std::max(0, query.Number(QStringLiteral("start"), query.Number(QStringLiteral("offset"), 0)));
    const int limit = std::clamp(query.Number(QStringLiteral("limit"), 10), 0, 100);
    SampleProfile *caller = Caller(request);
    // The feed holds the recipes placed in one of its groups (a "flag"), in catalogue order.
    Json feed = Json::array();
    // Counts only recipes with a flag, so those without one do not shift the pages.
    int position = 0;
    for (const Json &recipe : m_catalogue.Recipes()) {
        const QString flag = SampleCatalogue::Text(recipe.value("flag", Json()));
        if (flag.isEmpty())
            continue;
        // The position is compared before it is incremented: with start 2, positions 0 and 1 are
        // skipped and 2 is the first returned.
        if (position++ < start)
            continue;
        // Unlike a search, the feed reports no total, so it can stop once the page is full. A
        // limit of 0 gives an empty feed.
        if (int(feed.size()) >= limit)
            break;
        feed.push_back({{"content", RecipeFor(recipe, caller)}, {"display", {{"flag", flag.toStdString()}}}});
    }
    return JsonAnswer({{"feed", feed}});
}

SampleService::Response SampleService::RecipeById(const Request &request)
{
    const QStringList segments = SegmentsAfter(request, QByteArray(apiPath) + "recipe/");
    // The identifier must be the only segment; a longer address is refused in the same way as an
    // unknown recipe.
    const Json *recipe = segments.size() == 1 ? m_catalogue.Find(segments.first()) : nullptr;
    if (!recipe)
        return Refusal(404, "no such recipe");
    return JsonAnswer(RecipeFor(*recipe, Caller(request)));
}

// E-mail sign-in and external sign-in end in the same grant, so the client gets a token and its
// expiry in one form.
SampleService::Response SampleService::Authenticate(const Request &request)
{
    const FormFields query(request.RawQuery());
    const QString type = query.Value(QStringLiteral("type"));
    std::optional<SampleAccounts::Grant> grant;
    if (type == QLatin1StringView("email")) {
        const QString email = query.Value(QStringLiteral("email-address"));
        const QString password = query.Value(QStringLiteral("password"));
        // A password of spaces alone is accepted as given, whereas an e-mail address of spaces
        // counts as missing.
        if (email.trimmed().isEmpty() || password.isEmpty())
            return Refusal(400, "an e-mail address and a password are required");
        grant = m_accounts.SignIn(email, password, query.Value(QStringLiteral("first-name")),
                                  query.Value(QStringLiteral("last-name")));
        // A wrong password is reported as JSON with an errorCode, while the other refusals here
        // are plain text.
        if (!grant)
            return JsonAnswer({{"errorCode", "invalid-password"}}, 401);
    } else {
        // Any type other than "email", a missing one included, is tried as an external sign-in.
        grant = m_accounts.SignInExternally(type, query.Value(QStringLiteral("token")));
        if (!grant)
            return Refusal(401, "unknown sign-in type or empty token");
    }
    return JsonAnswer({{"access_token", grant->Token.toStdString()}, {"expires", grant->Expires}});
}

SampleService::Response SampleService::UserProfile(const Request &request)
{
    const SampleProfile *caller = Caller(request);
    if (!caller)
        return Refusal(401, "sign in first");
    return JsonAnswer(SampleAccounts::ProfileJson(*caller, m_server.BaseUrl()));
}

// Writes through the account pointer, so later requests with the same account see the change.
SampleService::Response SampleService::UpdateTaste(const Request &request)
{
    SampleProfile *caller = Caller(request);
    if (!caller)
        return Refusal(401, "sign in first");
    const FormFields form(request.Body);
    // All three lists are replaced, not merged, so a form has to send the full profile each time.
    // Dislikes are kept as sent, while diets and allergies are turned into identifiers first.
    caller->Dislikes = form.Values(QStringLiteral("dislikedIng[]"));
    caller->Diets = KnownPreferences("diet", form.Values(QStringLiteral("diet-preference[]")));
    caller->Allergies = KnownPreferences("allergy", form.Values(QStringLiteral("allergy-preference[]")));
    return JsonAnswer({{"success", true}});
}

// Serves two addresses: "<user>/images" lists the user's collections with a few pictures each, and
// "<user>/collection/<name>" returns one collection with its recipes.
SampleService::Response SampleService::ReadCollections(const Request &request)
{
    const QStringList segments = SegmentsAfter(request, collectionsPath);
    const FormFields query(request.RawQuery());
    if (segments.size() == 2 && segments[1] == QLatin1StringView("images")) {
        if (!CallerNamed(request, segments[0]))
            return Refusal(401, "sign in as this user first");
        // Limits the pictures shown per collection, not the number of collections.
        const int imageLimit = std::clamp(query.Number(QStringLiteral("limit"), 5), 0, 50);
        Json list = Json::array();
        for (const SampleCollection &collection : m_collections.Of(segments[0]))
            list.push_back(CollectionJson(collection, imageLimit));
        return JsonAnswer(list);
    }
    if (segments.size() != 3 || segments[1] != QLatin1StringView("collection"))
        return Refusal(404, "no such collection address");
    SampleProfile *caller = CallerNamed(request, segments[0]);
    if (!caller)
        return Refusal(401, "sign in as this user first");
    const SampleCollection *collection = m_collections.Find(segments[0], segments[2]);
    if (!collection)
        return Refusal(404, "no such collection");
    // Without a limit the whole collection is asked for.
    const int offset = std::max(0, query.Number(QStringLiteral("offset"), 0));
    // An offset past the end gives an empty page, and a negative limit counts as 0.
    const int limit = std::max(0, query.Number(QStringLiteral("limit"), int(collection->RecipeIds.size())));
    Json items = Json::array();
    // Identifiers the catalogue does not have are passed over, so a page may hold fewer items than
    // its limit.
    for (const QString &id : collection->RecipeIds.mid(offset, limit)) {
        if (const Json *recipe = m_catalogue.Find(id))
            items.push_back(RecipeFor(*recipe, caller));
    }
    // The image limit of 0 leaves the collection's own "recipes" list empty; the recipes are in
    // "collection-items".
    return JsonAnswer({{"collection", CollectionJson(*collection, 0)}, {"collection-items", items}});
}

// The first segment means different things: a user in "<user>/zof", a collection in
// "<collection>/recipe".
SampleService::Response SampleService::ChangeCollections(const Request &request)
{
    const QStringList segments = SegmentsAfter(request, collectionsPath);
    if (segments.size() != 2)
        return Refusal(404, "no such collection address");
    const QString recipeId = FormFields(request.Body).Value(QStringLiteral("recipe"));
    // An unknown recipe is not a 404 here: the answer is a normal one whose "success" is false.
    const bool known = m_catalogue.Find(recipeId) != nullptr;
    if (segments[1] == QLatin1StringView("zof")) {
        if (!CallerNamed(request, segments[0]))
            return Refusal(401, "sign in as this user first");
        // The test of known comes first, so an identifier outside the catalogue never reaches the
        // collections.
        const bool saved = known && m_collections.Add(segments[0], SampleCollections::AllZofs, recipeId);
        return JsonAnswer({{"success", saved}});
    }
    if (segments[1] != QLatin1StringView("recipe"))
        return Refusal(404, "no such collection address");
    // This address names the collection only; the account is the caller's.
    const SampleProfile *caller = Caller(request);
    if (!caller)
        return Refusal(401, "sign in first");
    // Checked on its own so that a missing collection is told apart, as a 404, from a recipe that
    // was not added.
    if (!m_collections.Find(caller->UserName, segments[0]))
        return Refusal(404, "no such collection");
    return JsonAnswer({{"success", known && m_collections.Add(caller->UserName, segments[0], recipeId)}});
}

// Expects "<user>/collection/<name>/recipes/<id>", hence five segments with fixed words at the
// second and fourth.
SampleService::Response SampleService::RemoveFromCollection(const Request &request)
{
    const QStringList segments = SegmentsAfter(request, collectionsPath);
    if (segments.size() != 5 || segments[1] != QLatin1StringView("collection") ||
        segments[3] != QLatin1StringView("recipes"))
        return Refusal(404, "no such collection address");
    if (!CallerNamed(request, segments[0]))
        return Refusal(401, "sign in as this user first");
    // Removal from the AllZofs collection goes through Unsave instead of Remove, and is answered
    // as a success without a check of its own.
    if (segments[2] == SampleCollections::AllZofs) {
        m_collections.Unsave(segments[0], segments[4]);
        return JsonAnswer({{"success", true}});
    }
    if (!m_collections.Remove(segments[0], segments[2], segments[4]))
        return Refusal(404, "no such collection");
    return JsonAnswer({{"success", true}});
}

SampleService::Response SampleService::Image(const Request &request) const
{
    // The application asks for a size by appending "=s<pixels>" to the address.
    const QStringList segments = SegmentsAfter(request, imagesPath);
    // Yields an empty name when there are no segments, where first() would be invalid.
    const QString name = segments.value(0);
    // "soup=s300" looks up the recipe "soup"; a name without "=s" is looked up whole.
    const Json *recipe = segments.size() == 1 ? m_catalogue.Find(name.section(QStringLiteral("=s"), 0, 0)) : nullptr;
    if (!recipe)
        return Refusal(404, "no such image");
    bool sized = false;
    // Without a size this is empty text, sized stays false and the picture is drawn at 400. A
    // number is clamped, so "=s5000" gives 2048 and "=s4" gives 16.
    const int size = name.section(QStringLiteral("=s"), 1).toInt(&sized);
    const Json colours = recipe->value("colours", Json::array());
    // Gives empty text for a colour that is missing, or when the member is not an array, so the
    // recipe data needs no colours.
    const auto colour = [&colours](std::size_t index) {
        return colours.is_array() && index < colours.size() ? SampleCatalogue::Text(colours[index]) : QString();
    };
    // Drawn even when the answer turns out to be a 304, because the ETag is computed from the
    // body.
    const QByteArray body = PlateImage::Svg(
        SampleCatalogue::Text((*recipe)["name"]), colour(0), colour(1), sized ? std::clamp(size, 16, 2048) : 400,
        PlateImage::ForCourse(SampleCatalogue::Text(recipe->value("course", Json()))));
    // The pictures are drawn anew by each program, so they date from its start.
    static const QDateTime drawn = QDateTime::currentDateTimeUtc();
    // The quotation marks belong to the ETag value. Equal pictures give equal tags, here the first
    // 16 of the hash's 40 hexadecimal digits.
    const QByteArray etag = '"' + QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex().left(16) + '"';
    Response response;
    const std::optional<QByteArray> ifNoneMatch = request.Headers.Value("If-None-Match");
    const QDateTime ifModifiedSince = FromHttpDate(request.Header("If-Modified-Since"));
    // If-None-Match takes precedence, and the date counts only in its absence. Searching within
    // the header also accepts a list of tags or a weak "W/" form. Dates are compared in whole
    // seconds: a picture drawn at 12:00:00.7 is sent as 12:00:00 and would otherwise look newer
    // than the client's copy.
    if (ifNoneMatch ? ifNoneMatch->contains(etag)
                    : ifModifiedSince.isValid() && ifModifiedSince.toSecsSinceEpoch() >= drawn.toSecsSinceEpoch()) {
        // A 304 carries no body or content type; the cache headers added below renew the copy the
        // client holds.
        response.Status = 304;
    } else {
        response.Body = body;
        response.Headers.Append("Content-Type", "image/svg+xml");
    }
    AddImageCacheHeaders(response, etag, drawn);
    return response;
}

SampleService::Response SampleService::Avatar(const Request &request) const
{
    const QStringList segments = SegmentsAfter(request, avatarsPath);
    // The segment is a user name, and no token is asked for, so a plain image request can load the
    // picture.
    const SampleProfile *profile = segments.size() == 1 ? m_accounts.Named(segments.first()) : nullptr;
    if (!profile || profile->Picture.isEmpty())
        return Refusal(404, "no such picture");
    // Reads from the Qt resources built into the program, not from the disk.
    QFile picture(QStringLiteral(":/catalogue/") + profile->Picture);
    if (!picture.open(QIODevice::ReadOnly))
        return Refusal(404, "no such picture");
    Response response;
    response.Body = picture.readAll();
    response.Headers.Append("Content-Type", "image/svg+xml");
    return response;
}

// An empty title selects the front page. Otherwise the title fills the heading, and its lower-case
// form the sentence: "Privacy Policy" reads "the sample privacy policy".
SampleService::Response SampleService::LegalPage(const QString &title)
{
    Response response;
    response.Headers.Append("Content-Type", "text/html; charset=utf-8");
    if (title.isEmpty()) {
        response.Body = QByteArrayLiteral(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Orzola</title></head>"
            "<body style=\"font-family:sans-serif;margin:24px\"><h1>Orzola</h1><p>Recipe discovery for the "
            "Linux desktop. This is the front page of the Orzola stand-in service.</p></body></html>");
        return response;
    }
    // The web site's minimal layout: one sample document, the same for every "layout".
    const QString page =
        QStringLiteral(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>%1</title>"
            "<style>body{font-family:sans-serif;margin:24px;line-height:1.5;color:#212121}h1{font-size:24px}</style>"
            "</head><body><h1>%1</h1><p>This is the sample %2 of the Orzola stand-in service. "
            "The real service publishes its own.</p><h2>1. Who we are</h2><p>Orzola suggests recipes that "
            "match your tastes and your dietary preferences.</p><h2>2. What this covers</h2><p>Your use of the "
            "application and of the recipes it shows.</p></body></html>")
            .arg(title, title.toLower());
    response.Body = page.toUtf8();
    return response;
}

// Shows the page a recipe is said to come from, generated from the recipe itself.
SampleService::Response SampleService::SourcePage(const Request &request) const
{
    const QStringList segments = SegmentsAfter(request, sourcesPath);
    const Json *recipe = segments.size() == 1 ? m_catalogue.Find(segments.first()) : nullptr;
    if (!recipe)
        return Refusal(404, "no such recipe");
    Response response;
    response.Body = SampleCatalogue::SourcePage(*recipe);
    response.Headers.Append("Content-Type", "text/html; charset=utf-8");
    return response;
}

// Keeps the order of the search values; if none is known, the result is empty and so restricts
// nothing in a search.
QStringList SampleService::KnownPreferences(const char *type, const QStringList &searchValues) const
{
    QStringList ids;
    for (const QString &value : searchValues) {
        const QString id = m_catalogue.PreferenceId(type, value);
        if (!id.isEmpty())
            ids.append(id);
    }
    return ids;
}

// The pointer is to the stored account, not a copy, which is what lets UpdateTaste change it.
SampleProfile *SampleService::Caller(const Request &request)
{
    return m_accounts.ProfileOf(QString::fromUtf8(request.Header("X-Orzola-Auth-Token")));
}

// A missing token and another user's token both give null, so callers answer 401 for either. The
// name comparison respects case.
SampleProfile *SampleService::CallerNamed(const Request &request, const QString &userName)
{
    SampleProfile *caller = Caller(request);
    return caller && caller->UserName == userName ? caller : nullptr;
}

SampleService::Json SampleService::RecipeFor(const Json &recipe, const SampleProfile *caller)
{
    // Stays unset for an anonymous request, which ServiceRecipe can tell from a signed-in caller
    // whose list is empty.
    std::optional<QStringList> holding;
    if (caller)
        holding = m_collections.Holding(caller->UserName, SampleCatalogue::Text(recipe["id"]));
    return m_catalogue.ServiceRecipe(recipe, m_server.BaseUrl(), holding);
}

// "recipes" holds picture addresses of the first imageLimit entries, while "totalCount" counts the
// whole collection.
SampleService::Json SampleService::CollectionJson(const SampleCollection &collection, int imageLimit) const
{
    Json images = Json::array();
    for (const QString &id : collection.RecipeIds.mid(0, imageLimit))
        images.push_back(SampleCatalogue::ImageUrl(m_server.BaseUrl(), id).toStdString());
    return {{"name", collection.Name.toStdString()},
            {"urlName", collection.UrlName.toStdString()},
            {"totalCount", collection.RecipeIds.size()},
            {"type", collection.Type.toStdString()},
            {"description", collection.Description.toStdString()},
            {"recipes", images}};
}

// Callers pass braced pairs that begin with a string, which the JSON type turns into an object.
SampleService::Response SampleService::JsonAnswer(const Json &json, int status)
{
    return Response::Json(QByteArray::fromStdString(json.dump()), status);
}

// A path outside the prefix gives no segments, but one equal to the prefix gives a single empty
// segment; handlers check the count before they index.
QStringList SampleService::SegmentsAfter(const Request &request, const QByteArray &prefix)
{
    const QByteArray path = request.Path();
    if (!path.startsWith(prefix))
        return {};
    QStringList segments;
    // Splitting comes before decoding, so an encoded slash stays inside its segment:
    // "a%2Fb/images" gives "a/b" and "images".
    for (const QByteArray &segment : path.mid(prefix.size()).split('/'))
        segments.append(QString::fromUtf8(QByteArray::fromPercentEncoding(segment)));
    return segments;
}

} // namespace Orzola::StandIn
