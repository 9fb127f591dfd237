/*
 * Carries slabs of packets from several senders to one receiver through a ring bounded by both
 * packet count and packet bytes. A sender fills a slab of its own and sends it, which either moves
 * its storage into the ring or copies a small one into the last queued slab. The receiver moves
 * storage out, and when its slab is destroyed or given back the storage joins the spare list for
 * the next sender. The queue's mutex guards the ring, the spare list and the counters. The sender
 * count and receiver_alive tell each side when the other is gone.
 */
#include "boj/zachyt/packet_channel.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

namespace zv {
namespace detail {

// Places a packet by offset and not by pointer, so merging slabs only has to shift the offset.
struct PacketRecord {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::uint64_t source_index = 0;
    std::uint64_t capture_time = 0;
    std::uint32_t link_type = 0;
};

struct SlabStorage {
    // The bytes start uninitialised, as they are read only where a record points. Records get
    // their full room up front, so adding one within packet_slab_packets does not allocate, even
    // under the queue's lock.
    explicit SlabStorage(std::size_t room)
        : bytes(std::make_unique_for_overwrite<std::uint8_t[]>(room)), capacity(room)
    {
        records.reserve(packet_slab_packets);
    }

    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t capacity = 0;
    // The end of the taken bytes. It can exceed the sum of the record lengths, because keep_block
    // may also take bytes that no packet covers.
    std::size_t used = 0;
    std::vector<PacketRecord> records;

    void clear()
    {
        used = 0;
        records.clear();
    }
};

using Storage = std::unique_ptr<SlabStorage>;

struct PacketQueue {
    // Capacity is raised to at least 1 because ring positions are taken modulo it. The ring is
    // sized from the raised member, which is declared first and so initialised first, and not from
    // the parameter of the same name.
    PacketQueue(std::size_t capacity, std::size_t byte_budget)
        : capacity(std::max<std::size_t>(capacity, 1)), byte_budget(byte_budget), ring(this->capacity)
    {
        spare.reserve(this->capacity + kSpareSlack);
    }

    // Slabs handed back beyond what the ring can hold are rare; room for them
    // is set aside so that handing one back never allocates.
    static constexpr std::size_t kSpareSlack = 256;
    // Free slabs kept for reuse; more are freed by the next sender that takes one.
    static constexpr std::size_t kKeptSpare = 16;
    // A small slab joins the last queued one instead of holding a slab of its
    // own: a receiver that falls behind then pins about the bytes queued, not
    // a slab per packet.
    static constexpr std::size_t kMergeBytes = 16 * 1024;

    const std::size_t capacity;
    const std::size_t byte_budget;
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Storage> ring; // queued slabs, oldest at head
    std::size_t head = 0;
    // Never above queued_packets, since a queued slab holds at least one packet. As queued_packets
    // stays within capacity, a send that passes the limit finds a free ring position.
    std::size_t count = 0;
    std::size_t queued_packets = 0;
    std::size_t queued_bytes = 0;
    std::vector<Storage> spare;
    std::size_t senders = 0;
    bool receiver_alive = true;
    // Set only while the receiver sleeps, so that senders can skip the notify at other times.
    bool receiver_waiting = false;

