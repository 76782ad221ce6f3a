/*
 * Adds the only child during construction, because the content accessors use at(0) and need it
 * there.
 */
#include "Views/Data/ListViewGroupItem.h"

namespace Orzola::Views::Data {

ListViewGroupItem::ListViewGroupItem(const QString &key, QObject *parent)
    : Mvvm::BindableCollection<std::shared_ptr<ListViewGroupChildItem>>(parent)
{
    Add(std::make_shared<ListViewGroupChildItem>(key));
}

} // namespace Orzola::Views::Data
