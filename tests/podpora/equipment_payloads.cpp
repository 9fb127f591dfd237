/*
 * Builds inventory, item level and slot messages. inventory_payload joins the output of
 * item_record, which in turn embeds soulbind_block; both inventory messages carry that same
 * payload and differ only in their code.
 */
#include "podpora/equipment_payloads.hpp"

#include "podpora/payload_builder.hpp"

namespace zv::test {

namespace {

constexpr std::size_t soulbind_offset = 40;

} // namespace

std::vector<std::uint8_t> soulbind_block(const std::vector<std::pair<std::uint16_t, std::uint32_t>>& stats)
{
    PayloadBuilder b;
    b.u8(static_cast<std::uint8_t>(stats.size()));
    // Each stat takes six bytes in either list, so two stats give 2 * (1 + 2 * 6) = 26 bytes. The
    // second list repeats the ids in the same order.
    for (const auto& [id, value] : stats)
        b.u16le(id).u32le(value);
    b.u8(static_cast<std::uint8_t>(stats.size()));
    for (const auto& [id, value] : stats)
        b.u16le(id).u32le(0);
    return b.build();
}

std::vector<std::uint8_t> item_record(const ItemRecord& r)
{
    PayloadBuilder b;
    b.u8(0x01).u64le(r.serial).u32le(r.item).u64le(r.amount).u8(r.container).u32le(r.slot);
    if (r.name.empty())
        b.u8(0);
    else
        b.short_string(r.name);
    b.zeros(8).u8(r.level).zeros(2);
    if (!r.soulbind.empty()) {
        // Without a name the record is 26 + 1 + 11 = 38 bytes here, so two zeros bring it to 40. A
        // name that takes it past 40 gets no padding, and the check keeps the unsigned difference
        // from wrapping.
        if (b.size() < soulbind_offset)
            b.zeros(soulbind_offset - b.size());
        b.bytes(soulbind_block(r.soulbind));
    }
    return b.build();
}

std::vector<std::uint8_t> inventory_payload(const std::vector<ItemRecord>& records)
{
    PayloadBuilder b;
    for (const ItemRecord& r : records)
        b.bytes(item_record(r));
    return b.zeros(4).take();
}

GameMessage full_inventory(const std::vector<ItemRecord>& records) { return {4438, inventory_payload(records)}; }

GameMessage inventory_update(const std::vector<ItemRecord>& records) { return {6998, inventory_payload(records)}; }

GameMessage item_level(std::uint64_t serial, std::uint8_t level)
{
    return PayloadBuilder{}.zeros(2).u64le(serial).u8(level).message(9046);
}

// `upper` changes only the message code; the slots are written as given and not checked against
// it.
GameMessage slot_assignments(bool upper, const std::vector<std::pair<std::uint64_t, std::uint8_t>>& entries)
{
    PayloadBuilder b;
    b.zeros(3).varint(entries.size());
    for (const auto& [serial, slot] : entries)
        b.u64le(serial).u8(slot);
    return b.message(upper ? 36578 : 36322);
}

} // namespace zv::test
