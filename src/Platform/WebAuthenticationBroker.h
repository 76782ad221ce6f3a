#pragma once

#include "Platform/LoopbackListener.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace Orzola::Platform {

enum class WebAuthenticationStatus {
    Success = 0,
    /// The sign-in ended without an answer: the user closed the page or let it wait too long.
    UserCancel = 1,
    /// The sign-in could not be started.
    ErrorHttp = 2,
};

struct WebAuthenticationResult
{
    WebAuthenticationStatus ResponseStatus = WebAuthenticationStatus::UserCancel;
    /// The callback address the provider returned to, with its query or fragment. Holds tokens:
    /// never log it.
    QString ResponseData;
    quint32 ResponseErrorDetail = 0;
};

struct WebAuthenticationOptions
{
    /// A browser tab that is closed sends nothing, so the wait has to end some time; none
    /// waits as long as the process-wide default (five minutes unless set otherwise).
    std::optional<std::chrono::milliseconds> Timeout;
};

/// Signs in with a web provider in the system browser: the provider returns to a one-shot
/// listener on 127.0.0.1, which accepts only the answer that brings back the random `state`
/// this broker added to the start address. One broker serves one sign-in and must outlive it.
class WebAuthenticationBroker : public QObject
{
    Q_OBJECT

public:
    /// Opens an address in a browser; false when none could be opened.
    using BrowserLauncher = std::function<bool(const QUrl &)>;

    /// Replaces the system browser for every broker of the process; an empty launcher restores it.
    static void SetBrowserLauncher(BrowserLauncher launcher);
    /// Replaces the default wait for an answer for every broker of the process.
    static void SetDefaultTimeout(std::chrono::milliseconds timeout);

    explicit WebAuthenticationBroker(QObject *parent = nullptr);

    /// "http://127.0.0.1:<port>/callback", the redirect address for the start address. The
    /// listener opens on the first call; the address stays the same after the sign-in ended.
    /// Empty when no port could be opened.
    QUrl RedirectUri();

    /// Opens startUri (http or https only), with `state` added to its query, in the browser
    /// and waits for the provider's answer. An answer in the query is accepted as it arrives;
    /// one in the fragment, which browsers keep to themselves, comes back through a small page
    /// served at the callback address. The `state` parameter is taken out of ResponseData.
    QCoro::Task<WebAuthenticationResult> AuthenticateAsync(QUrl startUri, WebAuthenticationOptions options = {});

private:
    LoopbackListener::Response Answer(const LoopbackListener::Request &request);
    LoopbackListener::Response Accept(const QByteArray &parameters, char separator);
    bool CarriesState(const QByteArray &parameters) const;

    LoopbackListener m_listener;
    QByteArray m_state;
    QUrl m_redirectUri;
    bool m_started = false;
    std::optional<QString> m_responseData;
};

} // namespace Orzola::Platform
