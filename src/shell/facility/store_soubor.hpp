#pragma once
// The store's files: which names a page may use, and reading and writing one
// file (a JSON object of keys to values) in the store folder.

#include "spolecne/vysledek.hpp"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace zv::facility {

// A plain file name inside the store folder: no folder part, no "." or "..",
// nothing Windows would read as a device, a drive or a stream, and no
// ".tmp" ending (the atomic write's own sibling names end so).
Result<void> check_store_name(std::string_view name, bool device_file_names);

struct StoreFile {
    nlohmann::json object = nlohmann::json::object();
    // Where a file that was not one JSON object was moved to; the store then starts empty.
    std::optional<std::filesystem::path> moved_aside;
};

// A missing file reads as empty. A file that cannot be read is an error, so
// that nothing is written over it later.
Result<StoreFile> read_store_file(const std::filesystem::path& file);

// Through the atomic write; the folder is created when missing.
Result<void> write_store_file(const std::filesystem::path& file, const nlohmann::json& object);

} // namespace zv::facility
