/*
 * Lists the network adapters with their IPv4 addresses, state and loopback flag. The system fills
 * one buffer with linked records, which are then copied into NetworkAdapter values, so nothing
 * returned points into that buffer.
 */
#include "platforma/sitove_adaptery.hpp"

#include "platforma/windows/text_windows.hpp"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <cstring>

namespace zv {

Result<std::vector<NetworkAdapter>> list_network_adapters()
{
    constexpr ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    // 8-byte units keep the adapter records aligned.
    std::vector<std::uint64_t> buffer(32768 / 8);
    ULONG size = 0;
    ULONG rc = 0;
    // size goes in as the room available and comes back as the room needed. The list can grow
    // between two calls, so the call repeats until it fits.
    for (;;) {
        size = static_cast<ULONG>(buffer.size() * 8);
        rc = GetAdaptersAddresses(AF_INET, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
        if (rc != ERROR_BUFFER_OVERFLOW)
            break;
        // Rounded up to whole units: 40001 bytes need 5001 units, or 40008 bytes.
        buffer.assign((size + 7) / 8, 0);
    }
    // No matching address is an empty list, not a failure.
    if (rc == ERROR_NO_DATA)
        return std::vector<NetworkAdapter>();
    if (rc != NO_ERROR)
        return Error::from_os(static_cast<int>(rc), "GetAdaptersAddresses");

    std::vector<NetworkAdapter> adapters;
    for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); a != nullptr; a = a->Next) {
        NetworkAdapter adapter;
        if (a->FriendlyName != nullptr)
            adapter.name = windows::to_utf8(a->FriendlyName);
        adapter.up = a->OperStatus == IfOperStatusUp;
        adapter.software_loopback = a->IfType == IF_TYPE_SOFTWARE_LOOPBACK;
        for (auto* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
            const SOCKADDR* sa = u->Address.lpSockaddr;
            if (sa == nullptr || sa->sa_family != AF_INET)
                continue;
            sockaddr_in in;
            std::memcpy(&in, sa, sizeof in);
            Ipv4Address bytes;
            std::memcpy(bytes.data(), &in.sin_addr, 4);
            adapter.ipv4_addresses.push_back(bytes);
        }
        // Added even when it has no IPv4 address.
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}

} // namespace zv
