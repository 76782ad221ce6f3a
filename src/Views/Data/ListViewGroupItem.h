#pragma once

#include "Mvvm/BindableCollection.h"
#include "Views/Data/ListViewGroupChildItem.h"

#include <QVariant>

#include <memory>

namespace Orzola::Views::Data {

/// A grouped-list item with exactly one child, whose content the header selector reads.
class ListViewGroupItem : public Mvvm::BindableCollection<std::shared_ptr<ListViewGroupChildItem>>
{
public:
    explicit ListViewGroupItem(const QString &key, QObject *parent = nullptr);

    QVariant Header() const { return _header; }
    void SetHeader(const QVariant &header) { _header = header; }
    /// The child's content.
    QVariant Content() const { return at(0)->Content(); }
    void SetContent(const QVariant &content) { at(0)->SetContent(content); }

private:
    QVariant _header;
};

} // namespace Orzola::Views::Data
