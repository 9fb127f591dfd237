// The client on libcurl: one easy handle and one thread per request, so a
// slow server or a page that reads slowly holds up nobody else.
#include "shell/http/klient.hpp"
#include "shell/http/rozsah.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace zv::http {

namespace {

// curl_global_init has to run before the first easy handle, and once per process is enough however
// many clients are made.
std::once_flag g_curl_init;

// State shared between the thread that runs the transfer and the callers of HttpClient. mu guards
// the fields from head to touched. The one cv serves both directions: callers wait on it for a
// head or bytes, the thread waits on it for room in the buffer, so each change is announced with
// notify_all.
struct Transfer {
    std::string owner;
    Request request;
    Url url;
    // Points into the client's Impl, which the transfer's thread keeps alive through its own
    // shared_ptr.
    ClientOptions const* options = nullptr;

    std::mutex mu;
    std::condition_variable cv;
    std::optional<ResponseHead> head;
    std::optional<std::string> error;
    std::deque<std::string> chunks;
    // The sum of the sizes in chunks: on_body adds to it, read_body subtracts, and both must stay
    // in step or the transfer would pause wrongly.
    std::size_t buffered = 0;
    // Set only after a clean end; a failed transfer sets error instead.
    bool body_done = false;
    bool cancelled = false;
    bool finished = false; // the thread is done with curl
    std::chrono::steady_clock::time_point touched = std::chrono::steady_clock::now();

    // Of the hop being received; only the transfer's thread touches these.
    ResponseHead hop_head;
    std::optional<std::string> hop_location;
    bool hop_redirect = false;
    unsigned redirects_left = 0;
    bool follow_redirects = true; // false: a redirect is the answer

    // Keeps the first error. Chunks already queued stay where they are, and read_body hands them
    // out before it reports the error.
    void fail(std::string text)
    {
        std::lock_guard lock(mu);
        if (!error)
            error = std::move(text);
        cv.notify_all();
    }
};

std::string trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
}

std::string lowered(std::string s)
{
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// libcurl calls this once per header line; returning anything but the full length would abort the
// transfer. Headers gather in hop_head, and only the blank line that ends a final answer copies
// them to head, where send can see them.
size_t on_header(char* data, size_t size, size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    // A status line starts a new head, which also discards the headers of an interim answer. For
    // "HTTP/1.1 404 Not Found", rest is "404 Not Found": from_chars stops at the space with 404,
    // and the text after that space is trimmed of its line end.
    if (line.starts_with("HTTP/")) {
        t.hop_head = {};
        t.hop_location.reset();
        auto sp = line.find(' ');
        if (sp != std::string_view::npos) {
            std::string_view rest = line.substr(sp + 1);
            int status = 0;
            std::from_chars(rest.data(), rest.data() + rest.size(), status);
            t.hop_head.status = status;
            auto sp2 = rest.find(' ');
            t.hop_head.status_text = sp2 == std::string_view::npos ? std::string{} : trim(rest.substr(sp2 + 1));
        }
        return line.size();
    }
    if (line == "\r\n" || line == "\n") {
        if (t.hop_head.status < 200)
            return line.size(); // an interim answer; the real one follows
        // HTTP/2 and later carry no reason phrase, so the text is filled in from the status.
        if (t.hop_head.status_text.empty())
            t.hop_head.status_text = std::string(reason_phrase(t.hop_head.status));
        // A redirect status without a Location header, or with following switched off, counts as
        // the final answer and goes to the page.
        t.hop_redirect = is_redirect_status(t.hop_head.status) && t.hop_location && t.follow_redirects;
        if (!t.hop_redirect) {
            std::lock_guard lock(t.mu);
            t.hop_head.url = to_string(t.url);
            t.head = t.hop_head;
            t.touched = std::chrono::steady_clock::now();
            t.cv.notify_all();
        }
        return line.size();
    }
    auto colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0) {
        std::string name = lowered(std::string(line.substr(0, colon)));
        std::string value = trim(line.substr(colon + 1));
        if (name == "location")
            t.hop_location = value;
        t.hop_head.headers.emplace_back(std::move(name), std::move(value));
    }
    return line.size();
}

