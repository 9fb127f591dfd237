/*
 * Picks the local addresses to capture on and the address each one counts directions against.
 */
#include "boj/zachyt/capture_addresses.hpp"

namespace zv {

std::vector<CaptureAddress> choose_capture_addresses(const std::vector<NetworkAdapter>& adapters)
{
    std::vector<CaptureAddress> chosen;
    for (const auto& adapter : adapters) {
        if (!adapter.up || adapter.software_loopback)
            continue;
        for (const auto& address : adapter.ipv4_addresses) {
            if (address[0] == 169 && address[1] == 254)
                continue;
            chosen.push_back(CaptureAddress{adapter.name, address});
        }
    }
    // Added after the loop, so the result holds at least this entry even when no adapter is up.
    chosen.push_back(CaptureAddress{"loopback", loopback_address});
    return chosen;
}

Ipv4Address own_address_for_counting(const Ipv4Address& address)
{
    if (address[0] == 127)
        return Ipv4Address{0, 0, 0, 0};
    return address;
}

} // namespace zv
