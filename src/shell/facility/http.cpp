// The pages' fetch. The arguments and answers follow the fetch plugin the
// pages' http module speaks:
//   fetch            {clientConfig: {method, url, headers: [[name, value]...],
//                     data: Base64 text or byte array or null, connectTimeout, maxRedirections}} -> rid
//   fetch_send       {rid} -> {status, statusText, url, headers: [[name, value]...], rid}
//   fetch_read_body  {rid} -> {data: Base64 text, done}
//   fetch_cancel, fetch_cancel_body {rid} -> null

#include "shell/facility/cekani.hpp"
#include "shell/facility/registry.hpp"
#include "shell/facility/sit.hpp"
#include "shell/http/klient.hpp"
#include "shell/http/rozsah.hpp"
#include "spolecne/base64.hpp"

#include <array>

namespace zv::facility {

namespace {

constexpr std::array<CommandEntry, 5> k_commands = {{
    {"fetch"}, {"fetch_cancel"}, {"fetch_cancel_body"}, {"fetch_read_body"}, {"fetch_send"},
}};

// The size handed to read_body, 65536 bytes; a chunk of that size becomes 87384 Base64 characters
// in the answer.
constexpr std::size_t k_chunk_bytes = 64 * 1024;

// Accepts whole numbers from 0 up. The sign is tested on the signed reading, so -1 is refused, and
// so is an unsigned value too large for int64, which turns negative there. 1.0 is stored as a
// fraction and is refused as well.
std::optional<std::uint64_t> rid_arg(const nlohmann::json& args)
{
    auto it = args.find("rid");
    if (it == args.end() || !it->is_number_integer() || it->get<std::int64_t>() < 0)
        return std::nullopt;
    return it->get<std::uint64_t>();
}

// Turns the page's clientConfig into a request and stops at the first bad field with an
// InvalidInput error, whose message call hands to the page. Optional fields that are missing or
// null leave the defaults of http::Request in place. A method that is not a text is ignored in the
// same way, while a url is required.
Result<http::Request> read_request(const nlohmann::json& args)
{
    auto bad = [](std::string what) { return Error::from_literal(ErrorKind::InvalidInput, std::move(what)); };
    auto config = args.find("clientConfig");
    if (config == args.end() || !config->is_object())
        return bad("invalid args `clientConfig` for command `fetch`: expected an object");
    http::Request r;
    if (auto method = text_arg(*config, "method"))
        r.method = *method;
    // Only ASCII letters are raised, whatever the locale: "post" becomes "POST".
    for (char& c : r.method) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    auto url = text_arg(*config, "url");
    if (!url)
        return bad("invalid args `clientConfig.url` for command `fetch`: expected a text");
    r.url = *url;
    if (auto headers = config->find("headers"); headers != config->end() && !headers->is_null()) {
        if (!headers->is_array())
            return bad("invalid args `clientConfig.headers` for command `fetch`: expected [[name, value]...]");
        // Pairs are appended in the page's order and repeated names stay separate entries. One
        // malformed pair refuses the whole request.
        for (const auto& h : *headers) {
            if (!h.is_array() || h.size() != 2 || !h[0].is_string() || !h[1].is_string())
                return bad("invalid args `clientConfig.headers` for command `fetch`: expected [[name, value]...]");
            r.headers.emplace_back(h[0].get<std::string>(), h[1].get<std::string>());
        }
    }
    if (auto data = config->find("data"); data != config->end() && !data->is_null()) {
        if (data->is_string()) {
            // get_ref reads the text in place, which spares a copy of a body that may be large.
            auto bytes = base64_decode(data->get_ref<const std::string&>());
            if (!bytes)
                return bad("invalid args `clientConfig.data` for command `fetch`: not Base64");
            r.body = std::move(bytes).value();
        } else if (data->is_array()) {
            std::string bytes;
            for (const auto& b : *data) {
                // The range is checked before the cast, which would otherwise fold 256 to 0
                // without notice. The array [72, 105] gives the body "Hi".
                if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255)
                    return bad("invalid args `clientConfig.data` for command `fetch`: expected bytes");
                bytes += static_cast<char>(b.get<unsigned>());
            }
            r.body = std::move(bytes);
        } else {
            return bad("invalid args `clientConfig.data` for command `fetch`: expected Base64 or bytes");
        }
    }
    if (auto t = config->find("connectTimeout"); t != config->end() && !t->is_null()) {
        if (!t->is_number() || t->get<double>() < 0)
            return bad("invalid args `clientConfig.connectTimeout` for command `fetch`: expected milliseconds");
        // Fractions of a millisecond are cut off: 1500.9 becomes 1500.
        r.connect_timeout = std::chrono::milliseconds(static_cast<std::int64_t>(t->get<double>()));
    }
    if (auto m = config->find("maxRedirections"); m != config->end() && !m->is_null()) {
        // Zero is a valid count and is passed on as such, not taken as a missing value.
        if (!m->is_number_integer() || m->get<std::int64_t>() < 0)
            return bad("invalid args `clientConfig.maxRedirections` for command `fetch`: expected a count");
        r.max_redirections = m->get<unsigned>();
    }
    return r;
}

nlohmann::json headers_json(const std::vector<http::Header>& headers)
{
    // Starting from an array makes an empty header list come out as [] and not null. A list of
    // pairs also keeps repeated names, which a JSON object would merge.
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [name, value] : headers)
        list.push_back({name, value});
    return list;
}

