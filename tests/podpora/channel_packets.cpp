/*
 * Splits received slabs into single packets. receive_packet first serves what an earlier slab left
 * in g_waiting under the receiver's address, and only then reads the channel again; g_mutex guards
 * that map. A test listener empties it between tests.
 */
#include "podpora/channel_packets.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <mutex>

namespace zv::test {
namespace {

std::mutex g_mutex;
std::map<const PacketReceiver*, std::deque<CapturedPacket>> g_waiting;

// A receiver of the next test may sit where this test's was: what this one
// left unread must not reach it.
class ForgetAtTestEnd final : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        std::lock_guard guard(g_mutex);
        g_waiting.clear();
    }
};

// The initialiser registers the listener during static initialisation, and the listener list takes
// ownership of the object.
const bool g_listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetAtTestEnd);
    return true;
}();

} // namespace

CapturedPacket owned_packet(const PacketView& view)
{
    return CapturedPacket{std::vector<std::uint8_t>(view.data.begin(), view.data.end()), view.source_index,
                          view.capture_time, view.link_type};
}

ReceivedPacket receive_packet(PacketReceiver& receiver, std::chrono::milliseconds wait)
{
    auto& waiting = g_waiting;
    {
        std::lock_guard guard(g_mutex);
        auto it = waiting.find(&receiver);
        if (it != waiting.end() && !it->second.empty()) {
            ReceivedPacket r{ReceivedPacket::Status::Packets, std::move(it->second.front())};
            it->second.pop_front();
            return r;
        }
    }
    // The lock is not held here, so a wait on one receiver does not block threads reading from
    // another.
    ReceivedSlab got = receiver.receive_for(wait);
    if (got.status != ReceivedSlab::Status::Packets)
        return {got.status, {}};
    std::lock_guard guard(g_mutex);
    auto& rest = waiting[&receiver];
    // Packets from index 1 on are queued as copies, because `got` ends with this call; packet 0 is
    // returned directly.
    for (std::size_t i = 1; i < got.slab.size(); ++i)
        rest.push_back(owned_packet(got.slab[i]));
    return {ReceivedPacket::Status::Packets, owned_packet(got.slab[0])};
}

} // namespace zv::test
