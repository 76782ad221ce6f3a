/*
 * Collects a token, a user name and an accepted encoding through chained setters, then joins them
 * with the platform service's current values into the ordered header list of a new HttpClient. The
 * setters only store text, so their order matters only where two set the same field: the later
 * call wins. Build() leaves the builder unchanged and asks the clock for a fresh time stamp on
 * each call.
 */
#include "Services/Server/HttpClientBuilder.h"

#include "Platform/DeviceInformation.h"
#include "Services/Platform/IPlatformService.h"

#include <QLocale>
#include <QUuid>

#include <cmath>

namespace Orzola {

namespace {

// The peer parses these texts; their form stays as the service knows it.
constexpr auto desktopUserAgent = "Orzola-Windows/%1 (%2/%3; %4/%5)";
constexpr auto phoneUserAgent = "Orzola-WindowsPhone/%1 (%2/%3; %4/%5)";

// A missing GUID gives an empty value, so its header field is still sent, only without content.
QByteArray guidText(const std::optional<QUuid> &guid)
{
    return guid ? guid->toByteArray(QUuid::WithoutBraces) : QByteArray();
}

// Shortest text that reads back as the same double, with a decimal point whatever the locale.
QString coordinateText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// Build() dereferences the platform service without a check, so it must not be null. Unless a
// caller replaces it, the accepted encoding is gzip.
HttpClientBuilder::HttpClientBuilder(std::shared_ptr<IPlatformService> platformService, Clock clock)
    : _acceptedEncoding(QStringLiteral("gzip"))
    , _platformService(std::move(platformService))
    , _clock(std::move(clock))
{
}

HttpClientBuilder &HttpClientBuilder::WithTokenHeader(const QString &token)
{
    _token = token;
    return *this;
}

HttpClientBuilder &HttpClientBuilder::WithUsernameHeader(const QString &username)
{
    _username = username;
    return *this;
}

HttpClientBuilder &HttpClientBuilder::WithAcceptedEncodingHeader(const QString &acceptedEncoding)
{
    _acceptedEncoding = acceptedEncoding;
    return *this;
}

HttpClientBuilder &HttpClientBuilder::WithAuthenticationHeaders(const std::optional<User> &user)
{
    // A present user overwrites both values, even with empty ones; an empty token then makes
    // Build() leave out all three authentication fields.
    if (user) {
        _token = user->Token;
        _username = user->Username;
    }
    return *this;
}

HttpClient HttpClientBuilder::Build() const
{
    IPlatformService &platform = *_platformService;
    HttpClient::HeaderList headers;
    // Appends without looking for an earlier field of the same name; the order of the calls is the
    // order of the list.
    const auto add = [&headers](const char *name, const QString &value) {
        headers.append({QByteArray(name), value.toUtf8()});
    };

    // One arg() call with all five values fills the places in a single pass, so a "%1" inside a
    // device name stays plain text.
    add("User-Agent", QString::fromLatin1(Platform::DeviceInformation::IsMobile() ? phoneUserAgent : desktopUserAgent)
                          .arg(platform.AppVersion(), platform.OperatingSystem(), platform.OperatingSystemVersion(),
                               platform.DeviceName(), platform.DeviceVersion()));
    add("x-orzola-device-info", QStringLiteral("%1, %2; %3; %4")
                                    .arg(platform.DeviceName(), platform.DeviceVersion(),
                                         platform.OperatingSystemVersion(), platform.AppVersion()));
    add("x-orzola-tracking-time-stamp", GetUtcEpoch());
    headers.append({QByteArrayLiteral("x-orzola-tracking-id"), guidText(platform.InstallationGuid())});
    headers.append({QByteArrayLiteral("x-orzola-tracking-session"), guidText(platform.SessionGuid())});
    add("x-orzola-time-zone", platform.TimeZone());
    const std::optional<double> latitude = platform.Latitude();
    const std::optional<double> longitude = platform.Longitude();
    // Half a position is useless, so both coordinates must be known: 52.5 and 13.4 give "52.5,
    // 13.4", a latitude alone gives no field.
    if (latitude && longitude) {
        add("x-orzola-tracking-lat-long",
            coordinateText(*latitude) + QStringLiteral(", ") + coordinateText(*longitude));
    }
    add("x-orzola-locale", platform.Locale());
    if (!_acceptedEncoding.isEmpty()) {
        add("Accept-Encoding", _acceptedEncoding);
    }
    if (!_token.isEmpty()) {
        add("X-Orzola-Auth-Token", _token);
        add("X-Orzola-Auth-Type", QStringLiteral("orzola"));
    }
    // A user name without its token is a half sign-in that the service answers with 401.
    if (!_username.isEmpty() && !_token.isEmpty()) {
        add("x-orzola-tracking-username", _username);
    }
    return HttpClient(std::move(headers));
}

QString HttpClientBuilder::GetUtcEpoch() const
{
    // 1499 ms gives 1.499 and so "1", 1500 ms gives "2". The cast to an integer keeps the text
    // free of a decimal point or an exponent.
    const double seconds = double(_clock().toMSecsSinceEpoch()) * 1e-3;
    return QString::number(qint64(std::round(seconds)));
}

} // namespace Orzola
