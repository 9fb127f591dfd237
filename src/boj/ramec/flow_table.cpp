#include "boj/ramec/flow_table.hpp"

namespace zv {

GameFlow* FlowTable::find(const ConnectionKey& key)
{
    auto it = m_flows.find(key);
    return it == m_flows.end() ? nullptr : &it->second;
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
    if (m_flows.size() >= kMaxFlows)
        evict(game_connection);
    GameFlow& flow = m_flows[key];
    flow.key = key;
    return flow;
}

bool FlowTable::remove(const ConnectionKey& key) { return m_flows.erase(key) > 0; }

void FlowTable::evict(const std::optional<ConnectionKey>& game_connection)
{
    auto is_game = [&](const ConnectionKey& key) { return game_connection && *game_connection == key; };
    std::erase_if(m_flows, [&](const auto& entry) { return entry.second.time_sync_count == 0 && !is_game(entry.first); });
    if (m_flows.size() >= kMaxFlows)
        std::erase_if(m_flows, [&](const auto& entry) { return !is_game(entry.first); });
}

} // namespace zv
