/*
 * Judges a request by its first line alone and takes the two sign-in values from it. The bytes are
 * made valid UTF-8, the line is split into words, and the second word must be the callback path
 * followed by a query. A failed step ends in nullopt, so a LoginAnswer made here holds two values
 * that passed is_login_value.
 */
#include "ucet/login_pozadavek.hpp"

#include "spolecne/utf8.hpp"

namespace zv {

namespace {

constexpr std::string_view callback_path = "/zv-prihlaseni";
constexpr std::size_t max_value_length = 200;

bool is_value_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The percent sign and the plus are not allowed, so an encoded value is refused instead of being
// passed on undecoded.
bool is_login_value(std::string_view v)
{
    if (v.empty() || v.size() > max_value_length)
        return false;
    for (char c : v) {
        if (!is_value_char(c))
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string_view> login_query_value(std::string_view query, std::string_view key)
{
    std::size_t start = 0;
    // A piece with the right key but an unfit value does not end the search. With the key "code",
    // the query "code=&x&code=ab1" skips the empty value, then "x" for want of an equals sign, and
    // gives "ab1".
    for (;;) {
        std::size_t amp = query.find('&', start);
        std::string_view piece = query.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        std::size_t eq = piece.find('=');
        if (eq != std::string_view::npos && piece.substr(0, eq) == key) {
            // This view points into the caller's query and is valid only as long as that text is.
            std::string_view value = piece.substr(eq + 1);
            if (is_login_value(value))
                return value;
        }
        if (amp == std::string_view::npos)
            return std::nullopt;
        start = amp + 1;
    }
}

std::optional<LoginAnswer> parse_login_request(std::string_view request_bytes)
{
    std::string text = utf8_lossy(request_bytes);
    std::string_view line = text;
    // Without a line feed the whole text counts as the first line.
    if (std::size_t lf = line.find('\n'); lf != std::string_view::npos) {
        line = line.substr(0, lf);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
    }
    if (line.empty())
        return std::nullopt;

    auto words = split_unicode_whitespace(line);
    // The method must match in capitals; a third word, the HTTP version, is not checked.
    if (words.size() < 2 || words[0] != "GET")
        return std::nullopt;
    std::string_view target = words[1];
    std::size_t question = target.find('?');
    if (question == std::string_view::npos || target.substr(0, question) != callback_path)
        return std::nullopt;
    std::string_view query = target.substr(question + 1);

    auto code = login_query_value(query, "code");
    if (!code)
        return std::nullopt;
    auto state = login_query_value(query, "state");
    if (!state)
        return std::nullopt;
    // The values are still views into storage local to this function, hence the copies.
    return LoginAnswer{std::string(*code), std::string(*state)};
}

} // namespace zv
