#pragma once
// Names of the capture's threads, as the system shows them.

#include <cstdint>
#include <string>

namespace zv {

inline std::string raw_capture_thread_name(std::uint64_t source_index)
{
    return "boj-vlastni-" + std::to_string(source_index);
}

inline std::string npcap_capture_thread_name(std::uint64_t source_index)
{
    return "boj-npcap-" + std::to_string(source_index);
}

inline constexpr const char* firewall_thread_name = "boj-firewall";

} // namespace zv
