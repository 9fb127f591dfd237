#pragma once
// The per-packet rules of the optional pcap recording: which packets go into
// the file, when a file opens, rotates and closes. Kept by the loop for one
// run; never parked with the meter state.

#include "boj/zachyt/captured_packet.hpp"
#include "boj/zpracovani/pcap_file.hpp"
#include "boj/zpracovani/processing_part.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace zv {

inline constexpr std::uint64_t recording_rotate_above_bytes = 524'287'999;
inline constexpr std::uint64_t recording_prune_reserve = 524'288'000;
inline constexpr std::uint64_t side_connection_byte_cap = 262'144;
inline constexpr std::uint64_t side_connection_window_ms = 59'999;

struct RecordingSettings {
    std::filesystem::path folder;
    // ms since 1970 for the file name and the prune.
    std::function<std::uint64_t()> wall_ms;
    // Told the name of each file as it opens, so that a deletion of the
    // recordings never takes the file being written.
    std::function<void(const std::string& file_name)> opened;
    // A file above this size is closed at the next packet.
    std::uint64_t rotate_above = recording_rotate_above_bytes;
};

class Recorder {
public:
    explicit Recorder(RecordingSettings settings) : m_settings(std::move(settings)) {}

    // One received packet, after the packet path has taken it.
    void record(const PacketView& packet, const PacketStep& step, const ProcessingPart& part,
                ConnectionByteCounters& counters, bool switch_on);

    // The switch found off: close, and forget an open failure.
    void switched_off();
    void close();

    bool is_open() const { return m_file.has_value(); }
    bool open_failed() const { return m_open_failed; }
    std::optional<std::string> file_name() const;
    double file_mib() const;

private:
    bool open_for(const PacketView& packet);
    bool is_side_packet(const PacketView& packet, const PacketStep& step, const ProcessingPart& part,
                        ConnectionByteCounters& counters) const;
    void write(const PacketView& packet);

    RecordingSettings m_settings;
    std::optional<PcapFile> m_file;
    std::uint64_t m_source_index = 0;
    std::uint32_t m_link_type = 0;
    bool m_open_failed = false;
};

} // namespace zv
