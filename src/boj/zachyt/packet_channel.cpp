#include "boj/zachyt/packet_channel.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace zv {
namespace detail {

struct PacketQueue {
    PacketQueue(std::size_t capacity, std::size_t byte_budget) : capacity(capacity), byte_budget(byte_budget) {}

    const std::size_t capacity;
    const std::size_t byte_budget;
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<CapturedPacket> packets;
    std::size_t queued_bytes = 0;
    std::size_t senders = 0;
    bool receiver_alive = true;
};

} // namespace detail

namespace {

void add_sender(const std::shared_ptr<detail::PacketQueue>& queue)
{
    if (!queue)
        return;
    std::lock_guard guard(queue->mutex);
    ++queue->senders;
}

void drop_sender(std::shared_ptr<detail::PacketQueue>& queue)
{
    if (!queue)
        return;
    bool last = false;
    {
        std::lock_guard guard(queue->mutex);
        last = --queue->senders == 0;
    }
    if (last)
        queue->arrived.notify_all();
    queue.reset();
}

} // namespace

PacketSender::PacketSender(std::shared_ptr<detail::PacketQueue> queue) : m_queue(std::move(queue)) { add_sender(m_queue); }

PacketSender::PacketSender(const PacketSender& other) : m_queue(other.m_queue) { add_sender(m_queue); }

PacketSender& PacketSender::operator=(const PacketSender& other)
{
    if (this != &other) {
        auto queue = other.m_queue;
        add_sender(queue);
        drop_sender(m_queue);
        m_queue = std::move(queue);
    }
    return *this;
}

PacketSender& PacketSender::operator=(PacketSender&& other) noexcept
{
    if (this != &other) {
        drop_sender(m_queue);
        m_queue = std::move(other.m_queue);
    }
    return *this;
}

PacketSender::~PacketSender() { drop_sender(m_queue); }

void PacketSender::release() { drop_sender(m_queue); }

SendOutcome PacketSender::try_send(CapturedPacket&& packet) const
{
    if (!m_queue)
        return SendOutcome::Disconnected;
    auto& q = *m_queue;
    {
        std::lock_guard guard(q.mutex);
        if (!q.receiver_alive)
            return SendOutcome::Disconnected;
        std::size_t size = packet.data.size();
        if (q.packets.size() >= q.capacity || size > q.byte_budget - q.queued_bytes)
            return SendOutcome::Full;
        q.queued_bytes += size;
        q.packets.push_back(std::move(packet));
    }
    q.arrived.notify_one();
    return SendOutcome::Sent;
}

PacketReceiver::PacketReceiver(std::shared_ptr<detail::PacketQueue> queue) : m_queue(std::move(queue)) {}

PacketReceiver& PacketReceiver::operator=(PacketReceiver&& other) noexcept
{
    if (this != &other) {
        release();
        m_queue = std::move(other.m_queue);
    }
    return *this;
}

PacketReceiver::~PacketReceiver() { release(); }

void PacketReceiver::release()
{
    if (!m_queue)
        return;
    std::deque<CapturedPacket> freed;
    {
        std::lock_guard guard(m_queue->mutex);
        m_queue->receiver_alive = false;
        freed.swap(m_queue->packets);
        m_queue->queued_bytes = 0;
    }
    m_queue.reset();
}

ReceivedPacket PacketReceiver::receive_until(std::chrono::steady_clock::time_point deadline)
{
    using Status = ReceivedPacket::Status;
    if (!m_queue)
        return {Status::Disconnected, {}};
    auto& q = *m_queue;
    std::unique_lock lock(q.mutex);
    q.arrived.wait_until(lock, deadline, [&] { return !q.packets.empty() || q.senders == 0; });
    if (!q.packets.empty()) {
        ReceivedPacket received{Status::Packet, std::move(q.packets.front())};
        q.packets.pop_front();
        q.queued_bytes -= received.packet.data.size();
        return received;
    }
    return {q.senders == 0 ? Status::Disconnected : Status::TimedOut, {}};
}

ReceivedPacket PacketReceiver::receive_for(std::chrono::milliseconds wait)
{
    return receive_until(std::chrono::steady_clock::now() + wait);
}

PacketChannel make_packet_channel(std::size_t capacity, std::size_t byte_budget)
{
    auto queue = std::make_shared<detail::PacketQueue>(capacity, byte_budget);
    return PacketChannel{PacketSender(queue), PacketReceiver(queue)};
}

} // namespace zv
