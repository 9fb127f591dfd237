#pragma once
// The bridge between the pages and the program, without the toolkit: the
// page's message, the route of a call (window label, own top frame, permission
// list, facility or program command) and the scripts sent back.

#include "kontext/kontext.hpp"
#include "prikazy/dispatch.hpp"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

namespace zv {

struct PageCall {
    std::string key; // the bridge key the page script was given
    std::string name;
    std::optional<nlohmann::json> args;
    // JSON pointers, relative to `args`, of keys the page sent more than once.
    std::vector<std::string> repeated_keys;
};

// The message text the page script posts: {"key","name","args"} or with "raw": true.
std::optional<PageCall> parse_page_call(std::string_view text);

// {"ok":true,"value":<json>} or {"ok":false,"error":"<text>"}: what the page script unpacks.
std::string reply_text(const CommandAnswer& answer);

// The bridge's two scripts, given only to our own top frame: the one in the
// bridge's script world holds the key and the message handler; the page's
// world gets window.__ZV__, which reaches the other by document events.
std::string bridge_world_script(std::string_view key);
std::string bridge_page_script();
inline constexpr const char* bridge_world_name = "zv-most";

// Whether `uri` lies on `origin` ("zv://localhost"): a window stays there.
bool is_own_address(std::string_view uri, std::string_view origin);
// An outside address that the system's browser may open instead.
bool opens_outside(std::string_view uri);
// Delivers an event to the page's listeners.
std::string event_delivery_script(std::string_view event, std::string_view json_payload);

struct BridgeRoutes {
    const Capability* capability = nullptr;
    // A program command; false when the name is not one (the call is then still unanswered).
    std::function<bool(CommandCall)> program;
    // A facility command ("plugin:<facility>|<command>"); false when the shell has no such facility here.
    std::function<bool(std::string_view label, CommandCall)> facility;
};

// Routes one call from the window `label`. `own_frame` says whether the call
// carried the right key and came from our own page. Every call is answered
// exactly once, now or later.
void route_page_call(const BridgeRoutes& routes, std::string_view label, bool own_frame, PageCall call,
                     std::function<void(CommandAnswer)> answer);

} // namespace zv
