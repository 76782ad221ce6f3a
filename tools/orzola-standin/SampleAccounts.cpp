/*
 * Keeps the accounts and sign-in tokens of one run in two hashes. Both ways of signing in find or
 * create a profile through ProfileFor and then issue a token through NewGrant. A later request
 * goes the other way, from token to e-mail key to profile, in ProfileOf. The trimmed, lower-case
 * e-mail address is the key that links the two hashes, so both must build it in the same way.
 */
#include "SampleAccounts.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

namespace Orzola::StandIn {

namespace {

// 30 days, or 2,592,000 seconds.
constexpr qint64 tokenLifetimeSeconds = 30 * 24 * 60 * 60;

nlohmann::ordered_json Texts(const QStringList &texts)
{
    // Made an array explicitly, so an empty list is sent as [] and not as null.
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const QString &text : texts)
        array.push_back(text.toStdString());
    return array;
}

QString Capitalised(const QString &word)
{
    return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1);
}

} // namespace

SampleAccounts::SampleAccounts()
{
    // ProfileFor first makes a "Demo Cook" with the user name "demo"; the lines below replace the
    // names, but the user name stays.
    SampleProfile &demo = ProfileFor(QString::fromLatin1(DemoEmail));
    demo.FirstName = QStringLiteral("Robin");
    demo.LastName = QStringLiteral("Baker");
    demo.Picture = QStringLiteral("demo-avatar.svg");
}

std::optional<SampleAccounts::Grant> SampleAccounts::SignIn(const QString &email, const QString &password,
                                                            const QString &firstName, const QString &lastName)
{
    // Checked before ProfileFor, so a wrong password creates no account.
    if (password != QLatin1StringView(SamplePassword))
        return std::nullopt;
    SampleProfile &profile = ProfileFor(email);
    // Both names must be given to count as a registration; one alone changes nothing.
    if (!firstName.isEmpty() && !lastName.isEmpty()) {
        profile.FirstName = firstName;
        profile.LastName = lastName;
        profile.NewUser = true;
    }
    return NewGrant(profile.Email);
}

std::optional<SampleAccounts::Grant> SampleAccounts::SignInExternally(const QString &provider,
                                                                      const QString &externalToken)
{
    const bool facebook = provider == QLatin1StringView("fb");
    if (externalToken.isEmpty() || (!facebook && provider != QLatin1StringView("google")))
        return std::nullopt;
    SampleProfile &profile = ProfileFor(provider + QStringLiteral(".cook@example.org"));
    if (facebook)
        profile.FacebookId = QStringLiteral("100000000000001");
    return NewGrant(profile.Email);
}

SampleProfile *SampleAccounts::ProfileOf(const QString &token)
{
    const auto email = m_emailsByToken.constFind(token);
    if (token.isEmpty() || email == m_emailsByToken.constEnd())
        return nullptr;
    // The pointer refers into the hash. Creating another account can move the entries, so it must
    // not be kept across a sign-in.
    const auto profile = m_profiles.find(*email);
    return profile == m_profiles.end() ? nullptr : &*profile;
}

const SampleProfile *SampleAccounts::Named(const QString &userName) const
{
    // Profiles are keyed by e-mail address, so a user name needs a scan; UniqueUserName ensures at
    // most one match among the names it gives out.
    const auto profile = std::find_if(m_profiles.cbegin(), m_profiles.cend(),
                                      [&userName](const SampleProfile &known) { return known.UserName == userName; });
    return profile == m_profiles.cend() ? nullptr : &*profile;
}

QString SampleAccounts::PictureUrl(const QString &baseUrl, const QString &userName)
{
    return baseUrl + QStringLiteral("avatars/") + userName;
}

nlohmann::ordered_json SampleAccounts::ProfileJson(const SampleProfile &profile, const QString &baseUrl)
{
    nlohmann::ordered_json json = {
        {"email", profile.Email.toStdString()},
        {"firstName", profile.FirstName.toStdString()},
        {"lastName", profile.LastName.toStdString()},
        {"pictureUrl", profile.Picture.isEmpty() ? std::string() : PictureUrl(baseUrl, profile.UserName).toStdString()},
        {"userName", profile.UserName.toStdString()},
        {"newUser", profile.NewUser},
        {"dislikes", Texts(profile.Dislikes)},
        {"attributes", {{"diet-preference", Texts(profile.Diets)}, {"allergy-preference", Texts(profile.Allergies)}}},
    };
    // The key is left out altogether for accounts without a Facebook identity. The doubled braces
    // make nested objects: {"fb": {"id": ...}}.
    if (!profile.FacebookId.isEmpty())
        json["identities"] = {{"fb", {{"id", profile.FacebookId.toStdString()}}}};
    return json;
}

SampleProfile &SampleAccounts::ProfileFor(const QString &email)
{
    const QString key = email.trimmed().toLower();
    auto profile = m_profiles.find(key);
    if (profile != m_profiles.end())
        return *profile;
    SampleProfile created;
    created.Email = email.trimmed();
    // "mary.smith2" gives "Mary" and "Smith", "anna" gives "Anna" and "Cook", and "123" has no
    // letters and gives "Sample" and "Cook".
    const QStringList words =
        key.section(u'@', 0, 0).split(QRegularExpression(QStringLiteral("[^a-z]+")), Qt::SkipEmptyParts);
    created.FirstName = Capitalised(words.value(0, QStringLiteral("sample")));
    created.LastName = Capitalised(words.value(1, QStringLiteral("cook")));
    // Chosen before the insertion, so the new profile is not compared with itself.
    created.UserName = UniqueUserName(key);
    return *m_profiles.insert(key, created);
}

SampleAccounts::Grant SampleAccounts::NewGrant(const QString &email)
{
    Grant grant{QUuid::createUuid().toString(QUuid::WithoutBraces),
                QDateTime::currentSecsSinceEpoch() + tokenLifetimeSeconds};
    // Adds an entry without removing earlier ones, so an account can hold several tokens at once.
    m_emailsByToken.insert(grant.Token, email.trimmed().toLower());
    return grant;
}

QString SampleAccounts::UniqueUserName(const QString &email) const
{
    // Letters, digits and dashes only, so the name is one plain segment of a collection address.
    QString base = email.section(u'@', 0, 0);
    // Expects lower-case input, since a capital would become a dash. "_mary.smith_" turns into
    // "-mary-smith-", and the next step trims it to "mary-smith".
    base.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    base.remove(QRegularExpression(QStringLiteral("^-+|-+$")));
    if (base.isEmpty())
        base = QStringLiteral("cook");
    QString name = base;
    // The bare name is tried first, then "-2", "-3" and so on. If "mary.smith" already has
    // "mary-smith", then "mary_smith" gets "mary-smith-2".
    for (int suffix = 2;; ++suffix) {
        const bool taken = std::any_of(m_profiles.cbegin(), m_profiles.cend(),
                                       [&](const SampleProfile &profile) { return profile.UserName == name; });
        if (!taken)
            return name;
        name = base + QLatin1Char('-') + QString::number(suffix);
    }
}

} // namespace Orzola::StandIn
