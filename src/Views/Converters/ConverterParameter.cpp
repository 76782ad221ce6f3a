/*
 * Sorts out the forms in which "nothing" arrives from QML: undefined as an invalid variant, null
 * as a nullptr variant or a typed null pointer.
 */
#include "Views/Converters/ConverterParameter.h"

#include <QObject>

namespace Orzola::Views::Converters {

bool ConverterParameter::IsGiven(const QVariant &value)
{
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr) {
        return false;
    }
    // A null object reference from QML.
    if (value.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
        // The variant is valid and has a pointer type even when the pointer is null, so the
        // pointer itself is tested.
        return value.value<QObject *>() != nullptr;
    }
    return true;
}

} // namespace Orzola::Views::Converters
