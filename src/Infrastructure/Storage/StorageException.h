#pragma once

#include "Infrastructure/Exceptions/OrzolaException.h"

namespace Orzola {

/// A statement on the local database, or the database file itself, failed.
class StorageException : public OrzolaException
{
public:
    /// resultCode: SQLite's result code, 0 when the failure did not come from SQLite.
    explicit StorageException(const QString &message, int resultCode = 0);

    /// The file is not a database or its content is damaged: it can only be recreated.
    bool IsUnreadableFile() const;

private:
    int m_resultCode;
};

} // namespace Orzola
