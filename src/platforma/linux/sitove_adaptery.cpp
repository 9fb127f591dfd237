#include "platforma/sitove_adaptery.hpp"

#include <cerrno>
#include <cstring>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace zv {

Result<std::vector<NetworkAdapter>> list_network_adapters()
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return Error::from_os(errno, "getifaddrs");

    // getifaddrs gives one entry per interface and address; the adapters keep
    // the order in which their names first appear.
    std::vector<NetworkAdapter> adapters;
    auto adapter_named = [&](const char* name, unsigned flags) -> NetworkAdapter& {
        for (auto& adapter : adapters) {
            if (adapter.name == name)
                return adapter;
        }
        NetworkAdapter fresh;
        fresh.name = name;
        // IFF_RUNNING is the operational state: enabled and with a carrier.
        fresh.up = (flags & IFF_UP) && (flags & IFF_RUNNING);
        fresh.software_loopback = flags & IFF_LOOPBACK;
        adapters.push_back(std::move(fresh));
        return adapters.back();
    };
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name == nullptr)
            continue;
        auto& adapter = adapter_named(entry->ifa_name, entry->ifa_flags);
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        sockaddr_in address;
        std::memcpy(&address, entry->ifa_addr, sizeof address);
        Ipv4Address bytes;
        std::memcpy(bytes.data(), &address.sin_addr.s_addr, 4);
        adapter.ipv4_addresses.push_back(bytes);
    }
    ::freeifaddrs(list);
    return adapters;
}

} // namespace zv
