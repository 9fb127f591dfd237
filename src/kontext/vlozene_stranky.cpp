#include "kontext/vlozene_stranky.hpp"

#include <algorithm>

namespace zv {

std::optional<std::span<const unsigned char>> EmbeddedAssets::find(std::string_view path) const
{
    auto it = std::lower_bound(files.begin(), files.end(), path,
                               [](const AssetEntry& e, std::string_view p) { return e.path < p; });
    if (it == files.end() || it->path != path)
        return std::nullopt;
    // A table that points past its blob is a broken build, not a file.
    if (it->offset > blob.size() || it->size > blob.size() - it->offset)
        return std::nullopt;
    return blob.subspan(it->offset, it->size);
}

std::span<const std::string_view> EmbeddedAssets::page_script_hashes(std::string_view path) const
{
    for (const auto& p : page_hashes) {
        if (p.path == path)
            return p.sources;
    }
    return {};
}

} // namespace zv
