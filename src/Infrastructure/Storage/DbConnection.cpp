#include "Infrastructure/Storage/DbConnection.h"

namespace Orzola {

DbConnection::DbConnection(QString path, OpenMode mode)
    : m_path(std::move(path))
    , m_mode(mode)
{
}

} // namespace Orzola
