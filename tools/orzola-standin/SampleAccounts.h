#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace Orzola::StandIn {

/// A profile of the stand-in's accounts, in the service's own terms.
struct SampleProfile
{
    QString Email;
    QString FirstName;
    QString LastName;
    /// Unique among the accounts and fit for a collection address.
    QString UserName;
    bool NewUser = false;
    QStringList Dislikes;
    /// Identifiers such as "diet-vegan" and "allergy-gluten-free".
    QStringList Diets;
    QStringList Allergies;
    /// The Facebook identity of an account made by a Facebook sign-in.
    QString FacebookId;
    /// The catalogue file of the profile's picture; none when empty.
    QString Picture;
};

/// The accounts of one run, kept in memory: every e-mail address signs in with the sample
/// password, and each sign-in hands out a new token.
class SampleAccounts
{
public:
    static constexpr auto SamplePassword = "orzola";
    /// The account a demonstration signs in with; it exists, named, from the start.
    static constexpr auto DemoEmail = "demo@example.org";

    SampleAccounts();

    struct Grant
    {
        QString Token;
        /// Unix time in seconds.
        qint64 Expires = 0;
    };

    /// None when the password is not the sample one. Names given (a registration) replace
    /// those of the profile and mark it new.
    std::optional<Grant> SignIn(const QString &email, const QString &password, const QString &firstName,
                                const QString &lastName);
    /// A sign-in with a Facebook ("fb") or Google ("google") token; any non-empty token passes.
    std::optional<Grant> SignInExternally(const QString &provider, const QString &externalToken);

    /// The profile a token belongs to, or null.
    SampleProfile *ProfileOf(const QString &token);
    /// The profile of a user name, or null.
    const SampleProfile *Named(const QString &userName) const;

    /// The profile as the service sends it; its picture lies under the base address.
    static nlohmann::ordered_json ProfileJson(const SampleProfile &profile, const QString &baseUrl);
    /// Where the stand-in serves a profile's picture.
    static QString PictureUrl(const QString &baseUrl, const QString &userName);

private:
    SampleProfile &ProfileFor(const QString &email);
    Grant NewGrant(const QString &email);
    QString UniqueUserName(const QString &email) const;

    QHash<QString, SampleProfile> m_profiles;
    QHash<QString, QString> m_emailsByToken;
};

} // namespace Orzola::StandIn
