#pragma once

#include "Platform/DataPackage.h"

namespace Orzola::ViewModels {

/// What sharing the application itself offers: a recommendation carrying the share link.
/// The feedback screen and the menu's invitation share the same content.
class AppInvitation
{
public:
    static inline const QString Title = QStringLiteral("You have to try this great recipe app...");
    static inline const QString Text = QStringLiteral(
        "I just found a great free Linux app called Orzola. It is a recipe inspiration app that learns your tastes "
        "and makes personalized recipe suggestions. You should try it out.");

    /// The package for the share link `shareLink`: title, HTML (the link twice), text and link.
    static Platform::DataPackage Package(const QString &shareLink);
    /// The same for the configured share link.
    static Platform::DataPackage Package();
};

} // namespace Orzola::ViewModels
