/*
 * Carries commands from a page to the program and the answers back. The page's invoke raises a
 * document event, the bridge world adds the key and posts the message, parse_page_call reads such
 * a message, and route_page_call checks its source and permission before handing it to a facility
 * or the program. reply_text gives the answer the JSON form that invoke unpacks. Program events go
 * the other way, through event_delivery_script into the listeners kept by the page script.
 */
#include "shell/most.hpp"

#include "kontext/opravneni.hpp"
#include "spolecne/json_cteni.hpp"
#include "spolecne/json_zapis.hpp"

namespace zv {

std::optional<PageCall> parse_page_call(std::string_view text)
{
    // Repeated keys are kept visible: a record argument given a member twice
    // must be refused, not silently take the later value.
    StrictJsonRules rules;
    rules.repeated_keys = RepeatedKeys::Report;
    auto parsed = read_strict_json(text, rules);
    if (!parsed || !parsed.value().value.is_object())
        return std::nullopt;
    // A reference into the parsed result: args is moved out of it below, while the list of
    // repeated keys is a separate member and stays readable.
    auto& j = parsed.value().value;
    auto key = j.find("key");
    auto name = j.find("name");
    if (key == j.end() || !key->is_string() || name == j.end() || !name->is_string())
        return std::nullopt;
    PageCall call;
    call.key = key->get<std::string>();
    call.name = name->get<std::string>();
    auto raw = j.find("raw");
    auto args = j.find("args");
    // Only a true "raw" counts, and it wins over any "args". The empty optional then marks a raw
    // call, as distinct from a call without arguments, which gets an empty object.
    if (raw != j.end() && raw->is_boolean() && raw->get<bool>())
        call.args = std::nullopt;
    else if (args != j.end())
        call.args = std::move(*args);
    else
        call.args = nlohmann::json::object();
    constexpr std::string_view args_pointer = "/args";
    // Keeps only repeats inside the arguments and cuts the prefix off: "/args/id" becomes "/id",
    // and "/args" itself sent twice becomes an empty pointer. The test for "/" keeps out a sibling
    // such as "/argsx".
    for (auto& pointer : parsed.value().repeated_keys)
        if (pointer.starts_with(args_pointer) && (pointer.size() == args_pointer.size() || pointer[args_pointer.size()] == '/'))
            call.repeated_keys.push_back(pointer.substr(args_pointer.size()));
    return call;
}

std::string reply_text(const CommandAnswer& answer)
{
    JsonWriter w;
    w.begin_object();
    w.member("ok", answer.ok);
    if (answer.ok) {
        w.key("value");
        // A successful answer's text is already JSON and goes in unquoted, so it must be one whole
        // value; an empty text would break the object and becomes null. An error's text is plain
        // and is written as a JSON string.
        w.raw(answer.text.empty() ? std::string_view("null") : std::string_view(answer.text));
    } else {
        w.member("error", answer.text);
    }
    w.end_object();
    return w.take();
}

std::string bridge_world_script(std::string_view key)
{
    // Runs in the bridge's own script world of our own top frame: only there
    // is the message handler registered, and the key never reaches the page's
    // world. The page asks by events on its document, which no other frame's
    // script can reach.
    std::string s = R"JS((() => {
  'use strict';
  const key = )JS";
    // Quoting makes the key a complete script literal, whatever characters it holds. The call's id
    // is not posted: the promise of each post remembers it, and a failed post is answered in the
    // same {ok, error} form, so the page's promise still settles.
    s += quote_json_string(key);
    s += R"JS(;
  const handler = window.webkit.messageHandlers.zv;
  const post = handler.postMessage.bind(handler);
  const answer = (id, text) => {
    document.dispatchEvent(new CustomEvent('zv-odpoved', { detail: JSON.stringify({ id, text }) }));
  };
  document.addEventListener('zv-volani', (e) => {
    let call;
    try { call = JSON.parse(e.detail); } catch { return; }
    if (!call || typeof call.id !== 'number' || typeof call.name !== 'string') return;
    const message = call.raw ? JSON.stringify({ key, name: call.name, raw: true })
                             : JSON.stringify({ key, name: call.name, args: call.args });
    post(message).then((text) => answer(call.id, text),
                       (err) => answer(call.id, JSON.stringify({ ok: false, error: String(err) })));
  });
})();
)JS";
    return s;
}

