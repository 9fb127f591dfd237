#pragma once
// Shared pieces of the small data-folder files of the trackers: where each
// lies, reading one whole, and the strict parse of a JSON object whose member
// names are decimal 32-bit ids.

#include "spolecne/json_strom.hpp"
#include "spolecne/vysledek.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zv {

// The file `name` beside the history file.
std::filesystem::path saved_file_path(const std::filesystem::path& history_file, std::string_view name);

// The whole file; a missing file is an error like any other.
Result<std::string> read_saved_file(const std::filesystem::path& path);

// One JSON value, white space around it allowed; a byte-order mark, text
// after the value or nesting deeper than 128 fail.
Result<JsonNode> parse_saved_file(std::string_view text);

// Digits only, at most 4,294,967,295.
Result<std::uint32_t> parse_id_member_name(std::string_view name);

// Calls `read(id, value)` for every member of a top-level object in text
// order (a repeated id comes again, so the later one wins); the first error
// of any kind ends the walk.
template <typename F>
Result<void> for_each_id_member(const JsonNode& top, F&& read)
{
    if (top.kind != JsonNode::Kind::Object)
        return Error::from_literal(ErrorKind::Parse,
                                   "invalid type: " + std::string(json_kind_name(top)) + ", expected a map");
    for (const auto& [name, value] : top.members) {
        auto id = parse_id_member_name(name);
        if (!id)
            return id.error();
        if (auto r = read(id.value(), value); !r)
            return r.error();
    }
    return {};
}

} // namespace zv
