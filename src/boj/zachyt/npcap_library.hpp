#pragma once
// The capture library (Npcap's wpcap.dll, libpcap on Linux), loaded at run
// time so that the program runs without it.

#include "platforma/dynamicka_knihovna.hpp"
#include "spolecne/vysledek.hpp"

#include <pcap/pcap.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct NpcapFunctions {
    decltype(&pcap_findalldevs) findalldevs = nullptr;
    decltype(&pcap_freealldevs) freealldevs = nullptr;
    decltype(&pcap_open_live) open_live = nullptr;
    decltype(&pcap_datalink) datalink = nullptr;
    decltype(&pcap_compile) compile = nullptr;
    decltype(&pcap_setfilter) setfilter = nullptr;
    decltype(&pcap_freecode) freecode = nullptr;
    decltype(&pcap_next_ex) next_ex = nullptr;
    // Reads what one wake-up brought: the capture threads read with it.
    decltype(&pcap_dispatch) dispatch = nullptr;
    decltype(&pcap_close) close = nullptr;
    // Optional: present in libpcap, absent from wpcap. Linux libpcap's read
    // time-out does not expire on a device without traffic, so where these
    // exist a reader waits on the descriptor instead.
    // Spelled out: Windows' pcap.h declares no pcap_get_selectable_fd.
    int (*get_selectable_fd)(pcap_t*) = nullptr;
    int (*setnonblock)(pcap_t*, int, char*) = nullptr;
};

// Shared by the start function and every capture thread of that start; the
// library is unloaded when the last holder lets go.
class NpcapLibrary {
public:
    NpcapLibrary(DynamicLibrary library, NpcapFunctions functions)
        : m_library(std::move(library)), m_functions(functions)
    {
    }
    const NpcapFunctions& functions() const { return m_functions; }

private:
    DynamicLibrary m_library;
    NpcapFunctions m_functions;
};

using NpcapLibraryRef = std::shared_ptr<const NpcapLibrary>;

// The system's library. The error's message is "kod:npcap_chybi|<detail>":
// "<path>: <loader text>" for a library that does not load (each path tried,
// joined by "; "), "<label> <entry point>: <loader text>" for a missing entry point.
Result<NpcapLibraryRef> load_npcap_library();
Result<NpcapLibraryRef> load_npcap_library_from(const std::vector<std::string>& paths, std::string_view label);

// Where Windows keeps Npcap's library: under SystemRoot, "C:\Windows" when unset.
std::string npcap_dll_path(std::optional<std::string_view> system_root);

} // namespace zv
