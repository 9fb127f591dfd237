/*
 * Decides for each received packet whether it goes into the pcap file, and opens and closes that
 * file as needed. A game packet opens the file and fixes its source and link type; side packets
 * only join a file that is already open, and each side connection has a byte budget. After a
 * failed open or write no new file is opened until switched_off() clears the mark.
 */
#include "boj/zpracovani/recording.hpp"

#include "boj/zpracovani/recordings_folder.hpp"
#include "platforma/novy_soubor.hpp"

namespace zv {

namespace {

bool is_loopback(const std::array<std::uint8_t, 4>& address) { return address[0] == 127; }

} // namespace

void Recorder::record(const PacketView& packet, const PacketStep& step, const ProcessingPart& part,
                      ConnectionByteCounters& counters, bool switch_on)
{
    // Checked before the packet is looked at, so a file may pass the limit by its last packet. If
    // a side packet triggers the close, it is not recorded: only a game packet opens the next
    // file.
    if (m_file && m_file->bytes_written() > m_settings.rotate_above)
        close();
    const bool game_packet = step.game_connection_packet || step.took_over;
    // A game connection seen through another source or link type needs a file of its own.
    if (m_file && game_packet && (packet.source_index != m_source_index || packet.link_type != m_link_type))
        close();
    if (!m_file && game_packet && switch_on && !m_open_failed && !open_for(packet))
        return;
    if (!m_file || packet.source_index != m_source_index || packet.link_type != m_link_type)
        return;
    if (game_packet || is_side_packet(packet, step, part, counters))
        write(packet);
}

bool Recorder::is_side_packet(const PacketView& packet, const PacketStep& step, const ProcessingPart& part,
                              ConnectionByteCounters& counters) const
{
    const auto& game = part.path.game_connection();
    if (!game || game->source_index != packet.source_index || step.segment.kind == SegmentKind::Unusable)
        return false;
    const TcpSegment& s = step.segment;
    auto matches = [&](const std::array<std::uint8_t, 4>& address, std::uint16_t port) {
        if (address != game->source.address)
            return false;
        // Local programs share the loopback addresses, so there the port must match too; elsewhere
        // the game's source address alone is enough.
        return !is_loopback(address) || port == game->source.port;
    };
    if (!matches(s.source_address, s.source_port) && !matches(s.destination_address, s.destination_port))
        return false;
    const GameFlow* flow = part.path.flows().find(*game);
    // The min keeps the unsigned subtraction from wrapping when the flow was seen after the clock
    // base. With the base at 100,000, a flow last seen at 40,001 is 59,999 ms old and passes; one
    // seen at 40,000 does not.
    if (!flow || part.clock_base_ms - std::min(part.clock_base_ms, flow->last_seen) > side_connection_window_ms)
        return false;
    std::uint64_t& bytes = insert_connection_counter(counters, canonical_connection(s.source(), s.destination()));
    // Tested before adding, so the packet that crosses the cap is still written: at 262,143 bytes
    // one more passes, at 262,144 none does. Both directions share one count because the key is
    // canonical.
    if (bytes >= side_connection_byte_cap)
        return false;
    bytes += packet.data.size();
    return true;
}

bool Recorder::open_for(const PacketView& packet)
{
    (void)platforma::prepare_private_folder(m_settings.folder);
    prune_recordings(m_settings.folder, m_settings.wall_ms(), recording_prune_reserve);
    auto file = PcapFile::create_recording(m_settings.folder, m_settings.wall_ms(), packet.link_type);
    if (!file.ok()) {
        m_open_failed = true;
        return false;
    }
    m_file.emplace(std::move(file.value()));
    m_source_index = packet.source_index;
    m_link_type = packet.link_type;
    if (m_settings.opened)
        m_settings.opened(m_file->path().filename().string());
    return true;
}

void Recorder::write(const PacketView& packet)
{
    if (m_file->write_packet(packet.capture_time, packet.data).ok())
        return;
    // A partial record would garble every record behind it.
    close();
    m_open_failed = true;
}

void Recorder::switched_off()
{
    close();
    m_open_failed = false;
}

void Recorder::close()
{
    if (!m_file)
        return;
    (void)m_file->close();
    m_file.reset();
}

std::optional<std::string> Recorder::file_name() const
{
    if (!m_file)
        return std::nullopt;
    return m_file->path().filename().string();
}

double Recorder::file_mib() const
{
    if (!m_file)
        return 0;
    return static_cast<double>(m_file->bytes_written()) / 1048576.0;
}

} // namespace zv
