/*
 * Turns the text of an update feed into a checked UpdateFeed, and supplies the two things needed
 * to use it: the key of the running platform and an ordering of versions. Parsing stops at the
 * first fault with a Parse error that names it, so a caller gets a whole feed or none. Whether the
 * feed is newer, or covers this platform, is not decided here.
 */
#include "shell/aktualizace/kanal.hpp"

#include "shell/http/adresa.hpp"

#include <charconv>
#include <vector>

namespace zv::aktualizace {

namespace {

Error bad_feed(std::string_view why)
{
    return Error::from_literal(ErrorKind::Parse, "the update feed is not valid: " + std::string(why));
}

// The parts are views into the caller's text, which must outlive them. "rc.1" gives "rc" and "1";
// an empty text gives one empty part.
std::vector<std::string_view> split_dots(std::string_view s)
{
    std::vector<std::string_view> parts;
    for (;;) {
        auto dot = s.find('.');
        // Without a dot, npos makes substr take all that is left.
        parts.push_back(s.substr(0, dot));
        if (dot == std::string_view::npos)
            return parts;
        s.remove_prefix(dot + 1);
    }
}

// True only if the digits reach the end of the part: "12" passes, while "1a", "-1" and an empty
// part do not.
bool numeric(std::string_view s, std::uint64_t& value)
{
    return !s.empty() && std::from_chars(s.data(), s.data() + s.size(), value).ptr == s.data() + s.size();
}

// The first differing part decides. "rc.2" is older than "rc.10" because 2 and 10 compare as
// numbers, where a text comparison would put "10" first.
int compare_pre_release(std::string_view a, std::string_view b)
{
    if (a.empty() || b.empty())
        return a.empty() == b.empty() ? 0 : (a.empty() ? 1 : -1); // a release outranks its pre-releases
    auto pa = split_dots(a);
    auto pb = split_dots(b);
    for (std::size_t i = 0; i < pa.size() && i < pb.size(); ++i) {
        std::uint64_t na = 0, nb = 0;
        bool da = numeric(pa[i], na), db = numeric(pb[i], nb);
        if (da && db) {
            if (na != nb)
                return na < nb ? -1 : 1;
        } else if (da != db) {
            // A numeric part ranks below a textual one, so "1" is older than "beta".
            return da ? -1 : 1;
        } else if (int c = pa[i].compare(pb[i]); c != 0) {
            return c < 0 ? -1 : 1;
        }
    }
    // With all shared parts equal the longer one is newer: "rc" comes before "rc.1".
    return pa.size() == pb.size() ? 0 : (pa.size() < pb.size() ? -1 : 1);
}

} // namespace

// The first difference decides, so 1.0.0 beats 0.9.9 at once; pre-releases count only between
// equal numbers.
int compare_versions(const SemVer& a, const SemVer& b)
{
    if (a.major != b.major)
        return a.major < b.major ? -1 : 1;
    if (a.minor != b.minor)
        return a.minor < b.minor ? -1 : 1;
    if (a.patch != b.patch)
        return a.patch < b.patch ? -1 : 1;
    return compare_pre_release(a.pre_release, b.pre_release);
}

// Fixed when compiling, so a 32-bit build reports i686 even on a 64-bit system.
std::string platform_key()
{
#if defined(_WIN32)
    std::string os = "windows";
#elif defined(__APPLE__)
    std::string os = "darwin";
#else
    std::string os = "linux";
#endif
#if defined(__x86_64__) || defined(_M_X64)
    return os + "-x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return os + "-aarch64";
#elif defined(__i386__) || defined(_M_IX86)
    return os + "-i686";
#else
    return os + "-unknown";
#endif
}

Result<UpdateFeed> parse_update_feed(std::string_view text)
{
    UpdateFeed feed;
    // With exceptions off, broken JSON comes back as a discarded value, which the next test turns
    // into an error.
    feed.raw = nlohmann::json::parse(text, nullptr, false);
    if (feed.raw.is_discarded() || !feed.raw.is_object())
        return bad_feed("not a JSON object");
    const auto& j = feed.raw;

    auto version = j.find("version");
    if (version == j.end() || !version->is_string())
        return bad_feed("no version");
    std::string_view v = version->get_ref<const std::string&>();
    // Drops a single "v": "v0.5.12" is kept as "0.5.12".
    if (v.starts_with("v"))
        v.remove_prefix(1);
    auto parsed = parse_semver(v);
    if (!parsed)
        return bad_feed("the version " + version->get<std::string>() + " is not a semantic version");
    feed.version = std::string(v);
    feed.parsed = *parsed;

    // Null counts as absent, but any other type that is not a string refuses the feed. The date
    // below is treated alike, and its text is not parsed.
    if (auto notes = j.find("notes"); notes != j.end() && !notes->is_null()) {
        if (!notes->is_string())
            return bad_feed("notes is not a text");
        feed.notes = notes->get<std::string>();
    }
    if (auto date = j.find("pub_date"); date != j.end() && !date->is_null()) {
        if (!date->is_string())
            return bad_feed("pub_date is not a text");
        feed.pub_date = date->get<std::string>();
    }

    auto platforms = j.find("platforms");
    if (platforms == j.end() || !platforms->is_object() || platforms->empty())
        return bad_feed("no platforms");
    // Every entry is checked, not just this system's, so one bad platform refuses the whole feed.
    for (const auto& [key, entry] : platforms->items()) {
        if (!entry.is_object())
            return bad_feed("the platform " + key + " is not an object");
        auto url = entry.find("url");
        auto signature = entry.find("signature");
        if (url == entry.end() || !url->is_string())
            return bad_feed("the platform " + key + " has no url");
        // Only presence is tested here; the signature's form is not looked at.
        if (signature == entry.end() || !signature->is_string() || signature->get_ref<const std::string&>().empty())
            return bad_feed("the platform " + key + " has no signature");
        auto address = http::parse_url(url->get<std::string>());
        if (!address || address.value().scheme != "https")
            return bad_feed("the url of platform " + key + " is not an HTTPS address");
        feed.platforms[key] = FeedPlatform{url->get<std::string>(), signature->get<std::string>()};
    }
    return feed;
}

} // namespace zv::aktualizace
