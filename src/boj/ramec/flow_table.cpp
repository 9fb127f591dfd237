/*
 * Stores flows in a hash map with a small pointer index in front, and recycles the nodes of flows
 * that leave. find tries the index before the map; find_or_insert makes room through evict and
 * reuses a spare node if there is one. An index pointer must not outlive its flow's stay in the
 * map, so remove, clear and evict each reset the index.
 */
#include "boj/ramec/flow_table.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace zv {

// Only spreads ordinary keys over the slots; a chosen collision costs the
// map's lookup, no more.
std::size_t FlowTable::slot_of(const ConnectionKey& key)
{
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::memcpy(&a, key.source.address.data(), 4);
    std::memcpy(&b, key.destination.address.data(), 4);
    const std::uint64_t x = (std::uint64_t{a} << 32 | b) ^ (std::uint64_t{key.source.port} << 16 | key.destination.port)
                          ^ (key.source_index << 48);
    // The top 8 bits of the product give a slot from 0 to 255.
    return static_cast<std::size_t>((x * 0x9E3779B97F4A7C15ULL) >> 56) % kIndexSlots;
}

void FlowTable::forget() { std::fill(std::begin(m_index), std::end(m_index), nullptr); }

GameFlow* FlowTable::find(const ConnectionKey& key)
{
    GameFlow*& slot = m_index[slot_of(key)];
    // Different keys can share a slot, so the full key is compared; on a mismatch the map decides
    // and its hit takes over the slot.
    if (slot && slot->key == key)
        return slot;
    auto it = m_flows.find(key);
    if (it == m_flows.end())
        return nullptr;
    slot = &it->second;
    return slot;
}

const GameFlow* FlowTable::find(const ConnectionKey& key) const
{
    auto it = m_flows.find(key);
    return it == m_flows.end() ? nullptr : &it->second;
}

GameFlow& FlowTable::find_or_insert(const ConnectionKey& key, const std::optional<ConnectionKey>& game_connection)
{
    if (GameFlow* flow = find(key))
        return *flow;
    // May drop other flows, so pointers to them must not be kept across this call.
    if (m_flows.size() >= kMaxFlows)
        evict(game_connection);
    if (m_spare.empty()) {
        GameFlow& flow = m_flows[key];
        flow.key = key;
        return flow;
    }
    Map::node_type node = std::move(m_spare.back());
    m_spare.pop_back();
    node.key() = key;
    node.mapped().key = key;
    return m_flows.insert(std::move(node)).position->second;
}

bool FlowTable::remove(const ConnectionKey& key)
{
    Map::node_type node = m_flows.extract(key);
    if (node.empty())
        return false;
    GameFlow*& slot = m_index[slot_of(key)];
    // The slot may belong to another flow with the same slot number, which must keep it.
    if (slot == &node.mapped())
        slot = nullptr;
    set_aside(std::move(node));
    return true;
}

void FlowTable::clear()
{
    forget();
    m_flows.clear();
    m_spare.clear();
}

void FlowTable::evict(const std::optional<ConnectionKey>& game_connection)
{
    forget();
    auto is_game = [&](const ConnectionKey& key) { return game_connection && *game_connection == key; };
    auto drop_if = [&](auto&& doomed) {
        for (auto it = m_flows.begin(); it != m_flows.end();) {
            // Taken before the extract, which invalidates the iterator to the node removed.
            auto next = std::next(it);
            if (doomed(*it))
                set_aside(m_flows.extract(it));
            it = next;
        }
    };
    drop_if([&](const auto& entry) { return entry.second.time_sync_count == 0 && !is_game(entry.first); });
    // If all 64 flows have shown a time sync, the first pass frees nothing; this one leaves at
    // most the game connection.
    if (m_flows.size() >= kMaxFlows)
        drop_if([&](const auto& entry) { return !is_game(entry.first); });
}

void FlowTable::set_aside(Map::node_type node)
{
    // With enough spares the node is simply destroyed on return.
    if (m_spare.size() >= kMaxFlows)
        return;
    empty_game_flow(node.mapped());
    m_spare.push_back(std::move(node));
}

} // namespace zv