// Blocking here is what slows the server down: curl reads nothing more from the socket until
// read_body makes room. The limit is tested before the append, so one piece may overshoot it: with
// 1048575 bytes buffered and a limit of 1048576, a piece of 16384 still goes in.
size_t on_body(char* data, size_t size, size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t.hop_redirect)
        return n; // the body of a redirect is not for the page
    std::unique_lock lock(t.mu);
    t.cv.wait(lock, [&] { return t.cancelled || t.buffered < t.options->buffered_body_limit; });
    // Taking 0 bytes of a non-empty piece makes curl end the transfer with a write error.
    if (t.cancelled)
        return 0;
    t.chunks.emplace_back(data, n);
    t.buffered += n;
    t.cv.notify_all();
    return n;
}

// A non-zero result aborts curl_easy_perform. curl also calls this while no data moves, so a
// cancel reaches a transfer that is still connecting or waiting for its answer.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& t = *static_cast<Transfer*>(user);
    std::lock_guard lock(t.mu);
    return t.cancelled ? 1 : 0;
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Each pass of the loop performs one hop and leaves with an error, a cancel or the final answer,
// or else prepares the next hop. method, body and headers are local copies because a redirect may
// change them.
void run_transfer(Transfer& t)
{
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        t.fail("the HTTP client could not start a request");
        return;
    }
    const ClientOptions& o = *t.options;
    std::string method = t.request.method;
    std::optional<std::string> body = t.request.body;
    std::vector<Header> headers = t.request.headers;
    t.redirects_left = t.request.max_redirections.value_or(o.default_max_redirections);
    // Fixed before the loop, so it tells "follow none" from "none left". With a maximum of 0 the
    // first redirect is itself the answer; with 10, ten are followed and the eleventh fails as too
    // many.
    t.follow_redirects = t.redirects_left > 0;
    auto connect_timeout = t.request.connect_timeout.value_or(o.default_connect_timeout);

    for (;;) {
        CURL* h = easy.get();
        // Clears the options of the previous hop, including pointers to lists already freed, but
        // keeps curl's open connections for reuse.
        curl_easy_reset(h);
        std::string address = to_string(t.url);
        char errors[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(h, CURLOPT_URL, address.c_str());
        // The address was normalised and checked as it stands; curl must send it unchanged.
        curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
        // An address with the scheme http fails here even if the check let it through.
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
        // curl must not follow redirects itself: it would connect to the next address without
        // asking o.check.
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps curl from using signals for its timeouts, which would not work with many threads.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errors);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect_timeout.count()));
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(o.stall_timeout.count()));
        curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!o.extra_ca_file.empty())
            curl_easy_setopt(h, CURLOPT_CAINFO, o.extra_ca_file.c_str());
        std::unique_ptr<curl_slist, ListDeleter> connect_to;
        if (!o.connect_to.empty()) {
            // The entry has the form host:port:target, and leaving the first two parts empty
            // matches every request. With "localhost:8443" it becomes "::localhost:8443". The
            // certificate is still checked against the host in the address.
            connect_to.reset(curl_slist_append(nullptr, ("::" + o.connect_to).c_str()));
            curl_easy_setopt(h, CURLOPT_CONNECT_TO, connect_to.get());
        }
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
        // curl leaves progress calls off by default; without this on_progress would not run.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);

        if (method == "GET") {
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
            // A HEAD set through CURLOPT_CUSTOMREQUEST would leave curl waiting for a body that
            // never comes.
            curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        } else {
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
            if (body || method == "POST") {
                // The size is given explicitly because a body may contain zero bytes. curl does
                // not copy the data, so body must stay unchanged until curl_easy_perform returns.
                // A POST without a body is sent with length 0.
                curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body ? body->size() : 0));
                curl_easy_setopt(h, CURLOPT_POSTFIELDS, body ? body->data() : "");
            }
        }

        std::unique_ptr<curl_slist, ListDeleter> list;
        auto add = [&](const std::string& line) {
            // On failure curl_slist_append returns null and leaves the old list intact, so the
            // list still owns it. On success the old pointer is released first, since next is
            // usually the same head and reset would free it.
            curl_slist* next = curl_slist_append(list.get(), line.c_str());
            if (next) {
                (void)list.release();
                list.reset(next);
            }
        };
        // No "100 Continue" round trip; and without a Content-Type of the
        // page's own, a body is not claimed to be a form.
        add("Expect:");
        bool has_type = false;
        for (const auto& [name, value] : headers) {
            if (same_header_name(name, "content-type"))
                has_type = true;
            if (value.empty()) {
                // An empty Origin is how pages ask for none at all.
                if (same_header_name(name, "origin"))
                    continue;
                // In curl's header list "Name;" sends the header with an empty value, while
                // "Name:" removes a header curl would add itself, as done for Expect and
                // Content-Type.
                add(name + ";");
            } else {
                add(name + ": " + value);
            }
        }
        if (!has_type && (body || method == "POST"))
            add("Content-Type:");
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, list.get());

        t.hop_redirect = false;
        t.hop_location.reset();
        CURLcode rc = curl_easy_perform(h);

        {
            // Looked at before rc, because a cancel makes curl return an error that would
            // otherwise be reported as a network failure.
            std::lock_guard lock(t.mu);
            if (t.cancelled) {
                t.cv.notify_all();
                return;
            }
        }
        if (rc != CURLE_OK) {
            // The error buffer is more specific than the general text for the code, but curl may
            // leave it empty.
            std::string text = errors[0] ? std::string(errors) : std::string(curl_easy_strerror(rc));
            while (!text.empty() && text.back() == '\n')
                text.pop_back();
            t.fail("error sending request for url (" + address + "): " + text);
            return;
        }
        if (!t.hop_redirect)
            break;
        if (t.redirects_left == 0) {
            t.fail("error following redirect for url (" + address + "): too many redirects");
            return;
        }

        auto next = resolve_reference(t.url, *t.hop_location);
        if (!next) {
            t.fail(scope_refusal_text(*t.hop_location));
            return;
        }
        // The check sees the resolved address in its normalised form, and the next hop uses the
        // Url the check returned, not the one resolved here.
        std::string next_address = to_string(next.value());
        auto allowed = o.check(next_address);
        if (!allowed) {
            t.fail(allowed.error().message);
            return;
        }
        // Has to be worked out before t.url is replaced below. A change of scheme, host or port
        // alone makes another origin, and redirect_step then drops the credentials.
        bool same_origin = allowed.value().scheme == t.url.scheme && allowed.value().host == t.url.host
            && allowed.value().port == t.url.port;
        RedirectStep step = redirect_step(t.hop_head.status, method, headers, same_origin);
        method = step.method;
        headers = std::move(step.headers);
        if (!step.keep_body)
            body.reset();
        t.url = std::move(allowed).value();
        --t.redirects_left;
    }
    std::lock_guard lock(t.mu);
    t.body_done = true;
    t.cv.notify_all();
}

} // namespace

