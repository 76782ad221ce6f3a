#pragma once

#include "Infrastructure/Storage/DbConnection.h"
#include "Services/LocalStorage/IRepository.h"

namespace Orzola {

/// The local tables through the database's shared connection. The user's tokens are stored
/// protected and read back in clear; a token that can no longer be read comes back empty, and
/// a read of a user whose key this process was not given fails with KeyNotAtHandException.
class Repository : public IRepository
{
public:
    /// Touches no file: the first statement opens the existing database.
    Repository();

protected:
    QCoro::Task<QList<QVariant>> Select(TableMapping mapping, QList<ColumnEquals> where, int limit) override;
    QCoro::Task<QList<QVariant>> InsertAll(TableMapping mapping, QList<QVariant> rows) override;
    QCoro::Task<QList<QVariant>> Overwrite(TableMapping mapping, QList<QVariant> rows) override;
    QCoro::Task<> Update(TableMapping mapping, QVariant row) override;
    QCoro::Task<> Delete(TableMapping mapping, QVariant row) override;
    QCoro::Task<> DeleteAll(TableMapping mapping) override;

private:
    DbConnection _connection;
};

} // namespace Orzola
