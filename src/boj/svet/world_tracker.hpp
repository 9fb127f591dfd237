#pragma once
// The world tracker: server offset, abyss events, cores, notices, rewards and
// legion messages. Each handler takes the message time as it came with the
// message and ignores a payload that does not fit its layout as a whole.

#include "boj/svet/world_part.hpp"
#include "boj/zpravy/payload_reader.hpp"

#include <cstdint>
#include <utility>
#include <vector>

namespace zv {

inline constexpr std::size_t kMaxNotices = 20;
inline constexpr std::size_t kMaxRewards = 30;
inline constexpr std::size_t kMaxLegionMessages = 10;
inline constexpr std::size_t kMaxCores = 18;

// A server time in message time with the current offset (none counts as 0);
// 0 when the result is not positive.
std::uint64_t server_to_message_time(std::int64_t server_ms, std::optional<std::int64_t> offset);

// The core records of the payload, at most one per core id, in payload order.
std::vector<std::pair<std::uint32_t, std::uint8_t>> scan_core_owners(Payload payload);

void handle_server_time(WorldPart& world, Payload payload, std::int64_t time);
void handle_abyss_end(WorldPart& world, Payload payload, std::int64_t time);
// 1507 and 2019 also carry core owners; 2275 does not.
enum class CoresToo { No, Yes };
void handle_abyss_events(WorldPart& world, Payload payload, std::int64_t time, CoresToo cores);
void handle_core_owners(WorldPart& world, Payload payload, std::int64_t time);
void handle_legion_message(WorldPart& world, Payload payload, std::int64_t time);
void handle_system_notice(WorldPart& world, Payload payload, std::int64_t time);
void handle_rewards(WorldPart& world, Payload payload, std::int64_t time);

} // namespace zv