// Each call waits in a map under its own id, stored before the event goes out and removed at the
// first answer, so a second answer or an unknown id does nothing. Arguments are turned to JSON
// before that, so those that cannot be written throw without leaving an entry behind. Delivery
// walks a copy of the handlers, which lets a handler unsubscribe meanwhile, and one that throws
// does not stop the rest.
std::string bridge_page_script()
{
    // The page's side: window.__ZV__ with invoke and listen. It holds no key
    // and no message handler; the bridge world answers its events.
    return R"JS((() => {
  'use strict';
  const waiting = new Map();
  let nextCall = 1;
  document.addEventListener('zv-odpoved', (e) => {
    let r;
    try { r = JSON.parse(e.detail); } catch { return; }
    const done = waiting.get(r.id);
    if (!done) return;
    waiting.delete(r.id);
    done(r.text);
  });
  const invoke = (name, args) => {
    const raw = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
    const id = nextCall++;
    const call = raw ? { id, name, raw: true } : { id, name, args: args === undefined ? {} : args };
    const detail = JSON.stringify(call);
    return new Promise((resolve, reject) => {
      waiting.set(id, (text) => {
        let r;
        try { r = JSON.parse(text); } catch { reject('the bridge answer is not readable'); return; }
        if (r.ok) resolve(r.value); else reject(r.error);
      });
      document.dispatchEvent(new CustomEvent('zv-volani', { detail }));
    });
  };
  const listeners = new Map();
  let nextId = 1;
  const listen = (event, handler) => {
    const id = nextId++;
    let group = listeners.get(event);
    if (!group) { group = new Map(); listeners.set(event, group); }
    group.set(id, handler);
    return () => { group.delete(id); };
  };
  const deliver = (event, payloadText) => {
    const group = listeners.get(event);
    if (!group) return;
    let payload;
    try { payload = JSON.parse(payloadText); } catch { return; }
    for (const h of [...group.values()]) {
      try { h(payload); } catch (e) { console.error(e); }
    }
  };
  Object.defineProperty(window, '__ZV__', {
    value: Object.freeze({ invoke, listen, _deliver: deliver }),
    writable: false, configurable: false, enumerable: false
  });
})();
)JS";
}

bool is_own_address(std::string_view uri, std::string_view origin)
{
    if (!uri.starts_with(origin))
        return false;
    std::string_view rest = uri.substr(origin.size());
    // "zv://localhost.evil" or "zv://localhost:1" are other origins.
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

// Compares the scheme's letters exactly, in lower case; any other scheme gives false.
bool opens_outside(std::string_view uri)
{
    return uri.starts_with("https://") || uri.starts_with("http://");
}

// The payload travels as a quoted string that _deliver parses, so {"a":1} is sent as "{\"a\":1}"
// and malformed JSON reaches no listener instead of breaking the script. Where the page script has
// not run, the leading test makes this do nothing.
std::string event_delivery_script(std::string_view event, std::string_view json_payload)
{
    return "window.__ZV__ && window.__ZV__._deliver(" + quote_json_string(event) + ", "
           + quote_json_string(json_payload) + ");";
}

// The frame is checked before the permission list, and both before any command is built.
// routes.capability must be set, since it is dereferenced for every call from our own frame.
void route_page_call(const BridgeRoutes& routes, std::string_view label, bool own_frame, PageCall call,
                     std::function<void(CommandAnswer)> answer)
{
    auto refuse = [&](std::string text) { answer(CommandAnswer{false, std::move(text)}); };
    // The pages match on the refusal's fixed start; the reason follows it.
    auto not_allowed = [&](std::string_view why) {
        refuse("Command " + call.name + " not allowed by ACL: " + std::string(why));
    };
    if (!own_frame)
        return not_allowed("the call did not come from the application's own page");
    switch (check_call_permission(*routes.capability, label, call.name)) {
    case CallPermission::WindowNotAllowed:
        return not_allowed("no permission for window " + std::string(label));
    case CallPermission::CommandNotAllowed:
        return not_allowed("not in the permission list");
    case CallPermission::Allowed:
        break;
    }
    // Kept because call.name is moved away below and the "not found" text still needs it.
    std::string name = call.name;
    CommandCall command;
    command.name = std::move(call.name);
    command.args = std::move(call.args);
    command.repeated_keys = std::move(call.repeated_keys);
    command.window = std::string(label);
    // Copied, not moved: refuse still uses the original when nobody takes the command.
    command.answer = answer;
    // The prefix alone picks the route, so a "plugin:" name never falls back to the program. An
    // unset route counts as not taken. A route that returns false must not have answered, or the
    // page would be answered twice.
    bool taken = name.starts_with("plugin:") ? (routes.facility && routes.facility(label, std::move(command)))
                                             : (routes.program && routes.program(std::move(command)));
    if (!taken)
        refuse("Command " + name + " not found");
}

} // namespace zv
