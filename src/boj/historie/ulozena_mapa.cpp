/*
 * Locates and reads a small file beside the history file, parses its text into one JSON tree and
 * turns decimal member names into ids, handing failures back as errors.
 */
#include "boj/historie/ulozena_mapa.hpp"

#include "spolecne/cteni_souboru.hpp"

namespace zv {

std::filesystem::path saved_file_path(const std::filesystem::path& history_file, std::string_view name)
{
    return history_file.parent_path() / std::filesystem::path(std::string(name));
}

Result<std::string> read_saved_file(const std::filesystem::path& path)
{
    return read_file_bounded(path);
}

Result<JsonNode> parse_saved_file(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        return Error::from_literal(ErrorKind::Parse, "a byte-order mark before the JSON value");
    return parse_json_tree(text, 128);
}

Result<std::uint32_t> parse_id_member_name(std::string_view name)
{
    std::uint64_t value = 0;
    // Ten digits reach at most 9,999,999,999, which fits the 64-bit sum, so the range check can
    // wait until after the loop; "007" gives 7.
    bool ok = !name.empty() && name.size() <= 10;
    for (char c : name) {
        if (!ok || c < '0' || c > '9') {
            ok = false;
            break;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (!ok || value > UINT32_MAX)
        return Error::from_literal(ErrorKind::Parse, "invalid id `" + std::string(name) + "`, expected a u32");
    return static_cast<std::uint32_t>(value);
}

} // namespace zv
