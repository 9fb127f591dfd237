/*
 * Splits at the last colon because an IPv6 host has colons of its own: "[::1]:80" gives host "::1"
 * and port "80". Neither part is checked, so ":80" gives an empty host.
 */
#include "platforma/tcp_adresa.hpp"

namespace zv {

Result<SocketAddressText> split_socket_address(std::string_view address)
{
    auto colon = address.rfind(':');
    if (colon == std::string_view::npos)
        return Error::from_literal(ErrorKind::InvalidInput, "invalid socket address");
    SocketAddressText out{std::string(address.substr(0, colon)), std::string(address.substr(colon + 1))};
    if (out.host.size() >= 2 && out.host.front() == '[' && out.host.back() == ']')
        out.host = out.host.substr(1, out.host.size() - 2);
    return out;
}

} // namespace zv