    // With capacity 8, head 6 and count 3 the last slab is at (6 + 3 - 1) % 8 = 0, and the next
    // one goes to position 1.
    SlabStorage* tail() { return count == 0 ? nullptr : ring[(head + count - 1) % capacity].get(); }
};

// Counts packet bytes only, without gaps. The byte budget is kept in this measure, both when a
// slab is queued and when it is received.
std::size_t packet_bytes(const SlabStorage& s)
{
    std::size_t sum = 0;
    for (const PacketRecord& r : s.records)
        sum += r.length;
    return sum;
}

} // namespace detail

namespace {

using detail::PacketQueue;
using detail::SlabStorage;
using detail::Storage;

Storage fresh_storage() { return std::make_unique<SlabStorage>(packet_slab_bytes); }

void add_sender(const std::shared_ptr<PacketQueue>& queue)
{
    if (!queue)
        return;
    std::lock_guard guard(queue->mutex);
    ++queue->senders;
}

// The last sender to go wakes the receiver, which would otherwise sleep on to its deadline before
// seeing the disconnect. The reference is let go only after the notify, as it may be the one that
// keeps the queue alive. It is null afterwards, so a second call does nothing.
void drop_sender(std::shared_ptr<PacketQueue>& queue)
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

// Takes a free slab, and the free slabs beyond those kept, under the lock.
// While slabs are queued they all come back soon, so only a caught-up
// receiver lets the extra ones go.
Storage take_spare(PacketQueue& q, std::vector<Storage>& excess)
{
    // The excess goes to the caller's vector so that its memory is freed after the lock. With
    // nothing queued and 20 spare slabs, 4 become excess, one is handed out and 15 stay.
    while (q.count == 0 && q.spare.size() > PacketQueue::kKeptSpare) {
        excess.push_back(std::move(q.spare.back()));
        q.spare.pop_back();
    }
    if (q.spare.empty())
        return nullptr;
    Storage s = std::move(q.spare.back());
    q.spare.pop_back();
    return s;
}

// A slab that grew for a jumbo packet goes back to the usual room.
Storage usable(Storage s)
{
    if (!s || s->capacity != packet_slab_bytes)
        return fresh_storage();
    // Slabs come home with their old records still in them, so they are emptied here, on reuse.
    s->clear();
    return s;
}

} // namespace

// --- PacketSlab

PacketSlab::PacketSlab(std::unique_ptr<detail::SlabStorage> storage, std::shared_ptr<detail::PacketQueue> home)
    : m_storage(std::move(storage)), m_home(std::move(home))
{
}

PacketSlab::PacketSlab() = default;

PacketSlab::PacketSlab(PacketSlab&& other) noexcept = default;

PacketSlab& PacketSlab::operator=(PacketSlab&& other) noexcept
{
    if (this != &other) {
        // Takes over the old storage and sends it home at the end of this block. That locks the
        // home queue's mutex, so a slab must not be assigned while that lock is held.
        PacketSlab old(std::move(*this));
        m_storage = std::move(other.m_storage);
        m_home = std::move(other.m_home);
    }
    return *this;
}

PacketSlab::~PacketSlab()
{
    if (!m_storage || !m_home)
        return;
    std::lock_guard guard(m_home->mutex);
    // Pushes only within the reserved room, so the destructor does not allocate. Storage that does
    // not fit is freed with the members, after the guard has unlocked.
    if (m_home->spare.size() < m_home->spare.capacity())
        m_home->spare.push_back(std::move(m_storage));
    // Otherwise freed here: only when far more slabs exist than the ring holds.
}

std::size_t PacketSlab::size() const { return m_storage ? m_storage->records.size() : 0; }

std::size_t PacketSlab::bytes() const { return m_storage ? detail::packet_bytes(*m_storage) : 0; }

// The index is not checked. The view points into the slab's storage, so it must not be used once
// the slab is cleared, sent or destroyed.
PacketView PacketSlab::operator[](std::size_t i) const
{
    const detail::PacketRecord& r = m_storage->records[i];
    return PacketView{{m_storage->bytes.get() + r.offset, r.length}, r.source_index, r.capture_time, r.link_type};
}

// Offers space for one write without taking it; commit or keep_block does that. An empty span
// means the slab should be sent first. With 100 bytes free, room(200) is empty if the slab holds a
// packet, but an empty slab gets a new buffer of exactly 200 bytes.
std::span<std::uint8_t> PacketSlab::room(std::size_t max_bytes)
{
    if (!m_storage)
        m_storage = fresh_storage();
    SlabStorage& s = *m_storage;
    if (s.records.size() >= packet_slab_packets)
        return {};
    if (s.capacity - s.used >= max_bytes)
        return {s.bytes.get() + s.used, max_bytes};
    if (!s.records.empty())
        return {};
    s.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(max_bytes);
    s.capacity = max_bytes;
    s.used = 0;
    return {s.bytes.get(), max_bytes};
}

// Takes the first length bytes of the span room gave, so room must come first and length must fit
// in it. After a packet of 60 bytes at offset 0 the next one starts at 60.
void PacketSlab::commit(std::size_t length, std::uint64_t source_index, std::uint64_t capture_time,
                        std::uint32_t link_type)
{
    SlabStorage& s = *m_storage;
    s.records.push_back(detail::PacketRecord{s.used, length, source_index, capture_time, link_type});
    s.used += length;
}

// Records a packet inside a block written to the span from room, without moving used, so several
// packets can share one base. With used at 500, place(16, 60) puts a packet at 516;
// keep_block(200) then moves used to 700 and must come after the block's last place.
void PacketSlab::place(std::size_t offset, std::size_t length, std::uint64_t source_index, std::uint64_t capture_time,
                       std::uint32_t link_type)
{
    SlabStorage& s = *m_storage;
    s.records.push_back(detail::PacketRecord{s.used + offset, length, source_index, capture_time, link_type});
}

void PacketSlab::keep_block(std::size_t bytes) { m_storage->used += bytes; }

bool PacketSlab::append(std::span<const std::uint8_t> data, std::uint64_t source_index, std::uint64_t capture_time,
                        std::uint32_t link_type)
{
    std::span<std::uint8_t> into = room(data.size());
    if (into.size() < data.size() || (into.empty() && !data.empty()))
        return false;
    // Needed for a packet without bytes: room answers an empty span both for a full slab and for a
    // request of 0, so the check above cannot tell them apart.
    if (m_storage->records.size() >= packet_slab_packets)
        return false;
    if (!data.empty())
        std::memcpy(into.data(), data.data(), data.size());
    commit(data.size(), source_index, capture_time, link_type);
    return true;
}

void PacketSlab::clear()
{
    if (m_storage)
        m_storage->clear();
}

// --- PacketSender

PacketSender::PacketSender(std::shared_ptr<detail::PacketQueue> queue) : m_queue(std::move(queue)) { add_sender(m_queue); }

PacketSender::PacketSender(const PacketSender& other) : m_queue(other.m_queue) { add_sender(m_queue); }

// Counts one sender more on the new queue and one fewer on the old; if both are the same queue,
// the count ends as it began.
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
        // The other sender's place in the count moves along with the pointer, so nothing is added,
        // and its destructor finds null.
        m_queue = std::move(other.m_queue);
    }
    return *this;
}

