#pragma once

#include <QString>

namespace Orzola::Platform {

/// A new e-mail for the user's mail program: one recipient, a subject and a plain-text body.
struct EmailMessage
{
    QString To;
    QString Subject;
    QString Body;
};

} // namespace Orzola::Platform
