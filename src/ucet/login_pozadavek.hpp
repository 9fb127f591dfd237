#pragma once
// Reading the browser's sign-in callback: one GET of /zv-prihlaseni whose
// query carries `code` and `state`.

#include <optional>
#include <string>
#include <string_view>

namespace zv {

struct LoginAnswer {
    std::string code;
    std::string state;
};

// The first piece "key=value" of `query` whose value is 1 to 200 letters,
// digits, '-' or '_'. Values are taken as they stand: no percent-decoding.
std::optional<std::string_view> login_query_value(std::string_view query, std::string_view key);

// The sign-in carried by the raw bytes of a request, or nullopt when they are
// anything else.
std::optional<LoginAnswer> parse_login_request(std::string_view request_bytes);

} // namespace zv