PacketSender::~PacketSender() { drop_sender(m_queue); }

void PacketSender::release() { drop_sender(m_queue); }

// Only the spare list is touched under the lock; allocating a fresh slab and freeing the excess
// happen after it. Without a queue the slab has no storage until room first needs it.
PacketSlab PacketSender::take_slab() const
{
    if (!m_queue)
        return PacketSlab();
    std::vector<Storage> excess;
    Storage s;
    {
        std::lock_guard guard(m_queue->mutex);
        s = take_spare(*m_queue, excess);
    }
    return PacketSlab(usable(std::move(s)), m_queue);
}

// Full and Disconnected leave the slab as it was, so the caller can try again or drop it. After
// Sent it is empty and ready to fill, either cleared or given other storage. An empty slab counts
// as Sent without a look at the receiver.
SendOutcome PacketSender::try_send(PacketSlab& slab) const
{
    if (!m_queue)
        return SendOutcome::Disconnected;
    if (slab.empty())
        return SendOutcome::Sent;
    auto& q = *m_queue;
    SlabStorage& mine = *slab.m_storage;
    const std::size_t packets = mine.records.size();
    const std::size_t bytes = detail::packet_bytes(mine);
    std::vector<Storage> excess;
    Storage replacement;
    bool merged = false;
    bool wake = false;
    {
        std::lock_guard guard(q.mutex);
        if (!q.receiver_alive)
            return SendOutcome::Disconnected;
        // The subtraction cannot underflow, as queued_bytes never passes the budget. With a budget
        // of 1000 and 900 queued, 100 bytes fit and 101 are Full. A slab larger than the whole
        // budget is Full even on an empty queue.
        if (q.queued_packets + packets > q.capacity || bytes > q.byte_budget - q.queued_bytes)
            return SendOutcome::Full;
        SlabStorage* last = q.tail();
        // The last queued slab may be written to, because the receiver takes slabs out under this
        // same lock. The used bytes are copied whole, gaps included, so one shift fits each
        // record: with 3000 bytes used there, offset 100 becomes 3100.
        if (last && mine.used <= PacketQueue::kMergeBytes && last->capacity - last->used >= mine.used
            && last->records.size() + packets <= packet_slab_packets) {
            std::memcpy(last->bytes.get() + last->used, mine.bytes.get(), mine.used);
            for (detail::PacketRecord r : mine.records) {
                r.offset += last->used;
                last->records.push_back(r);
            }
            last->used += mine.used;
            merged = true;
        } else {
            q.ring[(q.head + q.count) % q.capacity] = std::move(slab.m_storage);
            ++q.count;
            replacement = take_spare(q, excess);
        }
        q.queued_packets += packets;
        q.queued_bytes += bytes;
        // Read under the lock that the receiver holds when it sets the flag, so a receiver about
        // to sleep is not missed.
        wake = q.receiver_waiting;
    }
    if (wake)
        q.arrived.notify_one();
    // Only a merged slab still owns what mine refers to. In the other case that storage is in the
    // ring or already with the receiver and must not be touched.
    if (merged) {
        mine.clear();
        return SendOutcome::Sent;
    }
    slab.m_storage = usable(std::move(replacement));
    slab.m_home = m_queue;
    return SendOutcome::Sent;
}

