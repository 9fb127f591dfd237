#pragma once
// The host's network adapters with their IPv4 addresses, as the system lists them.

#include "spolecne/vysledek.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zv {

// Four bytes in network order.
using Ipv4Address = std::array<std::uint8_t, 4>;

struct NetworkAdapter {
    std::string name; // the friendly name; empty when the adapter has none
    bool up = false;  // operationally up (carrier present), not merely enabled
    bool software_loopback = false;
    std::vector<Ipv4Address> ipv4_addresses; // in the order the system gives them
};

// Adapters in the system's order. The error's message names the failed call
// and its os_code holds the system's code.
Result<std::vector<NetworkAdapter>> list_network_adapters();

} // namespace zv
