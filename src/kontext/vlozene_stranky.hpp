#pragma once
// The pages compiled into the program: every file as one Brotli stream, found
// by its URL path, and the policy sources of the pages' scripts.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace zv {

struct AssetEntry {
    std::string_view path; // begins with "/"
    std::size_t offset = 0; // into the blob
    std::size_t size = 0;
};

struct PageHashes {
    std::string_view path;
    std::span<const std::string_view> sources;
};

struct EmbeddedAssets {
    std::span<const unsigned char> blob;
    std::span<const AssetEntry> files; // sorted by path, byte order
    // "'sha256-<Base64>'" of every script file of the pages.
    std::span<const std::string_view> script_hashes;
    // The inline scripts of single pages, by the page's path.
    std::span<const PageHashes> page_hashes;

    // The Brotli stream of `path`, nullopt when there is no such file.
    std::optional<std::span<const unsigned char>> find(std::string_view path) const;
    std::span<const std::string_view> page_script_hashes(std::string_view path) const;
};

// The table generated from the built pages.
EmbeddedAssets embedded_web_assets();

} // namespace zv
