#pragma once
// The update feed: one JSON object at the updater's endpoint naming the
// newest version and, per platform, where its file lies and its signature.
//
//   {"version": "0.5.12", "notes": "...", "pub_date": "2026-12-01T10:00:00Z",
//    "platforms": {"linux-x86_64":   {"url": "https://...", "signature": "<Base64 .minisig>"},
//                  "windows-x86_64": {"url": "https://...", "signature": "..."}}}

#include "kontext/kontext.hpp"
#include "spolecne/vysledek.hpp"

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zv::aktualizace {

struct FeedPlatform {
    std::string url; // HTTPS only
    std::string signature; // the .minisig file as Base64
};

struct UpdateFeed {
    std::string version; // as written, without a leading "v"
    SemVer parsed;
    std::string notes; // empty when the feed has none
    std::optional<std::string> pub_date;
    std::map<std::string, FeedPlatform> platforms;
    nlohmann::json raw;
};

// Strict on what the install needs (version, the platforms' url and
// signature), lenient on the rest: unknown members are kept in raw only.
Result<UpdateFeed> parse_update_feed(std::string_view text);

// The feed key of the system this build runs on: "linux-x86_64", "windows-x86_64", ...
std::string platform_key();

// Semantic-version precedence: negative when a is older than b.
int compare_versions(const SemVer& a, const SemVer& b);

} // namespace zv::aktualizace
