#pragma once

#include "Settings/Enumerations.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Orzola::ViewModels {

/// The enumerations that the layers below share, for QML by their member names:
/// `Enumerations.Cuisines`, `Enumerations.Open`.
namespace SharedEnumerations {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(Orzola::Enumerations)
QML_NAMED_ELEMENT(Enumerations)
} // namespace SharedEnumerations

} // namespace Orzola::ViewModels
