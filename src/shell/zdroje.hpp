#pragma once
// Answers of the pages' URI scheme: the embedded file Brotli-decoded, with its
// type and the security policy; the start page for routes without a file.

#include "kontext/kontext.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv {

struct AssetResponse {
    int status = 200;
    std::string content_type;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// `path` is the request's path (percent-encoded, query already removed).
AssetResponse serve_asset(const AppContext& ctx, std::string_view path);

// The file a request path stands for: "/" and routes without a file of
// their own give "/index.html"; nullopt for a file path that does not exist.
std::optional<std::string> asset_for_path(const EmbeddedAssets& assets, std::string_view path);

std::string_view content_type_for(std::string_view path);

// Whole Brotli stream to bytes; nullopt when the stream is damaged or unfinished.
std::optional<std::string> brotli_decode(std::span<const unsigned char> stream);

} // namespace zv
