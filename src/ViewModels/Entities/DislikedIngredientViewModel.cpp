/*
 * Converts between a comma-separated text and entry objects, one for each ingredient. ListOf makes
 * the entries, SetName changes one, and TextOf hands their current names to TasteProfileSaver,
 * which builds the text.
 */
#include "ViewModels/Entities/DislikedIngredientViewModel.h"

#include "ViewModels/TasteProfileSaver.h"

#include <QStringList>

namespace Orzola::ViewModels::Entities {

DislikedIngredientViewModel::DislikedIngredientViewModel(const QString &name, QObject *parent)
    : PropertyChangedBase(parent)
    , _name(name)
{
}

DislikedIngredientViewModel::~DislikedIngredientViewModel() = default;

QString DislikedIngredientViewModel::Name() const
{
    return _name;
}

void DislikedIngredientViewModel::SetName(const QString &name)
{
    // Compared as texts, exactly.
    Set(_name, name, QStringLiteral("Name"));
}

QList<std::shared_ptr<DislikedIngredientViewModel>> DislikedIngredientViewModel::ListOf(const QString &text)
{
    QList<std::shared_ptr<DislikedIngredientViewModel>> entries;
    for (const QString &piece : text.split(u',', Qt::SkipEmptyParts)) {
        // Trimming serves this test only, and the entry keeps the piece's own blanks: "nuts, ,
        // soy" gives "nuts" and " soy", with its leading blank.
        if (!piece.trimmed().isEmpty())
            entries.append(std::make_shared<DislikedIngredientViewModel>(piece));
    }
    return entries;
}

QString DislikedIngredientViewModel::TextOf(const QList<std::shared_ptr<DislikedIngredientViewModel>> &entries)
{
    QStringList names;
    for (const auto &entry : entries)
        names.append(entry->Name());
    return TasteProfileSaver::ListText(names);
}

} // namespace Orzola::ViewModels::Entities
