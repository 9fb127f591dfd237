#pragma once
// The pages' fake service (web/tests/sluzba, the browser tests' fixtures)
// over HTTPS for the window tests. The program keeps its own service host
// names; its HTTP client and updater connect to this port instead and trust
// only this service's certificate, which is made for those names.

#include "kontext/kontext.hpp"
#include "podpora/fake_https_service.hpp"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <set>

namespace zv::test {

// The host names the context lets the program reach.
inline std::vector<std::string> reachable_hosts(const AppContext& ctx)
{
    std::set<std::string> hosts;
    auto add = [&](const std::string& address) {
        auto start = address.find("://");
        if (start == std::string::npos)
            return;
        start += 3;
        auto end = address.find_first_of(":/*", start);
        hosts.insert(address.substr(start, end == std::string::npos ? std::string::npos : end - start));
    };
    for (const auto& pattern : ctx.http_scope)
        add(pattern);
    for (const auto& endpoint : ctx.updater.endpoints)
        add(endpoint);
    return {hosts.begin(), hosts.end()};
}

class FakePageService : public LoopbackHttpsProcess {
public:
    FakePageService(const std::filesystem::path& folder, const AppContext& ctx)
        : LoopbackHttpsProcess(folder, std::string(ZV_TEST_SOURCE_DIR) + "/../web/tests/sluzba/https.mjs", {},
                               reachable_hosts(ctx))
    {
    }

    // The context's HTTP client and updater reach this service from now on.
    void serve(AppContext& ctx) const
    {
        ctx.test_trust_anchors = cert().string();
        ctx.test_connect_to = "127.0.0.1:" + std::to_string(port());
    }

    // The service's test controls: "/__nastav" {cesta, status, telo} changes
    // one answer (held back `zpozdeni` ms when given), "/__ucet" reads (or with a body, changes) the account
    // service's record, "/__reset" drops every change. The answer's JSON, or
    // null when there is none.
    nlohmann::json control(const std::string& path, const std::optional<nlohmann::json>& body = {}) const
    {
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> h(curl_easy_init(), &curl_easy_cleanup);
        std::string url = origin() + path;
        std::string sent = body ? body->dump() : std::string();
        std::string answer;
        std::string ca = cert().string();
        curl_easy_setopt(h.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(h.get(), CURLOPT_CAINFO, ca.c_str());
        if (body || path != "/__ucet") {
            curl_easy_setopt(h.get(), CURLOPT_POSTFIELDS, sent.c_str());
            curl_easy_setopt(h.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(sent.size()));
        }
        curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, +[](char* p, size_t, size_t n, void* out) {
            static_cast<std::string*>(out)->append(p, n);
            return n;
        });
        curl_easy_setopt(h.get(), CURLOPT_WRITEDATA, &answer);
        CURLcode rc = curl_easy_perform(h.get());
        EXPECT_EQ(rc, CURLE_OK) << "the fake page service's control " << path << ": " << curl_easy_strerror(rc);
        if (rc != CURLE_OK || answer.empty())
            return nullptr;
        return nlohmann::json::parse(answer, nullptr, false);
    }
};

} // namespace zv::test
