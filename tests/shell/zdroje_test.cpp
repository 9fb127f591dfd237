/*
 * Checks how requests for web files are answered from a table of brotli streams, first on a small
 * made-up table and then on the one built into the program. SmallPages packs its files end to end
 * into one blob and records where each stream starts and how long it is. serve_asset then gets the
 * context and a path, and the tests compare status, type, body and policy header. The last test
 * asks nothing of serve_asset: it walks the embedded table and checks its order, its streams and
 * its script hashes against each other.
 */
#include "kontext/kontext.hpp"
#include "shell/zdroje.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

namespace zv {
namespace {

// The size variable goes in as the room available and comes back as the bytes written, so the
// buffer has to be cut to it. Without the resize, unused bytes would be recorded as part of the
// stream.
std::vector<unsigned char> brotli(std::string_view plain)
{
    std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(plain.size()) + 16);
    std::size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                      plain.size(), reinterpret_cast<const std::uint8_t*>(plain.data()), &size,
                                      out.data()));
    out.resize(size);
    return out;
}

// A small page table: index.html with one inline script, one script, one
// image, and one entry whose stream is damaged.
class SmallPages {
public:
    SmallPages()
    {
        // The paths are added in ascending byte order ('_' sorts before 'b', and "/img" before
        // "/index"), the order the last test demands of the embedded table.
        add("/_app/immutable/a.js", "console.log(1)");
        add("/broken.css", "", true);
        // The explicit length of 10 keeps the two zero bytes; built from the bare literal, the
        // string would end after RIFF.
        add("/img/x.webp", std::string("RIFF\0\0WEBP", 10));
        add("/index.html", "<html><script>start()</script></html>");
        for (const auto& f : m_files)
            m_entries.push_back(f.entry);
        m_pages = {PageHashes{"/index.html", m_inline}};
        // The context is filled only after the last add, because a growing vector may move its
        // storage.
        ctx.assets.blob = m_blob;
        ctx.assets.files = m_entries;
        ctx.assets.script_hashes = m_scripts;
        ctx.assets.page_hashes = m_pages;
        ctx.policy.directives = {{"default-src", {"'self'"}}, {"script-src", {"'self'"}}};
    }

    AppContext ctx;

private:
    struct File {
        AssetEntry entry;
    };
    void add(std::string_view path, std::string_view plain, bool damage = false)
    {
        auto packed = brotli(plain);
        // Half of the stream is cut off before its size is recorded, so the entry fits the blob
        // exactly and only decoding can fail.
        if (damage)
            packed.resize(packed.size() / 2);
        // The blob's size before the insert is the offset of the new stream, so the entry must be
        // made first. The first file gets offset 0, the second the packed length of the first.
        m_files.push_back({AssetEntry{path, m_blob.size(), packed.size()}});
        m_blob.insert(m_blob.end(), packed.begin(), packed.end());
    }

    std::vector<unsigned char> m_blob;
    std::vector<File> m_files;
    std::vector<AssetEntry> m_entries;
    std::string_view m_scripts[1] = {"'sha256-SCRIPT'"};
    std::string_view m_inline[1] = {"'sha256-INLINE'"};
    std::vector<PageHashes> m_pages;
};

std::string header(const AssetResponse& r, std::string_view name)
{
    // The name must match exactly, and the first match wins. A missing header gives an empty text,
    // which the comparisons in the tests then report.
    for (const auto& [k, v] : r.headers) {
        if (k == name)
            return v;
    }
    return {};
}

