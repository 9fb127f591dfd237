#pragma once
// The program's declared configuration: who it is, the window that exists at
// start, the pages' security policy, what the pages may call and reach, the
// updater's settings and the embedded pages. Fixed at build time.

#include "kontext/vlozene_stranky.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv {

// The program's folder name under the user's data folders, and its credential service name.
inline constexpr std::string_view k_bundle_identifier = "cz.brindlemoor.app";

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;
    std::string build;
};

// "1.2.3", "1.2.3-rc.1", "1.2.3+abc"; nullopt for anything else.
std::optional<SemVer> parse_semver(std::string_view text);

struct HttpOrigin {
    std::string scheme;
    std::string host;
    std::uint16_t port = 0;
};

// "http://127.0.0.1:1420" and the like: scheme, host and an explicit port.
std::optional<HttpOrigin> parse_origin(std::string_view text);

struct Identity {
    std::string product_name;
    std::string version_text;
    SemVer version;
    std::string identifier;
    std::string frontend_dist;
    HttpOrigin dev_origin;
    std::vector<std::string> bundle_icons;
};

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct WindowConfig {
    std::string label;
    std::string url; // relative to the pages' root
    std::string title;
    int width = 800;
    int height = 600;
    std::optional<std::pair<int, int>> min_size;
    std::optional<std::pair<int, int>> position;
    bool decorations = true;
    std::optional<Rgba> background;
    bool visible = true;
    bool focus = true;
    bool focusable = true;
    bool always_on_top = false;
    bool transparent = false;
    bool skip_taskbar = false;
    bool shadow = true;
};

struct PolicyDirective {
    std::string name;
    std::vector<std::string> sources;
};

struct SecurityPolicy {
    std::vector<PolicyDirective> directives;
    // Directives the shell must leave as written when it adds sources.
    std::vector<std::string> keep_as_written;
};

struct Capability {
    std::vector<std::string> windows; // label patterns, "*" matches any run of characters
    std::vector<std::string> permissions; // "plugin:<plugin>|<command>", sorted
};

struct UpdaterConfig {
    std::vector<std::string> endpoints;
    std::string pubkey;
    std::string windows_install_mode;
};

struct WindowIcon {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

struct AppContext {
    Identity identity;
    std::vector<WindowConfig> windows;
    SecurityPolicy policy; // the form this build sends
    SecurityPolicy production_policy;
    SecurityPolicy development_policy;
    Capability capability;
    std::vector<std::string> http_scope; // URL patterns `fetch` may reach
    // A test build's trust anchors (PEM file) for `fetch` and the updater, in
    // place of the system's; empty in every other build.
    std::string test_trust_anchors;
    // A test's loopback service (host:port) that every HTTPS request of the
    // pages and the updater connects to; the certificate is still checked
    // against the address's own host name. Empty in every build.
    std::string test_connect_to;
    std::vector<std::string> opener_scope; // what `open_url` may open
    UpdaterConfig updater;
    EmbeddedAssets assets;
    std::optional<WindowIcon> default_window_icon;
};

// Fills the context from constants. Throws when a constant does not parse;
// start-up runs it on its own thread and ends the program with 101 then.
AppContext build_app_context(EmbeddedAssets assets);

} // namespace zv
