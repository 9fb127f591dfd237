/*
 * Decides whether an address may be opened and returns it with its scheme in lower case. The
 * checks run from cheap to specific: empty text, blanks and control characters, scheme, host part,
 * and last the configured scope. The first that fails ends the check with an InvalidInput error
 * quoting at most 200 bytes of the address.
 */
#include "shell/facility/opener_rozsah.hpp"

#include "kontext/opravneni.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace zv::facility {

Result<std::string> check_open_url(const std::vector<std::string>& scope, std::string_view url)
{
    auto refuse = [&](std::string_view why) -> Error {
        return Error::from_literal(ErrorKind::InvalidInput, "the opener refuses \"" + std::string(url.substr(0, 200))
                                                                + "\": " + std::string(why));
    };
    if (url.empty())
        return refuse("it is empty");
    // A blank or control character could end the address early in a handler's
    // command line, or hide what is really opened.
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; }))
        return refuse("it holds a blank or a control character");
    auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return refuse("it has no scheme");
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    static constexpr std::array<std::string_view, 4> allowed = {"mailto", "tel", "http", "https"};
    if (std::find(allowed.begin(), allowed.end(), scheme) == allowed.end())
        return refuse("only mailto:, tel:, http: and https: addresses may be opened");
    std::string normal = scheme + std::string(url.substr(colon));
    if ((scheme == "http" || scheme == "https") && (normal.size() <= scheme.size() + 3
                                                    || normal.compare(scheme.size(), 3, "://") != 0))
        return refuse("a web address needs a host");
    if (!scope_allows(scope, normal))
        return refuse("it is outside the opener's scope");
    return normal;
}

} // namespace zv::facility
