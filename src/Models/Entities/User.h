#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QObject>
#include <QString>

namespace Orzola {

/// The signed-in user, and the row of the local user table. Every member is a stored
/// column (a Q_PROPERTY, in declaration order). The tokens are plain here; the storage
/// layer keeps them protected.
struct User
{
    Q_GADGET
    Q_CLASSINFO("Table", "User")
    Q_CLASSINFO("PrimaryKey", "Id")
    Q_CLASSINFO("AutoIncrement", "Id")
    Q_PROPERTY(int Id MEMBER Id)
    Q_PROPERTY(bool IsNewUser MEMBER IsNewUser)
    Q_PROPERTY(bool IsDietaryPreferencesChanged MEMBER IsDietaryPreferencesChanged)
    Q_PROPERTY(QString Email MEMBER Email)
    Q_PROPERTY(QString Username MEMBER Username)
    Q_PROPERTY(QString FirstName MEMBER FirstName)
    Q_PROPERTY(QString LastName MEMBER LastName)
    Q_PROPERTY(QString PictureUrl MEMBER PictureUrl)
    Q_PROPERTY(QString DislikedIngredients MEMBER DislikedIngredients)
    Q_PROPERTY(QString Diets MEMBER Diets)
    Q_PROPERTY(QString Allergies MEMBER Allergies)
    Q_PROPERTY(QString AuthenticationProviderName MEMBER AuthenticationProviderName)
    Q_PROPERTY(QString Token MEMBER Token)
    Q_PROPERTY(qint64 TokenExpiration MEMBER TokenExpiration)
    Q_PROPERTY(QString ExternalToken MEMBER ExternalToken)
    Q_PROPERTY(qint64 ExternalTokenExpiration MEMBER ExternalTokenExpiration)

public:
    int Id = 0;
    bool IsNewUser = false;
    /// Set when diets, allergies or disliked ingredients change; the home screen then reloads.
    bool IsDietaryPreferencesChanged = false;
    QString Email;
    QString Username;
    QString FirstName;
    QString LastName;
    QString PictureUrl;
    /// Comma-separated lists; Diets and Allergies hold local Id values of the catalogue rows.
    QString DislikedIngredients;
    QString Diets;
    QString Allergies;
    /// "orzola", "fb" or "google".
    QString AuthenticationProviderName;
    QString Token;
    qint64 TokenExpiration = 0;
    QString ExternalToken;
    qint64 ExternalTokenExpiration = 0;

    /// What tells one sign-in from another: a digest of its token, so that it holds no secret.
    static QByteArray SignInOf(const QString &token)
    {
        return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
    }
};

} // namespace Orzola
