#pragma once

#include <QString>
#include <QVariant>

namespace Orzola {

/// One test of a row: the column holds the value. The column must be a stored column of the
/// row type; the value is always bound as a statement parameter.
struct ColumnEquals
{
    QString Column;
    QVariant Value;
};

} // namespace Orzola
