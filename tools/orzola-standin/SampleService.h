#pragma once

#include "SampleAccounts.h"
#include "SampleCatalogue.h"
#include "SampleCollections.h"

#include "standin/RecordedRequest.h"
#include "standin/StandInResponse.h"
#include "standin/StandInServer.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>

namespace Orzola::StandIn {

class FormFields;

/// The recipe service as the application talks to it, over the sample catalogue: search,
/// suggestions, metadata, the home feed and glance, recipes, sign-in and profiles, the taste
/// profile, collections and images. Accounts and collections live as long as the program.
class SampleService
{
public:
    /// Routes the server's endpoints to this service, which must outlive the server's last request.
    SampleService(SampleCatalogue catalogue, Testing::StandInServer &server);

private:
    using Json = SampleCatalogue::Json;
    using Request = Testing::RecordedRequest;
    using Response = Testing::StandInResponse;

    /// Bounds of a nutrient or a taste, both included.
    struct Range
    {
        double Min = -std::numeric_limits<double>::infinity();
        double Max = std::numeric_limits<double>::infinity();

        bool Holds(std::optional<double> value) const;
    };

    /// What a search asks for: a term, allowed attributes by kind, allowed diet and allergy
    /// identifiers ("diet-vegan"), ingredients and sources to leave out, the longest total time,
    /// bounds of nutrients (by code, in the service's units) and of tastes, and pictures.
    struct SearchCriteria
    {
        QString Term;
        QHash<QString, QStringList> Attributes;
        QStringList Diets;
        QStringList Allergies;
        QStringList Excluded;
        QStringList ExcludedSources;
        std::optional<double> MaxTotalSeconds;
        QHash<QString, Range> Nutrients;
        QHash<QString, Range> Flavors;
        bool RequirePictures = false;

        bool Matches(const Json &recipe) const;
    };

    /// Reads the bounds, sources, time and pictures of a search; the rest needs the vocabulary.
    static void ReadLimits(const FormFields &query, SearchCriteria &criteria);

    Response Search(const Request &request);
    Response Suggestions(const Request &request) const;
    Response HomeFeed(const Request &request);
    Response RecipeById(const Request &request);
    Response Authenticate(const Request &request);
    Response UserProfile(const Request &request);
    Response UpdateTaste(const Request &request);
    Response ReadCollections(const Request &request);
    Response ChangeCollections(const Request &request);
    Response RemoveFromCollection(const Request &request);
    Response Image(const Request &request) const;
    Response Avatar(const Request &request) const;
    Response SourcePage(const Request &request) const;
    /// A page of the service's web site: the terms of service or the privacy policy, or with no
    /// title its front page.
    static Response LegalPage(const QString &title);

    /// The identifiers ("diet-vegan") of the diets or allergies ("diet", "allergy") named by their
    /// search values ("386^Vegan"), leaving out those the vocabulary does not know.
    QStringList KnownPreferences(const char *type, const QStringList &searchValues) const;
    /// The signed-in account of a request, by its token, or null.
    SampleProfile *Caller(const Request &request);
    /// The account of a request whose address names it: null unless the token belongs to it.
    SampleProfile *CallerNamed(const Request &request, const QString &userName);
    Json RecipeFor(const Json &recipe, const SampleProfile *caller);
    Json CollectionJson(const SampleCollection &collection, int imageLimit) const;

    static Response JsonAnswer(const Json &json, int status = 200);
    /// The decoded path segments after a prefix of the request path.
    static QStringList SegmentsAfter(const Request &request, const QByteArray &prefix);

    SampleCatalogue m_catalogue;
    SampleAccounts m_accounts;
    SampleCollections m_collections;
    Testing::StandInServer &m_server;
};

} // namespace Orzola::StandIn
