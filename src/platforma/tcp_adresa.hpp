#pragma once
// A "host:port" text as the TCP calls take it, split for the system's resolver.

#include "spolecne/vysledek.hpp"

#include <string>
#include <string_view>

namespace zv {

struct SocketAddressText {
    std::string host;
    std::string port;
};

// The port follows the last colon; [] around an IPv6 host are dropped.
Result<SocketAddressText> split_socket_address(std::string_view address);

} // namespace zv
