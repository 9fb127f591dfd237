#include "boj/ramec/flow_table.hpp"

#include <iterator>

namespace zv {

GameFlow* FlowTable::recent(const ConnectionKey& key) const
{
    for (GameFlow* flow : m_recent)
        if (flow && flow->key == key)
            return flow;
    return nullptr;
}

void FlowTable::remember(GameFlow* flow)
{
    if (m_recent[0] != flow) {
        m_recent[1] = m_recent[0];
        m_recent[0] = flow;
    }
}

GameFlow* FlowTable::find(const ConnectionKey& key)
{
    if (GameFlow* flow = recent(key))
        return flow;
    auto it = m_flows.find(key);
    if (it == m_flows.end())
        return nullptr;
    remember(&it->second);
    return &it->second;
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
    forget();
    Map::node_type node = m_flows.extract(key);
    if (node.empty())
        return false;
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
            auto next = std::next(it);
            if (doomed(*it))
                set_aside(m_flows.extract(it));
            it = next;
        }
    };
    drop_if([&](const auto& entry) { return entry.second.time_sync_count == 0 && !is_game(entry.first); });
    if (m_flows.size() >= kMaxFlows)
        drop_if([&](const auto& entry) { return !is_game(entry.first); });
}

void FlowTable::set_aside(Map::node_type node)
{
    if (m_spare.size() >= kMaxFlows)
        return;
    empty_game_flow(node.mapped());
    m_spare.push_back(std::move(node));
}

} // namespace zv
