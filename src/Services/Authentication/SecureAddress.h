#pragma once

#include <QUrl>

namespace Orzola {

/// The rule for every address that a password, token or code is sent to: https, or plain
/// http to the loopback interface, where nothing crosses a network.
class SecureAddress
{
public:
    SecureAddress() = delete;

    static bool IsSecure(const QUrl &address);
    /// Throws std::invalid_argument, without a request, where the address is not secure.
    static void Require(const QUrl &address);
};

} // namespace Orzola
