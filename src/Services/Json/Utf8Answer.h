#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace Orzola {

/// An answer's body as it came: UTF-8, as a rule.
class Utf8Answer
{
public:
    Utf8Answer() = delete;

    /// read(text) of the bytes themselves, or, when they are no UTF-8, of the text they decode
    /// to (with replacement characters), kept in `decoded` while the result may refer to it.
    /// The bytes are only checked once a read failed, as the parse checks them anyway.
    template <typename Reader>
    static auto Read(const QByteArray &utf8, std::string &decoded, Reader read) -> decltype(read(std::string_view()))
    {
        try {
            return read(std::string_view(utf8.constData(), std::size_t(utf8.size())));
        } catch (const nlohmann::json::parse_error &) {
            if (utf8.isValidUtf8())
                throw;
        }
        decoded = QString::fromUtf8(utf8).toStdString();
        return read(std::string_view(decoded));
    }
};

} // namespace Orzola
