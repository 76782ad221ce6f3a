#pragma once

#include <QString>

namespace Orzola::Views::Helpers::IconFont {

/// The family Icon.qml draws its icons with.
QString Family();

/// Registers the icon font's TrueType file, where it is installed, for the family's faces. The
/// font configuration may list the font's compressed copy first, which costs the first icon
/// several milliseconds to unpack. Registering empties the font caches: it belongs before the
/// window's first text. Returns whether the file serves the family; later calls register nothing.
bool UseTrueTypeFile();

} // namespace Orzola::Views::Helpers::IconFont