TEST(ServeAsset, FilesRoutesAndMissingFiles)
{
    SmallPages pages;
    struct Case {
        const char* path;
        int status;
        const char* type;
        std::string body;
    };
    // A path that names no file, such as /overlay, gets the index page, while the missing
    // /img/y.webp gets 404. %2E is decoded to a dot before the lookup, and the malformed %zz is
    // refused. A stream that doesn't decode is answered like a missing file.
    const Case cases[] = {
        {"/index.html", 200, "text/html; charset=utf-8", "<html><script>start()</script></html>"},
        {"/", 200, "text/html; charset=utf-8", "<html><script>start()</script></html>"},
        {"/overlay", 200, "text/html; charset=utf-8", "<html><script>start()</script></html>"},
        {"/nastaveni/ucet", 200, "text/html; charset=utf-8", "<html><script>start()</script></html>"},
        {"/_app/immutable/a.js", 200, "text/javascript; charset=utf-8", "console.log(1)"},
        {"/_app/immutable/a%2Ejs", 200, "text/javascript; charset=utf-8", "console.log(1)"},
        {"/img/x.webp", 200, "image/webp", std::string("RIFF\0\0WEBP", 10)},
        {"/img/y.webp", 404, "text/plain; charset=utf-8", "not found"},
        {"/broken.css", 404, "text/plain; charset=utf-8", "not found"},
        {"/a%zz", 404, "text/plain; charset=utf-8", "not found"},
        {"", 404, "text/plain; charset=utf-8", "not found"},
    };
    for (const auto& c : cases) {
        auto r = serve_asset(pages.ctx, c.path);
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_EQ(r.content_type, c.type) << c.path;
        EXPECT_EQ(r.body, c.body) << c.path;
        // Every answer carries the policy, the error ones too.
        EXPECT_TRUE(header(r, "Content-Security-Policy").starts_with("default-src 'self'; script-src 'self'"))
            << c.path;
    }
}

TEST(ServeAsset, PolicyCarriesScriptHashesAndThePagesInlineHash)
{
    SmallPages pages;
    // /overlay is answered with index.html, so the inline hash listed for that page must follow
    // the script hash. The script file below gets only the shared hash.
    EXPECT_EQ(header(serve_asset(pages.ctx, "/overlay"), "Content-Security-Policy"),
              "default-src 'self'; script-src 'self' 'sha256-SCRIPT' 'sha256-INLINE'");
    EXPECT_EQ(header(serve_asset(pages.ctx, "/_app/immutable/a.js"), "Content-Security-Policy"),
              "default-src 'self'; script-src 'self' 'sha256-SCRIPT'");
}

TEST(EmbeddedPages, EveryFileDecodesAndTheStartPageIsThere)
{
    auto assets = embedded_web_assets();
    ASSERT_FALSE(assets.files.empty());
    // An assertion and not an expectation, because the same lookup is dereferenced further down.
    ASSERT_TRUE(assets.find("/index.html"));
    std::size_t scripts = 0;
    std::string_view previous;
    for (const auto& f : assets.files) {
        // The comparison is strict, so a repeated path fails as well as one out of order. The
        // empty start value sorts before any real path.
        EXPECT_LT(previous, f.path) << "table not sorted";
        previous = f.path;
        auto stream = assets.find(f.path);
        ASSERT_TRUE(stream) << f.path;
        EXPECT_TRUE(brotli_decode(*stream)) << f.path;
        if (f.path.starts_with("/_app/immutable/") && f.path.ends_with(".js"))
            ++scripts;
    }
    // One hash is expected for each .js file under /_app/immutable/, so adding a script without
    // its hash breaks the count.
    EXPECT_EQ(assets.script_hashes.size(), scripts);
    for (auto h : assets.script_hashes) {
        // 8 characters for 'sha256- with its opening quote, 44 for the base64 of 32 bytes and 1
        // for the closing quote make 53. 32 bytes leave one padding sign, hence the ending checked
        // next.
        EXPECT_EQ(h.size(), 53u) << h;
        EXPECT_TRUE(h.starts_with("'sha256-") && h.ends_with("='"));
    }
    auto inline_hashes = assets.page_script_hashes("/index.html");
    EXPECT_EQ(inline_hashes.size(), 1u);
    auto index = brotli_decode(*assets.find("/index.html"));
    ASSERT_TRUE(index);
    EXPECT_NE(index->find("<title>ZV App</title>"), std::string::npos);
}

} // namespace
} // namespace zv