// Bridges page calls to one shared HTTP client. fetch and the two cancel commands are answered
// during call itself; fetch_send and fetch_read_body move to threads of m_waiting and reply from
// there. A page first gets a rid from fetch and names the request by it in the other commands; the
// client is given the window label along with it each time.
class HttpFacility final : public Facility {
public:
    HttpFacility(Host& host, std::string trust_anchors)
    {
        auto scope = http::HttpScope::from_patterns(host.context().http_scope);
        if (!scope) {
            // The constructor does not fail on a bad scope. m_client stays null, and call then
            // answers each command with this message.
            m_scope_error = scope.error().message;
            return;
        }
        http::ClientOptions options;
        // The scope is moved into the closure, so the check does not depend on anything local to
        // this constructor.
        options.check = [scope = std::move(scope).value()](std::string_view a) { return scope.check(a); };
        options.extra_ca_file = std::move(trust_anchors);
        options.connect_to = host.context().test_connect_to;
        m_client = std::make_shared<http::HttpClient>(std::move(options));
    }

    ~HttpFacility() override
    {
        // This body runs before the members are destroyed, and m_waiting's destructor then blocks
        // until its count of running calls is zero. Closing first keeps a hanging request from
        // holding up that wait. The client is null when the scope was bad.
        if (m_client)
            m_client->close_all();
    }

    std::string_view name() const override { return "http"; }
    std::span<const CommandEntry> commands() const override { return k_commands; }

    void call(Call c, Reply reply) override
    {
        if (!m_client)
            return reply(failure(m_scope_error));
        if (c.command == "fetch") {
            auto request = read_request(c.args);
            if (!request)
                return reply(failure(request.error().message));
            auto rid = m_client->fetch(c.window, std::move(request).value());
            return reply(rid ? ok_json(rid.value()) : failure(rid.error().message));
        }
        // The remaining four commands all work on a request that fetch has already numbered.
        auto rid = rid_arg(c.args);
        if (!rid)
            return reply(invalid_arg(c.command, "rid", "expected a request id"));
        if (c.command == "fetch_cancel")
            return reply(from_message(m_client->cancel(c.window, *rid)));
        if (c.command == "fetch_cancel_body")
            return reply(from_message(m_client->cancel_body(c.window, *rid)));

        // The thread gets its own share of the client and copies of the label and id, so it uses
        // nothing of this call's stack.
        auto client = m_client;
        bool send = c.command == "fetch_send";
        // The reply is shared and not moved into the task, because it is still needed below when
        // no thread could be started.
        auto shared_reply = std::make_shared<Reply>(std::move(reply));
        bool started = m_waiting.run([client, send, window = c.window, id = *rid, shared_reply] {
            if (send) {
                auto head = client->send(window, id);
                if (!head)
                    return (*shared_reply)(failure(head.error().message));
                const auto& h = head.value();
                return (*shared_reply)(ok_json({{"status", h.status},
                                                {"statusText", h.status_text},
                                                {"url", h.url},
                                                {"headers", headers_json(h.headers)},
                                                {"rid", id}}));
            }
            // Only fetch_read_body is left here, as the registry passes on listed commands only
            // and the others are handled above. One call reads one chunk, and done tells the page
            // whether to ask again. The bytes "abc" travel as "YWJj".
            auto chunk = client->read_body(window, id, k_chunk_bytes);
            if (!chunk)
                return (*shared_reply)(failure(chunk.error().message));
            (*shared_reply)(ok_json({{"data", base64_encode(chunk.value().bytes)}, {"done", chunk.value().done}}));
        });
        // When run returns false the task never ran, so this is still the one and only answer to
        // the call.
        if (!started)
            (*shared_reply)(failure("the HTTP client could not start a thread"));
    }

private:
    // Gives the page the bare error message, where from_result would give the text of display().
    static Answer from_message(const Result<void>& r) { return r ? ok_null() : failure(r.error().message); }

    std::string m_scope_error;
    std::shared_ptr<http::HttpClient> m_client;
    WaitingCalls m_waiting; // after the client: its threads end before the client goes
};

} // namespace

// Takes the trust anchors from the host's context; this is the form add_portable_facilities uses.
// The overload below lets the caller name them.
std::unique_ptr<Facility> make_http_facility(Host& host)
{
    return std::make_unique<HttpFacility>(host, host.context().test_trust_anchors);
}

std::unique_ptr<Facility> make_http_facility(Host& host, std::string trust_anchors)
{
    return std::make_unique<HttpFacility>(host, std::move(trust_anchors));
}

} // namespace zv::facility
