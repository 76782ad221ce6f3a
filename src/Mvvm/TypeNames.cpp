/*
 * Gives a variant's type name without its namespaces, preferring the class an object really has
 * over the type it is held as.
 */
#include "Mvvm/TypeNames.h"

#include <QMetaType>
#include <QObject>

namespace Orzola::Mvvm {

namespace {

QString WithoutScope(QString name)
{
    // "Orzola::ViewModels::Entities::RecipeViewModel*" reads "RecipeViewModel".
    if (name.endsWith(QLatin1Char('*')))
        name.chop(1);
    // Only the part before "<" is searched, so "A::Box<B::C>" gives "Box<B::C>" and not "C>".
    const qsizetype arguments = name.indexOf(QLatin1Char('<'));
    const qsizetype scope = name.left(arguments < 0 ? name.size() : arguments).lastIndexOf(QLatin1String("::"));
    return scope < 0 ? name : name.mid(scope + 2);
}

} // namespace

QString SimpleTypeName(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
        const QObject *object = value.value<QObject *>();
        return object ? WithoutScope(QString::fromLatin1(object->metaObject()->className())) : QString();
    }
    // Without this case the name would be Qt's own, "QString".
    if (value.metaType() == QMetaType::fromType<QString>())
        return QStringLiteral("String");
    return WithoutScope(QString::fromLatin1(value.metaType().name()));
}

} // namespace Orzola::Mvvm
