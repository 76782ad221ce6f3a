/*
 * Lays its children out in equal cells in two separate steps. measure runs at once and sets the
 * implicit size from the children's implicit sizes; updatePolish places the children later, when
 * Qt Quick polishes the item before a frame. Setters, child changes and resizes just call polish,
 * so several of them in one frame cost one layout.
 */
#include "Views/Controls/UniformGrid.h"

#include <algorithm>

namespace Orzola::Views::Controls {

UniformGrid::UniformGrid(QQuickItem *parent)
    : QQuickItem(parent)
{
}

int UniformGrid::Columns() const
{
    return m_columns;
}

void UniformGrid::SetColumns(int columns)
{
    columns = std::max(columns, 1);
    if (columns != m_columns) {
        m_columns = columns;
        Q_EMIT ColumnsChanged();
        polish();
    }
}

int UniformGrid::Rows() const
{
    return m_rows;
}

void UniformGrid::SetRows(int rows)
{
    rows = std::max(rows, 1);
    if (rows != m_rows) {
        m_rows = rows;
        Q_EMIT RowsChanged();
        polish();
    }
}

void UniformGrid::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemChildAddedChange) {
        connect(value.item, &QQuickItem::implicitWidthChanged, this, &UniformGrid::measure);
        connect(value.item, &QQuickItem::implicitHeightChanged, this, &UniformGrid::measure);
        measure();
        polish();
    } else if (change == ItemChildRemovedChange) {
        // A child that has left must no longer trigger measure, and one that returns would
        // otherwise be connected twice.
        disconnect(value.item, nullptr, this, nullptr);
        measure();
        polish();
    }
    QQuickItem::itemChange(change, value);
}

void UniformGrid::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Children are placed relative to the grid, so a mere move needs no new layout.
    if (newGeometry.size() != oldGeometry.size()) {
        polish();
    }
}

// Takes the widest and the tallest separately, so the two may come from different children;
// without children the result is 0 by 0.
void UniformGrid::measure()
{
    qreal width = 0;
    qreal height = 0;
    for (const QQuickItem *child : childItems()) {
        width = std::max(width, child->implicitWidth());
        height = std::max(height, child->implicitHeight());
    }
    setImplicitSize(width, height);
}

void UniformGrid::updatePolish()
{
    // The division needs no guard, as the setters keep both counts at 1 or more. A 200 by 100 grid
    // of 2 by 2 has cells of 100 by 50; a fifth child lands in column 0, row 2, at y = 100, below
    // the grid.
    const qreal cellWidth = width() / m_columns;
    const qreal cellHeight = height() / m_rows;
    int column = 0;
    int row = 0;
    for (QQuickItem *child : childItems()) {
        child->setPosition({column * cellWidth, row * cellHeight});
        child->setSize({cellWidth, cellHeight});
        if (++column == m_columns) {
            ++row;
            column = 0;
        }
    }
}

} // namespace Orzola::Views::Controls
