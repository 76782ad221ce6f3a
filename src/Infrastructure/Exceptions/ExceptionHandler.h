#pragma once

#include <QMap>
#include <QString>

#include <exception>

namespace Orzola {

/// The failure policy: turns a failure that nobody caught into the server-error or
/// network-error alert and reports what is neither a known server failure nor a network
/// failure. Services come from the container at each call.
class ExceptionHandler
{
public:
    /// Decides on the UI thread and returns after the decision ran there.
    static void HandleException(std::exception_ptr ex);
    static void SendException(std::exception_ptr ex);
    static void SendException(std::exception_ptr ex, const QMap<QString, QString> &properties);

    /// Makes HandleException the MVVM layer's failure hook and SendException its report hook.
    static void Install();
};

} // namespace Orzola