// Sends one packet without the caller keeping a slab. Small packets are written straight into
// queued storage; larger ones, and small ones that find neither room nor a fitting spare slab, go
// through a slab of their own.
SendOutcome PacketSender::try_send(const PacketView& packet) const
{
    if (!m_queue)
        return SendOutcome::Disconnected;
    const std::size_t size = packet.data.size();
    if (size <= PacketQueue::kMergeBytes) {
        // One lock: the packet joins the last queued slab, or fills a free one.
        auto& q = *m_queue;
        bool wake = false;
        {
            std::lock_guard guard(q.mutex);
            if (!q.receiver_alive)
                return SendOutcome::Disconnected;
            if (q.queued_packets + 1 > q.capacity || size > q.byte_budget - q.queued_bytes)
                return SendOutcome::Full;
            SlabStorage* into = q.tail();
            if (!into || into->capacity - into->used < size || into->records.size() >= packet_slab_packets) {
                into = nullptr;
                // A spare slab of another size is left for take_slab, which replaces it, as usable
                // allocates and so stays outside the lock.
                if (!q.spare.empty() && q.spare.back()->capacity == packet_slab_bytes) {
                    Storage s = std::move(q.spare.back());
                    q.spare.pop_back();
                    s->clear();
                    into = s.get();
                    q.ring[(q.head + q.count) % q.capacity] = std::move(s);
                    ++q.count;
                }
            }
            if (into) {
                if (size > 0)
                    std::memcpy(into->bytes.get() + into->used, packet.data.data(), size);
                into->records.push_back(detail::PacketRecord{into->used, size, packet.source_index,
                                                             packet.capture_time, packet.link_type});
                into->used += size;
                q.queued_packets += 1;
                q.queued_bytes += size;
                wake = q.receiver_waiting;
            }
            if (into && !wake)
                return SendOutcome::Sent;
        }
        if (wake) {
            q.arrived.notify_one();
            return SendOutcome::Sent;
        }
    }
    // The lock was let go in between, so try_send checks the receiver and both limits afresh.
    PacketSlab slab = take_slab();
    (void)slab.append(packet);
    return try_send(slab);
}

// Answers false only for a missing queue or receiver. If the queue is full, a slab of 40 packets
// adds 40 to dropped and is cleared, so after true the caller can go on filling it.
bool PacketSender::send_or_drop(PacketSlab& slab, std::atomic<std::uint64_t>& dropped) const
{
    const std::size_t packets = slab.size();
    const SendOutcome sent = try_send(slab);
    if (sent == SendOutcome::Full) {
        dropped.fetch_add(packets);
        slab.clear();
    }
    return sent != SendOutcome::Disconnected;
}

