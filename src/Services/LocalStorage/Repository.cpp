#include "Services/LocalStorage/Repository.h"

#include "Infrastructure/Storage/Db.h"
#include "Models/Entities/User.h"
#include "Platform/DataProtection.h"
#include "Platform/KeyringWait.h"
#include "Services/LocalStorage/KeyNotAtHandException.h"
#include "Services/ServicesLogging.h"
#include "Settings/AppSettings.h"

#include <QCoro/QCoroFuture>

#include <mutex>
#include <stdexcept>

namespace Orzola {

namespace {

bool IsUser(const TableMapping &mapping)
{
    return mapping.Type() == QMetaType::fromType<User>();
}

// Database thread: the rows as they are stored, the user's tokens sealed.
QList<QVariant> Stored(const TableMapping &mapping, QList<QVariant> rows)
{
    if (!IsUser(mapping))
        return rows;
    const Platform::DataProtection &protection = Platform::DataProtection::ForCurrentUser();
    for (QVariant &row : rows) {
        User user = row.value<User>();
        // The person hears at once that this sign-in goes with the session.
        if (!user.Token.isEmpty() && protection.SealingSource() == Platform::DataProtection::KeySource::Session)
            Platform::KeyringWait::Instance().TellKeptForSessionOnly(protection.NoKeyringKeyReason());
        user.Token = protection.Protect(user.Token);
        user.ExternalToken = protection.Protect(user.ExternalToken);
        row = QVariant::fromValue(user);
    }
    return rows;
}

QString Readable(const Platform::DataProtection &protection, const QString &stored)
{
    if (const std::optional<QString> token = protection.Unprotect(stored))
        return *token;
    // Not lost, only closed in this process: the row must not be taken (and written back, or
    // deleted) as one without a token.
    if (protection.IsKeyNotAtHand(stored))
        throw KeyNotAtHandException(protection.NoKeyringKeyReason());
    static std::once_flag logged;
    std::call_once(logged, [] {
        qCWarning(lcRepository) << "A stored token cannot be read any more; the user must sign in again";
    });
    return QString();
}

// The rows as the rest of the system sees them, the user's tokens in clear (the key fetched).
// Throws KeyNotAtHandException for a row whose key this process was not given.
QList<QVariant> Read(const TableMapping &mapping, QList<QVariant> rows)
{
    if (!IsUser(mapping) || rows.isEmpty())
        return rows;
    const Platform::DataProtection &protection = Platform::DataProtection::ForCurrentUser();
    for (QVariant &row : rows) {
        User user = row.value<User>();
        user.Token = Readable(protection, user.Token);
        user.ExternalToken = Readable(protection, user.ExternalToken);
        row = QVariant::fromValue(user);
    }
    return rows;
}

// Whether the user table holds a row, kept where a start finds it when the database is gone.
void NoteUserRows(const TableMapping &mapping, bool held)
{
    if (IsUser(mapping))
        AppSettings::SetSignInKept(held);
}

QList<QVariant> Keys(const TableMapping &mapping, const QList<QVariant> &rows)
{
    QList<QVariant> keys;
    for (const QVariant &row : rows)
        keys.append(mapping.Value(row, mapping.PrimaryKey()));
    return keys;
}

} // namespace

Repository::Repository()
    : _connection(Db::GetConnection())
{
}

QCoro::Task<QList<QVariant>> Repository::Select(TableMapping mapping, QList<ColumnEquals> where, int limit)
{
    if (IsUser(mapping)) {
        for (const ColumnEquals &test : where) {
            // Sealed values differ at every write, so no value can be found by them.
            if (test.Column == QLatin1String("Token") || test.Column == QLatin1String("ExternalToken"))
                throw std::invalid_argument("a protected column cannot be searched");
        }
    }
    if (!IsUser(mapping)) {
        const QFuture<QList<QVariant>> selected = _connection.RunAsync(
            [mapping, where, limit](SqlSession &session) { return session.Select(mapping, where, limit); });
        co_return co_await selected;
    }
    // The user's rows are opened with the key, fetched only once there is a row (so a start
    // without a user asks no keyring) and outside the database thread, so that no statement
    // waits behind the Secret Service (the writes below fetch it first as well).
    const QFuture<QList<QVariant>> selected = _connection.RunAsync(
        [mapping, where, limit](SqlSession &session) { return session.Select(mapping, where, limit); });
    const QList<QVariant> sealed = co_await selected;
    if (sealed.isEmpty())
        co_return sealed;
    // Also a row stored before the database kept count of it.
    AppSettings::SetSignInKept(true);
    const QFuture<void> key = Platform::DataProtection::PrepareForCurrentUser();
    co_await key;
    co_return Read(mapping, sealed);
}

QCoro::Task<QList<QVariant>> Repository::InsertAll(TableMapping mapping, QList<QVariant> rows)
{
    if (IsUser(mapping)) {
        const QFuture<void> key = Platform::DataProtection::PrepareForCurrentUser();
        co_await key;
    }
    const QFuture<QList<QVariant>> keys = _connection.RunAsync([mapping, rows](SqlSession &session) {
        QList<QVariant> stored = Stored(mapping, rows);
        session.InsertAll(mapping, stored);
        return Keys(mapping, stored);
    });
    const QList<QVariant> inserted = co_await keys;
    NoteUserRows(mapping, !rows.isEmpty());
    co_return inserted;
}

QCoro::Task<QList<QVariant>> Repository::Overwrite(TableMapping mapping, QList<QVariant> rows)
{
    if (IsUser(mapping)) {
        const QFuture<void> key = Platform::DataProtection::PrepareForCurrentUser();
        co_await key;
    }
    const QFuture<QList<QVariant>> keys = _connection.RunAsync([mapping, rows](SqlSession &session) {
        QList<QVariant> stored = Stored(mapping, rows);
        session.InTransaction([&] {
            session.DeleteAll(mapping);
            session.InsertAll(mapping, stored);
        });
        return Keys(mapping, stored);
    });
    const QList<QVariant> written = co_await keys;
    NoteUserRows(mapping, !rows.isEmpty());
    co_return written;
}

QCoro::Task<> Repository::Update(TableMapping mapping, QVariant row)
{
    if (IsUser(mapping)) {
        const QFuture<void> key = Platform::DataProtection::PrepareForCurrentUser();
        co_await key;
    }
    const QFuture<void> done = _connection.RunAsync(
        [mapping, row](SqlSession &session) { session.Update(mapping, Stored(mapping, {row}).first()); });
    co_await done;
}

QCoro::Task<> Repository::Delete(TableMapping mapping, QVariant row)
{
    const QFuture<bool> remaining = _connection.RunAsync([mapping, row](SqlSession &session) {
        session.Delete(mapping, row);
        return IsUser(mapping) && !session.Select(mapping, {}, 1).isEmpty();
    });
    const bool held = co_await remaining;
    NoteUserRows(mapping, held);
}

QCoro::Task<> Repository::DeleteAll(TableMapping mapping)
{
    const QFuture<void> done = _connection.RunAsync([mapping](SqlSession &session) { session.DeleteAll(mapping); });
    co_await done;
    NoteUserRows(mapping, false);
}

} // namespace Orzola
