/*
 * Assembles payloads for tests by chaining PayloadBuilder calls, where the order of the calls is
 * the order of the fields. Functions that end in message() give a whole GameMessage with its
 * number, while the record functions end in build() and return bare bytes for a test to place
 * itself.
 */
#include "podpora/world_payloads.hpp"

#include "podpora/payload_builder.hpp"

namespace zv::test {

GameMessage server_time(std::int64_t server_ms) { return PayloadBuilder{}.i64le(server_ms).message(54); }

std::vector<std::uint8_t> abyss_record(const AbyssRecordBytes& r)
{
    return PayloadBuilder{}.u8(0x01).u32le(r.id).u8(r.faze).u8(r.pod).i64le(r.start).i64le(r.end).build();
}

std::vector<std::uint8_t> core_record(std::uint32_t id, std::uint8_t owner, std::uint32_t check)
{
    // `check` is written between the id and the owner, unlike the parameter order.
    return PayloadBuilder{}.u32le(id).u32le(check).u8(owner).build();
}

GameMessage abyss_end(std::uint32_t id, std::int64_t end_server_ms)
{
    return PayloadBuilder{}.u32le(id).i64le(end_server_ms).message(227);
}

GameMessage system_notice(std::uint32_t template_id, const std::vector<std::string>& parameters)
{
    PayloadBuilder b;
    // The count and each text length take one byte, so both must stay at or below 255; 256 would
    // be written as 0.
    b.u32le(template_id).u8(static_cast<std::uint8_t>(parameters.size()));
    for (const auto& p : parameters)
        b.u8(static_cast<std::uint8_t>(p.size())).text(p);
    return b.message(18061);
}

GameMessage rewards(std::uint32_t source, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& items)
{
    PayloadBuilder b;
    b.u32le(source).u8(static_cast<std::uint8_t>(items.size()));
    for (const auto& [id, amount] : items)
        b.u32le(id).u32le(amount);
    return b.message(44886);
}

GameMessage legion_message(const std::vector<std::string>& strings)
{
    // No count is written here: the strings simply follow the two zero bytes.
    PayloadBuilder b;
    b.zeros(2);
    for (const auto& s : strings)
        b.short_string(s);
    return b.message(906);
}

std::vector<std::uint8_t> currency_record(std::uint64_t serial, std::uint32_t item_id, std::uint64_t amount,
                                          std::uint8_t flag)
{
    return PayloadBuilder{}.u64le(serial).u32le(item_id).u64le(amount).u8(flag).build();
}

} // namespace zv::test
