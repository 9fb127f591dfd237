#pragma once
// Which local IPv4 addresses the raw-socket source opens a socket for.

#include "platforma/sitove_adaptery.hpp"

#include <string>
#include <vector>

namespace zv {

struct CaptureAddress {
    std::string name; // the adapter's friendly name
    Ipv4Address address;
};

inline constexpr Ipv4Address loopback_address = {127, 0, 0, 1};

// Every IPv4 address of each up adapter that is not a software loopback,
// leaving out link-local 169.254/16, in the adapters' order; then the entry
// ("loopback", 127.0.0.1).
std::vector<CaptureAddress> choose_capture_addresses(const std::vector<NetworkAdapter>& adapters);

// The address a capture thread counts directions against: its own, except
// that a 127/8 address counts nothing (0.0.0.0).
Ipv4Address own_address_for_counting(const Ipv4Address& address);

} // namespace zv
