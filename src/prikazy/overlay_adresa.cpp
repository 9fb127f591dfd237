#include "prikazy/overlay_adresa.hpp"

#include <array>

namespace zv {

namespace {

bool scheme_char(char c, bool first)
{
    bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first)
        return alpha;
    return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool special_scheme(std::string_view scheme)
{
    for (std::string_view s : {"http", "https", "ws", "wss", "ftp", "file"}) {
        if (scheme == s)
            return true;
    }
    return false;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

} // namespace

Result<std::string> resolve_path_and_query(std::string_view base, std::string_view path, std::string_view query)
{
    std::size_t colon = base.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return Error::from_literal(ErrorKind::Parse, "relative URL without a base");
    for (std::size_t i = 0; i < colon; ++i) {
        if (!scheme_char(base[i], i == 0))
            return Error::from_literal(ErrorKind::Parse, "relative URL without a base");
    }
    std::string scheme = lower(base.substr(0, colon));
    std::string_view rest = base.substr(colon + 1);
    if (!rest.starts_with("//"))
        return Error::from_literal(ErrorKind::Parse, "relative URL with a cannot-be-a-base base");
    rest.remove_prefix(2);
    // The authority ends at the first "/", "?" or "#"; with none of them find_first_of gives npos
    // and substr takes all the rest.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));

    static const char* hex = "0123456789ABCDEF";
    std::string out = scheme + "://" + std::string(authority) + std::string(path) + "?";
    const bool special = special_scheme(scheme);
    // Unsigned, so that bytes from 0x80 up compare and shift as 128 to 255: "é" is C3 A9 and
    // becomes "%C3%A9". A "%" is passed through, so text already encoded is not encoded twice.
    for (unsigned char c : query) {
        bool encode = c <= 0x20 || c >= 0x7F || c == '"' || c == '#' || c == '<' || c == '>' || (special && c == '\'');
        if (encode) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace zv
