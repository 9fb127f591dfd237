/*
 * Keeps two maps of the buff tracker in JSON files, at paths derived from the history file and
 * keyed by buff id as text. Saving goes from a changed flag through a serializer to an atomic
 * write. Loading goes from the file text through a parsed tree to a fresh map, which replaces the
 * tracker's only when the whole walk succeeded. The two files are independent, so a failure in one
 * does not stop the other.
 */
#include "boj/buffy/buff_files.hpp"

#include "boj/historie/ulozena_mapa.hpp"
#include "spolecne/atomicky_zapis.hpp"
#include "spolecne/json_zapis.hpp"
#include "spolecne/ulozeny_zaznam.hpp"

#include <array>

namespace zv {

template <>
const StoredShape<ZapamatovanyBuff>& stored_shape<ZapamatovanyBuff>()
{
    // Both fields are required, so an entry that lacks one fails the whole file in
    // read_remembered_buffs.
    static constexpr std::array fields{
        stored_field<&ZapamatovanyBuff::trvani_ms, read_stored_u64>("trvani_ms", Need::Required),
        stored_field<&ZapamatovanyBuff::konec_ms, read_stored_u64>("konec_ms", Need::Required),
    };
    static const StoredShape<ZapamatovanyBuff> shape{fields, 2};
    return shape;
}

std::string serialize_learned_consumables(const std::unordered_map<std::uint32_t, std::uint32_t>& learned)
{
    JsonWriter w;
    w.begin_object();
    // JSON keys are strings, so id 21600001 is written as "21600001"; the order follows the
    // unordered map and is not fixed.
    for (const auto& [buff, item] : learned)
        w.member(std::to_string(buff), item);
    w.end_object();
    return w.text();
}

std::string serialize_remembered_buffs(const std::map<std::uint32_t, ZapamatovanyBuff>& remembered)
{
    JsonWriter w;
    w.begin_object();
    for (const auto& [buff, memory] : remembered) {
        w.key(std::to_string(buff))
            .begin_object()
            .member("trvani_ms", memory.trvani_ms)
            .member("konec_ms", memory.konec_ms)
            .end_object();
    }
    w.end_object();
    return w.text();
}

Result<std::unordered_map<std::uint32_t, std::uint32_t>> read_learned_consumables(std::string_view text)
{
    auto tree = parse_saved_file(text);
    if (!tree)
        return tree.error();
    std::unordered_map<std::uint32_t, std::uint32_t> out;
    // One bad value stops the walk and the whole result is dropped; if an id comes twice, the
    // later value wins.
    auto walk = for_each_id_member(tree.value(), [&](std::uint32_t buff, const JsonNode& value) -> Result<void> {
        auto item = read_stored_u32(value);
        if (!item)
            return item.error();
        out[buff] = item.value();
        return {};
    });
    if (!walk)
        return walk.error();
    return out;
}

Result<std::map<std::uint32_t, ZapamatovanyBuff>> read_remembered_buffs(std::string_view text)
{
    auto tree = parse_saved_file(text);
    if (!tree)
        return tree.error();
    std::map<std::uint32_t, ZapamatovanyBuff> out;
    auto walk = for_each_id_member(tree.value(), [&](std::uint32_t buff, const JsonNode& value) -> Result<void> {
        // An array must hold exactly two items; the check runs before the record reader, so
        // [60000] gets this error.
        if (value.kind == JsonNode::Kind::Array && value.items.size() != 2)
            return Error::from_literal(ErrorKind::Parse, "invalid length, expected [trvani_ms, konec_ms]");
        auto memory = read_stored_record<ZapamatovanyBuff>(value);
        if (!memory)
            return memory.error();
        out[buff] = memory.value();
        return {};
    });
    if (!walk)
        return walk.error();
    return out;
}

void load_buff_files(BuffTracker& tracker, const std::filesystem::path& history_file)
{
    // The changed flags are left alone, so loading by itself causes no write.
    if (auto text = read_saved_file(saved_file_path(history_file, learned_consumables_file)))
        if (auto learned = read_learned_consumables(text.value()))
            tracker.learned = std::move(learned).value();
    if (auto text = read_saved_file(saved_file_path(history_file, remembered_buffs_file)))
        if (auto remembered = read_remembered_buffs(text.value()))
            tracker.remembered = std::move(remembered).value();
}

void save_buff_files(BuffTracker& tracker, const std::filesystem::path& history_file)
{
    // The flag is tested first, so an unchanged map is neither turned into text nor written.
    if (tracker.learned_changed
        && write_file_atomically(saved_file_path(history_file, learned_consumables_file),
                                 serialize_learned_consumables(tracker.learned)))
        tracker.learned_changed = false;
    if (tracker.remembered_changed
        && write_file_atomically(saved_file_path(history_file, remembered_buffs_file),
                                 serialize_remembered_buffs(tracker.remembered)))
        tracker.remembered_changed = false;
}

} // namespace zv
