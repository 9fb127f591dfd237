#include "podpora/channel_packets.hpp"

#include <deque>
#include <map>
#include <mutex>

namespace zv::test {

CapturedPacket owned_packet(const PacketView& view)
{
    return CapturedPacket{std::vector<std::uint8_t>(view.data.begin(), view.data.end()), view.source_index,
                          view.capture_time, view.link_type};
}

ReceivedPacket receive_packet(PacketReceiver& receiver, std::chrono::milliseconds wait)
{
    static std::mutex mutex;
    static std::map<const PacketReceiver*, std::deque<CapturedPacket>> waiting;
    {
        std::lock_guard guard(mutex);
        auto it = waiting.find(&receiver);
        if (it != waiting.end() && !it->second.empty()) {
            ReceivedPacket r{ReceivedPacket::Status::Packets, std::move(it->second.front())};
            it->second.pop_front();
            return r;
        }
    }
    ReceivedSlab got = receiver.receive_for(wait);
    if (got.status != ReceivedSlab::Status::Packets)
        return {got.status, {}};
    std::lock_guard guard(mutex);
    auto& rest = waiting[&receiver];
    for (std::size_t i = 1; i < got.slab.size(); ++i)
        rest.push_back(owned_packet(got.slab[i]));
    return {ReceivedPacket::Status::Packets, owned_packet(got.slab[0])};
}

} // namespace zv::test