// Shared by the client and its transfer threads. mu guards the map, next_id and running_threads.
// Where both locks are held, this mu is taken before a Transfer's mu; code holding a Transfer's
// lock must release it before calling forget, or two threads could deadlock.
struct HttpClient::Impl {
    ClientOptions options;
    mutable std::mutex mu;
    std::condition_variable threads_done;
    std::map<std::uint64_t, std::shared_ptr<Transfer>> open;
    std::uint64_t next_id = 1;
    std::size_t running_threads = 0;

    // An id of another owner gives the same null as an unknown one, so a window cannot learn which
    // ids exist. The returned pointer keeps the Transfer usable after its id is forgotten.
    std::shared_ptr<Transfer> find(std::string_view owner, std::uint64_t id)
    {
        std::lock_guard lock(mu);
        auto it = open.find(id);
        if (it == open.end() || it->second->owner != owner)
            return nullptr;
        return it->second;
    }

    void forget(std::uint64_t id)
    {
        std::lock_guard lock(mu);
        open.erase(id);
    }

    // Only sets the flag and wakes the waiters; it does not wait for the thread to end.
    static void stop(Transfer& t)
    {
        std::lock_guard lock(t.mu);
        t.cancelled = true;
        t.cv.notify_all();
    }

    // Heads nobody has read the body of for long hold a thread and buffers.
    void drop_unread_locked()
    {
        auto now = std::chrono::steady_clock::now();
        for (auto it = open.begin(); it != open.end();) {
            bool stale = false;
            {
                std::lock_guard lock(it->second->mu);
                // A transfer still without a head is spared, since there the server is being
                // waited for, not the page. With a limit of 300 s and the last touch at second 10,
                // the first fetch after second 310 drops it.
                stale = it->second->head && now - it->second->touched > options.unread_limit;
            }
            // The block above has ended by now because stop locks the same mutex, which is not
            // recursive.
            if (stale) {
                stop(*it->second);
                it = open.erase(it);
            } else {
                ++it;
            }
        }
    }
};

