/*
 * Keeps the pet collection in a JSON file and restores it, either into the running tracker or into
 * a temporary one that only serves to build a view. Reading is all or nothing: one malformed entry
 * rejects the whole file. Saving is driven by a flag on the tracker, which is cleared when the
 * write succeeds or when there is no known collection to write.
 */
#include "boj/pety/pet_files.hpp"

#include "boj/historie/ulozena_mapa.hpp"
#include "spolecne/atomicky_zapis.hpp"
#include "spolecne/json_zapis.hpp"
#include "spolecne/ulozeny_zaznam.hpp"

namespace zv {

std::string serialize_pet_collection(const PetCollection& collection)
{
    JsonWriter w;
    w.begin_object();
    // JSON member names are strings, so the numeric id is written as text. The pair order, level
    // then souls, is what read_pet_collection expects.
    for (const auto& [id, pet] : collection)
        w.key(std::to_string(id)).begin_array().value(pet.level).value(pet.souls).end_array();
    w.end_object();
    return w.text();
}

Result<PetCollection> read_pet_collection(std::string_view text)
{
    auto tree = parse_saved_file(text);
    if (!tree)
        return tree.error();
    PetCollection out;
    // The lambda's error ends up in walk and is returned below, so the entries already gathered in
    // out are dropped with it.
    auto walk = for_each_id_member(tree.value(), [&](std::uint32_t id, const JsonNode& value) -> Result<void> {
        if (value.kind != JsonNode::Kind::Array || value.items.size() != 2)
            return Error::from_literal(ErrorKind::Parse, "expected [level, souls]");
        auto level = detail::read_unsigned<std::uint8_t>(value.items[0], "u8");
        if (!level)
            return level.error();
        auto souls = read_stored_u32(value.items[1]);
        if (!souls)
            return souls.error();
        out[id] = PetProgress{level.value(), souls.value()};
        return {};
    });
    if (!walk)
        return walk.error();
    return out;
}

// If the file cannot be read or parsed, the tracker stays as it was and the caller gets no error.
void load_pet_file(PetTracker& tracker, const std::filesystem::path& history_file)
{
    if (auto text = read_saved_file(saved_file_path(history_file, pet_collection_file)))
        if (auto collection = read_pet_collection(text.value()))
            install_pet_collection(tracker, std::move(collection).value());
}

void save_pet_file(PetTracker& tracker, const std::filesystem::path& history_file)
{
    if (!tracker.collection_to_save)
        return;
    // An unknown collection must not replace a good file with an empty one. The request is dropped
    // here rather than left pending.
    if (!tracker.collection_known) {
        tracker.collection_to_save = false;
        return;
    }
    // The flag is cleared only after a successful write. Clearing it earlier would lose the change
    // if the disk refused it.
    if (write_file_atomically(saved_file_path(history_file, pet_collection_file),
                              serialize_pet_collection(tracker.collection)))
        tracker.collection_to_save = false;
}

std::optional<PetView> load_pet_collection(const std::filesystem::path& recordings_folder, bool region_flag,
                                           const PetCatalogs* catalogs)
{
    // A recordings folder of "data/rec" leads to "data", while a bare "rec" has no parent and is
    // searched itself.
    const std::filesystem::path folder =
        recordings_folder.has_parent_path() ? recordings_folder.parent_path() : recordings_folder;
    auto text = read_saved_file(folder / std::string(pet_collection_file));
    if (!text)
        return std::nullopt;
    auto collection = read_pet_collection(text.value());
    if (!collection)
        return std::nullopt;
    // This local tracker lets the view be built by the same code as in a live run without touching
    // any running state. The catalogs and the region flag are set first, so that both calls below
    // see them.
    PetTracker tracker;
    tracker.catalogs = catalogs;
    tracker.region_flag = region_flag;
    install_pet_collection(tracker, std::move(collection).value());
    return build_pet_view(tracker);
}

} // namespace zv
