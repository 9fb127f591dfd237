// Page events between all windows. The pages' listeners live in the page
// script (every event reaches every window's script, which hands it to its
// listeners); listen and unlisten only keep the handle numbers.

#include "shell/facility/registry.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace zv::facility {

namespace {

constexpr std::array<CommandEntry, 4> k_commands = {{{"emit"}, {"emit_to"}, {"listen"}, {"unlisten"}}};

// Accepts 1 to 200 bytes, so "app/ready:1" passes and "app ready" fails on the blank. The lambda
// takes unsigned char because std::isalnum is undefined for negative char values.
bool valid_event_name(std::string_view name)
{
    return !name.empty() && name.size() <= 200 && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
    });
}

// A label, or {"label": ...} / {"kind": ..., "label": ...}.
std::optional<std::string> target_label(const nlohmann::json& args)
{
    // The key may be missing, hold another type, or be an object without a text label; each of
    // these yields nullopt, which emit_to turns into an invalid argument answer.
    auto t = args.find("target");
    if (t == args.end())
        return std::nullopt;
    if (t->is_string())
        return t->get<std::string>();
    if (t->is_object())
        return text_arg(*t, "label");
    return std::nullopt;
}

class EventFacility final : public Facility {
public:
    explicit EventFacility(Host& host) : m_host(host) {}
    std::string_view name() const override { return "event"; }
    std::span<const CommandEntry> commands() const override { return k_commands; }

    void call(Call c, Reply reply) override
    {
        const std::string& n = c.command;
        // The name is checked before the command is looked at, so unlisten needs a valid event
        // name too.
        auto event = text_arg(c.args, "event");
        if (!event || !valid_event_name(*event))
            return reply(invalid_arg(n, "event", "expected a name of letters, digits, '-', '/', ':' and '_'"));
        // One counter serves all windows, so two listeners never share a number. It needs no lock
        // as long as calls stay on the main thread.
        if (n == "listen")
            return reply(ok_json(m_next_id++));
        // Nothing was stored for the listener, so there is nothing to release here.
        if (n == "unlisten")
            return reply(ok_null());
        auto payload = c.args.find("payload");
        // A missing payload is sent as JSON null. The replace handler swaps invalid UTF-8 for
        // U+FFFD, where the default handler would throw out of the call.
        std::string json = payload == c.args.end()
                               ? std::string("null")
                               : payload->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (n == "emit") {
            m_host.emit(*event, std::move(json));
            return reply(ok_null());
        }
        auto label = target_label(c.args);
        if (!label)
            return reply(invalid_arg(n, "target", "expected a window label"));
        m_host.emit_to(*label, *event, std::move(json));
        reply(ok_null());
    }

private:
    Host& m_host;
    std::uint64_t m_next_id = 1;
};

} // namespace

std::unique_ptr<Facility> make_event_facility(Host& host)
{
    return std::make_unique<EventFacility>(host);
}

} // namespace zv::facility
