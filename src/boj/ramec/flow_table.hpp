#pragma once
// The bounded table of connections of one capture run.

#include "boj/ramec/connection_key.hpp"
#include "boj/ramec/game_flow.hpp"

#include <cstddef>
#include <optional>
#include <unordered_map>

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
    void clear() { m_flows.clear(); }
    std::size_t size() const { return m_flows.size(); }
    const Map& flows() const { return m_flows; }

private:
    void evict(const std::optional<ConnectionKey>& game_connection);

    Map m_flows;
};

} // namespace zv
