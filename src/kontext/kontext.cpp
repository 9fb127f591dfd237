/*
 * Assembles the application context from built-in constants and build settings: identity, main
 * window, content security policies, page permissions, network scopes, updater settings and icon.
 * The two parsers turn version and origin text into structured values and answer none on bad
 * input. build_app_context uses them on its own constants, where a failure becomes an exception,
 * and then derives the development policy from the parsed origin. The table of permitted commands
 * is flattened into the capability list on the way.
 */
#include "kontext/kontext.hpp"

#include "kontext/ikona.hpp"
#include "kontext/nastaveni_sestaveni.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace zv {

namespace {

// Holds views only, so the text must outlive the table; the string literals used below do.
struct PluginCommands {
    std::string_view plugin;
    std::vector<std::string_view> commands;
};

// The facility commands the pages may call, as "plugin:<plugin>|<command>".
const std::vector<PluginCommands>& permitted_plugin_commands()
{
    // A command left out here gets no entry in the capability list. Commands are grouped for
    // reading only, since the flattened list is sorted later.
    static const std::vector<PluginCommands> table = {
        {"app", {"bundle_type", "identifier", "register_listener", "remove_listener", "supports_multiple_windows",
                 "version", "shell_version"}},
        {"autostart", {"disable", "enable", "is_enabled"}},
        {"clipboard-manager", {"read_text", "write_text"}},
        {"event", {"emit", "emit_to", "listen", "unlisten"}},
        {"global-shortcut", {"is_registered", "register", "unregister", "unregister_all"}},
        {"http", {"fetch", "fetch_cancel", "fetch_cancel_body", "fetch_read_body", "fetch_send"}},
        {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
        {"menu", {"append", "create_default", "insert", "is_checked", "is_enabled", "items", "popup", "prepend",
                  "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
                  "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
                  "set_text", "text"}},
        {"notification", {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
                          "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
                          "register_action_types", "register_listener", "remove_active", "remove_listener",
                          "request_permission", "show"}},
        {"opener", {"open_url", "reveal_item_in_dir"}},
        {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                  "resolve_directory", "resolve_external_bin"}},
        {"process", {"exit", "restart"}},
        {"resources", {"close"}},
        {"store", {"clear", "delete", "entries", "get", "get_store", "has", "keys", "length", "load", "reload",
                   "reset", "save", "set", "values"}},
        {"tray", {"get_by_id", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_templated",
                  "set_icon_with_as_template", "set_menu", "set_native_icon", "set_show_menu_on_left_click",
                  "set_show_menu_on_right_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible",
                  "show_menu"}},
        {"updater", {"check", "download", "download_and_install", "install"}},
        {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
        {"window", {"activity_name", "available_monitors", "close", "current_monitor", "cursor_position",
                    "get_all_windows", "hide", "inner_position", "inner_size", "internal_toggle_maximize",
                    "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen",
                    "is_maximizable", "is_maximized", "is_minimizable", "is_minimized", "is_resizable", "is_visible",
                    "maximize", "minimize", "monitor_from_point", "outer_position", "outer_size", "primary_monitor",
                    "scale_factor", "scene_identifier", "set_focus", "set_ignore_cursor_events", "set_position",
                    "set_size", "show", "start_dragging", "start_resize_dragging", "theme", "title",
                    "toggle_maximize", "unmaximize", "unminimize"}},
    };
    return table;
}

// In a content security policy this wildcard covers subdomains but not the bare domain itself.
std::string https_subdomains(std::string_view domain)
{
    return "https://*." + std::string(domain);
}

SecurityPolicy production_policy()
{
    SecurityPolicy p;
    // Fetch directives that are not listed fall back to default-src. base-uri and form-action have
    // no such fallback, so they must be spelled out to have an effect.
    p.directives = {
        {"default-src", {"'self'"}},
        {"script-src", {"'self'"}},
        {"style-src", {"'self'", "'unsafe-inline'"}},
        {"img-src", {"'self'", "data:", "blob:", ZV_HOST_AION2_WEB, ZV_HOST_CHAT_AVATARS,
                     https_subdomains(ZV_DOMAIN_PUBLISHER_CDN), https_subdomains(ZV_DOMAIN_PUBLISHER_GAME_WEB),
                     https_subdomains(ZV_DOMAIN_PUBLISHER_CORPORATE)}},
        {"connect-src", {"'self'", "ipc:", "http://ipc.localhost", ZV_HOST_AION2_WEB, ZV_HOST_MAIN_WEB,
                         ZV_HOST_PUBLISHER_AION2_API, ZV_HOST_PUBLISHER_SEARCH_API, ZV_HOST_PUBLISHER_TW_WEB}},
        {"font-src", {"'self'", "data:"}},
        {"media-src", {"'self'", "blob:"}},
        {"object-src", {"'none'"}},
        {"frame-src", {ZV_HOST_POE2_WEB}},
        {"worker-src", {"'self'", "blob:"}},
        {"base-uri", {"'self'"}},
        {"form-action", {"'none'"}},
    };
    // Browsers ignore 'unsafe-inline' in a directive that also carries a nonce or a hash, and
    // style-src depends on that keyword.
    p.keep_as_written = {"style-src"};
    return p;
}

// Starts from the production policy, so a change there carries over. Only connect-src is widened,
// by the development server's WebSocket and HTTP origins.
SecurityPolicy development_policy(const HttpOrigin& dev)
{
    SecurityPolicy p = production_policy();
    const std::string host_port = dev.host + ":" + std::to_string(dev.port);
    for (auto& d : p.directives) {
        if (d.name == "connect-src") {
            d.sources.push_back("ws://" + host_port);
            d.sources.push_back("http://" + host_port);
        }
    }
    return p;
}

// Unwraps a value parsed from a constant. A none here means that the constant itself is wrong, so
// it throws std::invalid_argument naming the constant instead of passing the none on.
template <typename T>
T required(std::optional<T> v, std::string_view what)
{
    if (!v)
        throw std::invalid_argument("constant does not parse: " + std::string(what));
    return std::move(*v);
}

// Accepts plain digits only: "0" passes, while "05", "+5", an empty text and a number beyond 64
// bits fail. The end comparison refuses trailing characters such as "5x". On failure, out must not
// be relied on.
bool parse_u64(std::string_view s, std::uint64_t& out)
{
    if (s.empty() || (s.size() > 1 && s[0] == '0'))
        return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

} // namespace

std::optional<SemVer> parse_semver(std::string_view text)
{
    SemVer v;
    // The build part is cut off first because it may contain a dash itself: "1.2.3+a-b" has build
    // "a-b" and no pre-release.
    if (auto plus = text.find('+'); plus != std::string_view::npos) {
        v.build = std::string(text.substr(plus + 1));
        text = text.substr(0, plus);
        if (v.build.empty())
            return std::nullopt;
    }
    // Splits at the first dash, so later ones stay in the pre-release: "1.0.0-rc-1" gives "rc-1".
    // A dash with nothing after it is refused.
    if (auto dash = text.find('-'); dash != std::string_view::npos) {
        v.pre_release = std::string(text.substr(dash + 1));
        text = text.substr(0, dash);
        if (v.pre_release.empty())
            return std::nullopt;
    }
    // Pointers to the three numbers let one loop fill them in order: "0.5.11" gives 0, 5 and 11.
    std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
    for (int i = 0; i < 3; ++i) {
        auto dot = text.find('.');
        if ((i < 2) != (dot != std::string_view::npos))
            return std::nullopt;
        if (!parse_u64(text.substr(0, dot), *parts[i]))
            return std::nullopt;
        text = i < 2 ? text.substr(dot + 1) : std::string_view{};
    }
    return v;
}

// Accepts scheme, host and port, with the port compulsory even where the scheme has a usual one.
// The scheme only has to be non-empty.
std::optional<HttpOrigin> parse_origin(std::string_view text)
{
    auto sep = text.find("://");
    if (sep == std::string_view::npos || sep == 0)
        return std::nullopt;
    HttpOrigin o;
    o.scheme = std::string(text.substr(0, sep));
    auto rest = text.substr(sep + 3);
    // One closing slash is tolerated; a second would stay in the port text and fail the number
    // check.
    if (!rest.empty() && rest.back() == '/')
        rest.remove_suffix(1);
    auto colon = rest.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    o.host = std::string(rest.substr(0, colon));
    auto port = rest.substr(colon + 1);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // An empty port already fails in from_chars, and trailing characters fail the end comparison.
    // The upper limit keeps the cast to 16 bits lossless.
    if (ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535)
        return std::nullopt;
    // Keeps paths, queries, fragments, user information and spaces out of the host, which is later
    // joined with the port into policy sources.
    if (o.host.find_first_of("/?#@ ") != std::string::npos)
        return std::nullopt;
    o.port = static_cast<std::uint16_t>(value);
    return o;
}

// Throws std::invalid_argument if the version or the development address does not parse. The
// identity is filled in first because the development policy below needs its dev_origin.
AppContext build_app_context(EmbeddedAssets assets)
{
    AppContext ctx;
    auto& id = ctx.identity;
    id.product_name = "ZV App";
    id.version_text = "0.5.11";
    // Parsed from the text set just above, so the two forms of the version cannot drift apart.
    id.version = required(parse_semver(id.version_text), "version");
    id.identifier = std::string(k_bundle_identifier);
    id.frontend_dist = "../build";
    id.dev_origin = required(parse_origin("http://127.0.0.1:1420"), "development address");
    id.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                       "icons/icon.ico"};

    WindowConfig main;
    main.label = "main";
    main.url = "index.html";
    main.title = "ZV App";
    main.width = 1000;
    main.height = 680;
    main.min_size = std::pair{960, 600};
    // Without system decorations the page has to offer moving, resizing and closing itself; the
    // command table permits start_dragging, start_resize_dragging and close.
    main.decorations = false;
    main.background = Rgba{0x07, 0x09, 0x0D, 0xFF};
    ctx.windows.push_back(std::move(main));

    ctx.production_policy = production_policy();
    ctx.development_policy = development_policy(id.dev_origin);
    // Both policies stay available in the context; this one is the selected copy, so a later
    // change to either source does not reach it.
    ctx.policy = ZV_DEVELOPMENT ? ctx.development_policy : ctx.production_policy;

    // The first entry has to match the label given to the main window above.
    ctx.capability.windows = {"main", "overlay-*"};
    for (const auto& group : permitted_plugin_commands()) {
        // Builds entries such as "plugin:store|get".
        for (auto command : group.commands)
            ctx.capability.permissions.push_back("plugin:" + std::string(group.plugin) + "|" + std::string(command));
    }
    std::sort(ctx.capability.permissions.begin(), ctx.capability.permissions.end());

    // Separate from the connect-src list: the host allowed as a frame source appears here but not
    // there. Two entries are limited to paths under /api/app/, the others cover their whole host.
    ctx.http_scope = {
        std::string(ZV_HOST_AION2_WEB) + "/*",
        std::string(ZV_HOST_POE2_WEB) + "/api/app/*",
        // The account and the character analysis are the service's API on its main host.
        std::string(ZV_HOST_MAIN_WEB) + "/api/app/*",
        std::string(ZV_HOST_PUBLISHER_AION2_API) + "/*",
        std::string(ZV_HOST_PUBLISHER_SEARCH_API) + "/*",
        std::string(ZV_HOST_PUBLISHER_TW_WEB) + "/*",
    };
    // Any web address is in scope, along with mail and telephone links; other schemes, such as
    // file, are not listed.
    ctx.opener_scope = {"mailto:*", "tel:*", "http://*", "https://*"};
    ctx.test_trust_anchors = ZV_TEST_CA_FILE;

    ctx.updater.endpoints = {std::string(ZV_HOST_AION2_WEB) + "/app/latest.json"};
    ctx.updater.pubkey = ZV_UPDATER_PUBKEY;
    ctx.updater.windows_install_mode = "passive";

    ctx.assets = assets;
    // Drawn in memory, so it does not depend on the icon paths listed in the identity.
    ctx.default_window_icon = default_window_icon();
    return ctx;
}

} // namespace zv