HttpClient::HttpClient(ClientOptions options) : m(std::make_shared<Impl>())
{
    std::call_once(g_curl_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m->options = std::move(options);
}

// Waiting releases the client's mutex, which the ending threads need to lower the count.
HttpClient::~HttpClient()
{
    std::unique_lock lock(m->mu);
    for (auto& [id, t] : m->open)
        Impl::stop(*t);
    m->open.clear();
    m->threads_done.wait(lock, [&] { return m->running_threads == 0; });
}

Result<std::uint64_t> HttpClient::fetch(std::string_view owner, Request request)
{
    if (auto valid = validate_request(request); !valid)
        return valid.error();
    auto url = m->options.check(request.url);
    if (!url)
        return url.error();
    auto t = std::make_shared<Transfer>();
    t->owner = std::string(owner);
    t->url = std::move(url).value();
    t->request = std::move(request);
    t->options = &m->options;

    std::uint64_t id = 0;
    {
        std::lock_guard lock(m->mu);
        // Runs before the count is compared, so abandoned requests do not use up the places of new
        // ones.
        m->drop_unread_locked();
        if (m->open.size() >= m->options.max_open)
            return Error::from_literal(ErrorKind::InvalidInput,
                                       "too many open HTTP requests (" + std::to_string(m->options.max_open) + ")");
        id = m->next_id++;
        m->open[id] = t;
        // Counted before the thread exists, so a destructor running meanwhile cannot miss it; the
        // catch below takes back both the count and the map entry.
        ++m->running_threads;
    }
    try {
        // The thread is detached and holds its own references to Impl and Transfer, so the mutex
        // and condition it uses last outlive its final unlock.
        std::thread([impl = m, t] {
            run_transfer(*t);
            {
                std::lock_guard lock(t->mu);
                // Set however run_transfer returned, so that no waiting call is left hanging.
                t->finished = true;
                t->cv.notify_all();
            }
            std::lock_guard lock(impl->mu);
            --impl->running_threads;
            impl->threads_done.notify_all();
        }).detach();
    } catch (const std::system_error& e) {
        std::lock_guard lock(m->mu);
        m->open.erase(id);
        --m->running_threads;
        return Error::from_literal(ErrorKind::Os, std::string("the HTTP client could not start a thread: ") + e.what());
    }
    return id;
}

// A head stays stored, so a second call returns it again. After a failure the id is forgotten;
// after a cancel whoever stopped the transfer removes the id.
Result<ResponseHead> HttpClient::send(std::string_view owner, std::uint64_t id)
{
    auto t = m->find(owner, id);
    if (!t)
        return Error::from_literal(ErrorKind::NotFound, unknown_request_text(id));
    std::unique_lock lock(t->mu);
    t->cv.wait(lock, [&] { return t->head || t->error || t->cancelled || (t->finished && !t->head); });
    if (t->cancelled)
        return Error::from_literal(ErrorKind::Io, cancelled_text());
    // Tested before error: a failure after the head arrived belongs to the body and is reported by
    // read_body.
    if (t->head) {
        t->touched = std::chrono::steady_clock::now();
        return *t->head;
    }
    std::string text = t->error.value_or("the request ended without an answer");
    lock.unlock();
    m->forget(id);
    return Error::from_literal(ErrorKind::Io, text);
}

Result<BodyChunk> HttpClient::read_body(std::string_view owner, std::uint64_t id, std::size_t max_bytes)
{
    auto t = m->find(owner, id);
    if (!t)
        return Error::from_literal(ErrorKind::NotFound, unknown_request_text(id));
    std::unique_lock lock(t->mu);
    t->cv.wait(lock, [&] { return !t->chunks.empty() || t->body_done || t->error || t->cancelled || t->finished; });
    if (t->cancelled)
        return Error::from_literal(ErrorKind::Io, cancelled_text());
    BodyChunk chunk;
    // With 0 the loop would take nothing and the code below would report the end while bytes are
    // still queued.
    max_bytes = std::max<std::size_t>(max_bytes, 1);
    // Joins and splits queued pieces to fill the request. With two pieces of 5000 bytes and
    // max_bytes 6000, the first is taken whole, 1000 come from the second, and 4000 stay at the
    // front.
    while (!t->chunks.empty() && chunk.bytes.size() < max_bytes) {
        std::string& front = t->chunks.front();
        std::size_t take = std::min(front.size(), max_bytes - chunk.bytes.size());
        chunk.bytes.append(front, 0, take);
        if (take == front.size())
            t->chunks.pop_front();
        else
            front.erase(0, take);
        t->buffered -= take;
    }
    t->touched = std::chrono::steady_clock::now();
    // Wakes on_body, which may be waiting for room.
    t->cv.notify_all();
    if (!chunk.bytes.empty()) {
        // Bytes may be the last ones without this being known yet; the end then follows as an
        // empty chunk with done set.
        if (!t->chunks.empty() || !t->body_done)
            return chunk;
        chunk.done = true;
        lock.unlock();
        m->forget(id);
        return chunk;
    }
    if (t->error) {
        std::string text = *t->error;
        lock.unlock();
        m->forget(id);
        return Error::from_literal(ErrorKind::Io, text);
    }
    chunk.done = true;
    lock.unlock();
    m->forget(id);
    return chunk;
}

// A call already waiting holds its own reference, so it still wakes and sees the cancel after the
// id is gone. Cancelling the same id again gives NotFound.
Result<void> HttpClient::cancel(std::string_view owner, std::uint64_t id)
{
    auto t = m->find(owner, id);
    if (!t)
        return Error::from_literal(ErrorKind::NotFound, unknown_request_text(id));
    Impl::stop(*t);
    m->forget(id);
    return {};
}

Result<void> HttpClient::cancel_body(std::string_view owner, std::uint64_t id)
{
    return cancel(owner, id);
}

void HttpClient::close_owner(std::string_view owner)
{
    std::lock_guard lock(m->mu);
    for (auto it = m->open.begin(); it != m->open.end();) {
        if (it->second->owner == owner) {
            Impl::stop(*it->second);
            it = m->open.erase(it);
        } else {
            ++it;
        }
    }
}

// Unlike the destructor this does not wait for the threads, and the client can still start new
// requests.
void HttpClient::close_all()
{
    std::lock_guard lock(m->mu);
    for (auto& [id, t] : m->open)
        Impl::stop(*t);
    m->open.clear();
}

// Counts ids, not threads: a finished transfer counts until its end is read or it is dropped.
std::size_t HttpClient::open_count() const
{
    std::lock_guard lock(m->mu);
    return m->open.size();
}

} // namespace zv::http
