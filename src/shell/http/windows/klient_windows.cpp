// The Windows build has no HTTP client yet (its transport would be WinHTTP,
// beside the WebView2 shell that this machine cannot build either): every
// request is refused with that reason, after the same checks as on Linux.
#include "shell/http/klient.hpp"

namespace zv::http {

namespace {

Error not_built()
{
    return Error::from_literal(ErrorKind::Unsupported, "the HTTP client is not built for this system");
}

} // namespace

struct HttpClient::Impl {
    ClientOptions options;
};

HttpClient::HttpClient(ClientOptions options) : m(std::make_shared<Impl>())
{
    m->options = std::move(options);
}

HttpClient::~HttpClient() = default;

Result<std::uint64_t> HttpClient::fetch(std::string_view, Request request)
{
    if (auto valid = validate_request(request); !valid)
        return valid.error();
    if (auto url = m->options.check(request.url); !url)
        return url.error();
    return not_built();
}

Result<ResponseHead> HttpClient::send(std::string_view, std::uint64_t id)
{
    return Error::from_literal(ErrorKind::NotFound, unknown_request_text(id));
}

Result<BodyChunk> HttpClient::read_body(std::string_view, std::uint64_t id, std::size_t)
{
    return Error::from_literal(ErrorKind::NotFound, unknown_request_text(id));
}

Result<void> HttpClient::cancel(std::string_view, std::uint64_t id)
{
    return Error::from_literal(ErrorKind::NotFound, unknown_request_text(id));
}

Result<void> HttpClient::cancel_body(std::string_view, std::uint64_t id)
{
    return Error::from_literal(ErrorKind::NotFound, unknown_request_text(id));
}

void HttpClient::close_owner(std::string_view) {}

void HttpClient::close_all() {}

std::size_t HttpClient::open_count() const
{
    return 0;
}

} // namespace zv::http
