#pragma once
// World and currency messages in the game's layouts, for tests and generators.

#include "boj/ramec/game_message.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {

GameMessage server_time(std::int64_t server_ms);

struct AbyssRecordBytes {
    std::uint32_t id = 1001;
    std::uint8_t faze = 1;
    std::uint8_t pod = 0;
    std::int64_t start = 1'700'000'001'000;
    std::int64_t end = 1'700'000'601'000;
};
// The 23 bytes of one abyss event record.
std::vector<std::uint8_t> abyss_record(const AbyssRecordBytes& r);
// The 9 bytes of one core record.
std::vector<std::uint8_t> core_record(std::uint32_t id, std::uint8_t owner, std::uint32_t check = 1'500'000);

GameMessage abyss_end(std::uint32_t id, std::int64_t end_server_ms);
GameMessage system_notice(std::uint32_t template_id, const std::vector<std::string>& parameters);
GameMessage rewards(std::uint32_t source, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& items);
// Two unread bytes, then the strings as short strings.
GameMessage legion_message(const std::vector<std::string>& strings);

// The 21 bytes of one currency record.
std::vector<std::uint8_t> currency_record(std::uint64_t serial, std::uint32_t item_id, std::uint64_t amount,
                                          std::uint8_t flag);

} // namespace zv::test
