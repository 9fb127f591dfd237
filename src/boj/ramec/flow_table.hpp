#pragma once
// The bounded table of connections of one capture run.

#include "boj/ramec/connection_key.hpp"
#include "boj/ramec/game_flow.hpp"

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zv {

inline constexpr std::size_t kMaxFlows = 64;

class FlowTable {
public:
    using Map = std::unordered_map<ConnectionKey, GameFlow, ConnectionKeyHash>;

    GameFlow* find(const ConnectionKey& key);
    const GameFlow* find(const ConnectionKey& key) const;

    // The flow of `key`, made when missing. A full table first drops the flows that
    // never showed a time-sync message, then every flow but the game connection.
    GameFlow& find_or_insert(const ConnectionKey& key, const std::optional<ConnectionKey>& game_connection);

    bool remove(const ConnectionKey& key);
    void clear();
    std::size_t size() const { return m_flows.size(); }
    const Map& flows() const { return m_flows; }

private:
    void evict(const std::optional<ConnectionKey>& game_connection);
    void set_aside(Map::node_type node);
    static std::size_t slot_of(const ConnectionKey& key);
    void forget();

    Map m_flows;
    // Entries that left the table, emptied, for the next new connections: a
    // stream of short foreign connections then allocates nothing per flow.
    std::vector<Map::node_type> m_spare;
    // Flows found before, by a cheap hash of the key: nearly every packet
    // finds its flow here with one compare, sparing the map's strong hash
    // and its chain. Entries stay put in the map until they leave it, and a
    // flow that leaves takes its slot along.
    static constexpr std::size_t kIndexSlots = 256;
    GameFlow* m_index[kIndexSlots] = {};
};

} // namespace zv
