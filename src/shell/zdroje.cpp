/*
 * Answers a page's request from the embedded files. serve_asset has asset_for_path decode the path
 * and choose a file, unpacks that file with brotli_decode, and adds the content type and the
 * security policy. Failure at any of these steps ends in one plain 404 answer.
 */
#include "shell/zdroje.hpp"

#include "kontext/zasady.hpp"

#include <brotli/decode.h>

#include <memory>
#include <vector>

namespace zv {

namespace {

// Decodes once, left to right: "%41" gives 4 * 16 + 1 = 65, the letter "A". A "%" without two hex
// digits after it fails the whole path instead of being kept as text.
std::optional<std::string> percent_decode(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out.push_back(s[i]);
            continue;
        }
        int hi = i + 1 < s.size() ? hex(s[i + 1]) : -1;
        int lo = i + 2 < s.size() ? hex(s[i + 2]) : -1;
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        // Skips the two digits; the loop's own step passes the "%".
        i += 2;
    }
    return out;
}

// Looks only behind the last "/", so a dot in a folder name does not count: "/v1.2/list" has none.
bool last_segment_has_dot(std::string_view path)
{
    auto slash = path.rfind('/');
    auto last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return last.find('.') != std::string_view::npos;
}

} // namespace

std::string_view content_type_for(std::string_view path)
{
    struct Kind {
        std::string_view ext;
        std::string_view type;
    };
    static constexpr Kind k_kinds[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
        {".json", "application/json"}, {".svg", "image/svg+xml"}, {".png", "image/png"},
        {".webp", "image/webp"}, {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".ico", "image/x-icon"},
        {".woff2", "font/woff2"}, {".woff", "font/woff"}, {".txt", "text/plain; charset=utf-8"},
        {".wasm", "application/wasm"},
    };
    // Suffixes are compared with case, so ".PNG" falls through to the general binary type.
    for (const auto& k : k_kinds) {
        if (path.ends_with(k.ext))
            return k.type;
    }
    return "application/octet-stream";
}

std::optional<std::string> brotli_decode(std::span<const unsigned char> stream)
{
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!state)
        return std::nullopt;
    std::string out;
    // The decoder moves both input variables forward itself, so they live outside the loop and
    // carry over from round to round.
    std::size_t avail_in = stream.size();
    const std::uint8_t* next_in = stream.data();
    std::vector<std::uint8_t> buf(64 * 1024);
    for (;;) {
        std::size_t avail_out = buf.size();
        std::uint8_t* next_out = buf.data();
        auto rc = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
        // Append before looking at the result, because the last piece comes together with success.
        // A body of 100000 bytes arrives as 65536 and then 34464.
        out.append(reinterpret_cast<const char*>(buf.data()), buf.size() - avail_out);
        // Bytes left over behind a finished stream make the whole input invalid.
        if (rc == BROTLI_DECODER_RESULT_SUCCESS)
            return avail_in == 0 ? std::optional(std::move(out)) : std::nullopt;
        if (rc == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT)
            continue;
        return std::nullopt; // an error, or the stream ended early
    }
}

std::optional<std::string> asset_for_path(const EmbeddedAssets& assets, std::string_view raw_path)
{
    const auto decoded = percent_decode(raw_path);
    if (!decoded.has_value() || decoded->empty() || decoded->front() != '/')
        return std::nullopt;
    const std::string& path = decoded.value();
    if (path.size() == 1)
        return std::string("/index.html");
    // The exact lookup comes before the route rule, so an embedded file without an extension is
    // still served as itself.
    if (assets.find(path))
        return path;
    // A route of the page application is a path without a file name extension.
    if (!last_segment_has_dot(path))
        return std::string("/index.html");
    // A missing "/app.js" ends here and is not given the start page, which would hand HTML to a
    // script request.
    return std::nullopt;
}

AssetResponse serve_asset(const AppContext& ctx, std::string_view path)
{
    AssetResponse r;
    auto file = asset_for_path(ctx.assets, path);
    std::optional<std::string> body;
    if (file) {
        if (auto stream = ctx.assets.find(*file))
            body = brotli_decode(*stream);
    }
    // Set before the outcome is known, so the 404 answer carries the policy too.
    r.headers.emplace_back("Content-Security-Policy",
                           policy_header(ctx.policy, ctx.assets.script_hashes));
    if (body) {
        r.status = 200;
        // The type follows the chosen file, not the request: a route such as "/list" is sent as
        // HTML because its file is "/index.html".
        r.content_type = std::string(content_type_for(*file));
        r.body = std::move(*body);
        auto page = ctx.assets.page_script_hashes(*file);
        if (!page.empty()) {
            // A page with script hashes of its own needs them beside the shared ones, so the
            // policy is built again from both lists. It replaces the header added above, which
            // must still be the last one.
            std::vector<std::string_view> sources(ctx.assets.script_hashes.begin(), ctx.assets.script_hashes.end());
            sources.insert(sources.end(), page.begin(), page.end());
            r.headers.back().second = policy_header(ctx.policy, sources);
        }
    } else {
        // A known file that does not decode is a broken build; it answers like a missing one.
        r.status = 404;
        r.content_type = "text/plain; charset=utf-8";
        r.body = "not found";
    }
    return r;
}

} // namespace zv