// --- PacketReceiver

PacketReceiver::PacketReceiver(std::shared_ptr<detail::PacketQueue> queue) : m_queue(std::move(queue)) {}

PacketReceiver::PacketReceiver(PacketReceiver&& other) noexcept = default;

// Keeps the slab until the next receive_until, which hands it home under the lock it takes anyway.
void PacketReceiver::give_back(PacketSlab&& slab)
{
    m_given_back = std::move(slab); // a slab given back before goes home now
}

PacketReceiver& PacketReceiver::operator=(PacketReceiver&& other) noexcept
{
    if (this != &other) {
        release();
        m_queue = std::move(other.m_queue);
        m_given_back = std::move(other.m_given_back);
    }
    return *this;
}

PacketReceiver::~PacketReceiver() { release(); }

void PacketReceiver::release()
{
    // Must come before the lock below, because sending this slab home locks the same mutex.
    m_given_back = PacketSlab{};
    if (!m_queue)
        return;
    std::vector<Storage> freed;
    {
        std::lock_guard guard(m_queue->mutex);
        // From here on, sending a slab that holds packets answers Disconnected. The queued slabs
        // are moved out under the lock and freed after it.
        m_queue->receiver_alive = false;
        for (; m_queue->count > 0; --m_queue->count) {
            freed.push_back(std::move(m_queue->ring[m_queue->head]));
            m_queue->head = (m_queue->head + 1) % m_queue->capacity;
        }
        m_queue->queued_packets = 0;
        m_queue->queued_bytes = 0;
    }
    m_queue.reset();
}

ReceivedSlab PacketReceiver::receive_until(std::chrono::steady_clock::time_point deadline)
{
    using Status = ReceivedSlab::Status;
    if (!m_queue)
        return {Status::Disconnected, {}};
    auto& q = *m_queue;
    // Declared before the lock, so if the spare list has no room the storage is freed only after
    // unlocking.
    Storage given_back;
    if (m_given_back.m_storage && m_given_back.m_home == m_queue)
        given_back = std::move(m_given_back.m_storage);
    std::unique_lock lock(q.mutex);
    if (given_back && q.spare.size() < q.spare.capacity())
        q.spare.push_back(std::move(given_back));
    // Sleeps only with nothing queued and a sender left. The predicate is tested under the lock,
    // so a wake-up without cause goes back to sleep until the deadline.
    if (q.count == 0 && q.senders != 0) {
        q.receiver_waiting = true;
        q.arrived.wait_until(lock, deadline, [&] { return q.count != 0 || q.senders == 0; });
        q.receiver_waiting = false;
    }
    // Looked at before the sender count, so slabs queued by senders that have since gone are still
    // delivered; Disconnected comes only once the queue is empty.
    if (q.count != 0) {
        Storage s = std::move(q.ring[q.head]);
        q.head = (q.head + 1) % q.capacity;
        --q.count;
        // Merged packets leave with the slab they joined: sends of 3 and 5 packets that share a
        // slab take 8 off here.
        q.queued_packets -= s->records.size();
        q.queued_bytes -= detail::packet_bytes(*s);
        lock.unlock();
        return {Status::Packets, PacketSlab(std::move(s), m_queue)};
    }
    return {q.senders == 0 ? Status::Disconnected : Status::TimedOut, {}};
}

ReceivedSlab PacketReceiver::receive_for(std::chrono::milliseconds wait)
{
    return receive_until(std::chrono::steady_clock::now() + wait);
}

// The sender in the answer counts as one itself, so the receiver sees Disconnected only after that
// one and its copies are released.
PacketChannel make_packet_channel(std::size_t capacity, std::size_t byte_budget)
{
    auto queue = std::make_shared<detail::PacketQueue>(capacity, byte_budget);
    return PacketChannel{PacketSender(queue), PacketReceiver(queue)};
}

} // namespace zv
