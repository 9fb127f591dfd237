/*
 * Connects the snapshot's JSON form to a file on disk, with loading and saving as mirror paths
 * through the parser and the serializer.
 */
#include "boj/svet/svet_soubor.hpp"

#include "boj/svet/svet_cteni.hpp"
#include "boj/svet/svet_snimek_json.hpp"
#include "spolecne/atomicky_zapis.hpp"
#include "spolecne/cteni_souboru.hpp"


namespace zv {

// For example "data/history.json" gives "data/svet.json", and a bare file name gives the relative
// path "svet.json".
std::filesystem::path world_file_beside(const std::filesystem::path& history_file)
{
    return history_file.parent_path() / kWorldFileName;
}

std::optional<SvetSnimek> load_world_snapshot(const std::filesystem::path& path)
{
    auto text = read_whole_file(path);
    if (!text)
        return std::nullopt;
    return parse_world_snapshot(*text);
}

std::string world_snapshot_text(const SvetSnimek& snapshot)
{
    JsonWriter w;
    serialize_world_snapshot(snapshot, w);
    return w.take();
}

Result<void> save_world_snapshot(const std::filesystem::path& path, const SvetSnimek& snapshot)
{
    return write_file_atomically(path, world_snapshot_text(snapshot));
}

} // namespace zv
