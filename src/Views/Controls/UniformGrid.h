#pragma once

#include <QQuickItem>

namespace Orzola::Views::Controls {

/// A panel cut into Rows × Columns equal cells, filled row by row. Every child takes a cell,
/// a hidden one too; children past the last cell go on below, in rows of the same height.
/// It asks for the size of its largest child.
/// No page places it now; it stays on purpose, as the grid of equal cells that GridLayout
/// does not give (LayoutControlsTest covers it).
class UniformGrid : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns NOTIFY ColumnsChanged FINAL)
    Q_PROPERTY(int Rows READ Rows WRITE SetRows NOTIFY RowsChanged FINAL)

public:
    explicit UniformGrid(QQuickItem *parent = nullptr);

    int Columns() const;
    /// Values below 1 become 1.
    void SetColumns(int columns);
    int Rows() const;
    void SetRows(int rows);

Q_SIGNALS:
    void ColumnsChanged();
    void RowsChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    void measure();

    int m_columns = 1;
    int m_rows = 1;
};

} // namespace Orzola::Views::Controls
