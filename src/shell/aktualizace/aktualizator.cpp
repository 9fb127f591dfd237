/*
 * Finds, downloads and installs program updates in three steps joined by an id. check asks the
 * endpoints in order and files a newer version in m_found; download fetches that entry's file,
 * verifies its signature and stores the result there; install applies it and drops the entry. m_mu
 * guards m_found and the id counter, and is not held during network or install work. Feed and file
 * requests share one client, which is given https_only as its address check.
 */
#include "shell/aktualizace/aktualizator.hpp"

#include "shell/http/adresa.hpp"

namespace zv::aktualizace {

namespace {

// The feed and the file may lie on any HTTPS host: the signature, not the
// address, is what makes a download trustworthy.
Result<http::Url> https_only(std::string_view address)
{
    auto url = http::parse_url(address);
    if (!url)
        return url.error();
    if (url.value().scheme != "https")
        return Error::from_literal(ErrorKind::InvalidInput, "the updater reaches HTTPS addresses only: "
                                                                + std::string(address));
    return url;
}

} // namespace

Updater::Updater(UpdaterSettings settings) : m_settings(std::move(settings))
{
    http::ClientOptions options;
    options.check = https_only;
    options.extra_ca_file = m_settings.extra_ca_file;
    options.connect_to = m_settings.connect_to;
    m_client = std::make_unique<http::HttpClient>(std::move(options));
}

Result<UpdateFeed> Updater::fetch_feed(const std::string& endpoint, const CheckOptions& options, bool& no_update)
{
    http::Request request;
    request.url = endpoint;
    request.headers = options.headers;
    request.headers.emplace_back("Accept", "application/json");
    request.connect_timeout = options.timeout;
    auto answer = http::fetch_whole(*m_client, std::move(request), m_settings.feed_limit);
    if (!answer)
        return answer.error();
    int status = answer.value().head.status;
    // 204 is a proper answer meaning no update. The flag tells check so, because the error
    // returned with it would otherwise count as a failed endpoint.
    if (status == 204) {
        no_update = true;
        return Error::from_literal(ErrorKind::NotFound, "no update");
    }
    if (status < 200 || status > 299)
        return Error::from_literal(ErrorKind::Io, "the update feed answered HTTP " + std::to_string(status));
    return parse_update_feed(answer.value().body);
}

void Updater::stop()
{
    m_client->close_all();
}

Result<std::optional<UpdateInfo>> Updater::check(const CheckOptions& options)
{
    if (m_settings.pubkey.empty())
        return Error::from_literal(ErrorKind::Unsupported, "this build has no update public key");
    if (m_settings.endpoints.empty())
        return Error::from_literal(ErrorKind::Unsupported, "this build has no update endpoint");
    auto current = parse_semver(m_settings.current_version);
    if (!current)
        return Error::from_literal(ErrorKind::Internal, "the program's version is not a semantic version");

    std::optional<Error> last_error;
    // Later endpoints are fallbacks: only a failure to get a readable feed leads to the next one.
    // The first readable feed settles the matter, even when it holds no newer version or no file
    // for this platform.
    for (const auto& endpoint : m_settings.endpoints) {
        bool no_update = false;
        auto feed = fetch_feed(endpoint, options, no_update);
        if (no_update)
            return std::optional<UpdateInfo>{};
        if (!feed) {
            last_error = feed.error();
            continue;
        }
        // Equal versions count as no update: with 1.4.0 running, a feed offering 1.4.0 or 1.3.9
        // ends the check here.
        if (compare_versions(feed.value().parsed, *current) <= 0)
            return std::optional<UpdateInfo>{};
        auto asset = feed.value().platforms.find(m_settings.platform);
        if (asset == feed.value().platforms.end())
            return Error::from_literal(ErrorKind::NotFound,
                                       "the update feed has no file for " + m_settings.platform);
        UpdateInfo info;
        info.current_version = m_settings.current_version;
        info.version = feed.value().version;
        info.date = feed.value().pub_date;
        info.notes = feed.value().notes;
        info.raw = feed.value().raw;
        // The headers and timeout are kept with the file so that download sends the same ones as
        // this check.
        std::lock_guard lock(m_mu);
        info.id = m_next_id++;
        m_found[info.id] = Found{asset->second, options.headers, options.timeout, nullptr};
        return std::optional<UpdateInfo>{std::move(info)};
    }
    // Reached only when each endpoint has failed; the list is not empty, so last_error is set.
    return *last_error;
}

Result<void> Updater::download(std::uint64_t id, const Progress& progress)
{
    Found found;
    {
        // The entry is copied out so that the lock is not held through the transfer.
        std::lock_guard lock(m_mu);
        auto it = m_found.find(id);
        if (it == m_found.end())
            return Error::from_literal(ErrorKind::NotFound, "no update " + std::to_string(id) + " was found by a check");
        found = it->second;
    }
    // Key and signature first: a download that could not be checked is not made.
    auto key = parse_public_key(m_settings.pubkey);
    if (!key)
        return key.error();
    auto signature = parse_signature(found.asset.signature);
    if (!signature)
        return signature.error();

    http::Request request;
    request.url = found.asset.url;
    request.headers = found.headers;
    request.connect_timeout = found.timeout;
    auto answer = http::fetch_whole(*m_client, std::move(request), m_settings.download_limit, progress);
    if (!answer)
        return answer.error();
    // Stricter than the feed's 200 to 299: a 206, for example, would carry just part of a file.
    if (answer.value().head.status != 200)
        return Error::from_literal(ErrorKind::Io,
                                   "the update download answered HTTP " + std::to_string(answer.value().head.status));
    auto verified = verify_update(key.value(), signature.value(), std::move(answer.value().body));
    if (!verified)
        return verified.error();

    // The id is looked up again because an install may have erased it during the transfer. A body
    // that failed verify_update has already returned above, so what is stored for install has
    // passed it.
    std::lock_guard lock(m_mu);
    auto it = m_found.find(id);
    if (it == m_found.end())
        return Error::from_literal(ErrorKind::NotFound, "no update " + std::to_string(id) + " was found by a check");
    it->second.verified = std::make_shared<const VerifiedUpdate>(std::move(verified).value());
    return {};
}

Result<InstallOutcome> Updater::install(std::uint64_t id)
{
    std::shared_ptr<const VerifiedUpdate> verified;
    {
        std::lock_guard lock(m_mu);
        auto it = m_found.find(id);
        if (it == m_found.end())
            return Error::from_literal(ErrorKind::NotFound, "no update " + std::to_string(id) + " was found by a check");
        // Sharing ownership keeps the data alive even if the entry is erased or downloaded again
        // in the meantime.
        verified = it->second.verified;
    }
    if (!verified)
        return Error::from_literal(ErrorKind::InvalidInput, "the update has not been downloaded yet");
    // One installation runs at a time. m_mu is taken while m_install_mu is held, so code that
    // needs both must keep this order to avoid a deadlock.
    std::lock_guard install_lock(m_install_mu);
    auto outcome = install_update(*verified, m_settings.target);
    // A failed install keeps the entry and its verified data, so it can be tried again without a
    // new download.
    if (outcome) {
        std::lock_guard lock(m_mu);
        m_found.erase(id);
    }
    return outcome;
}

Result<InstallOutcome> Updater::download_and_install(std::uint64_t id, const Progress& progress)
{
    if (auto downloaded = download(id, progress); !downloaded)
        return downloaded.error();
    return install(id);
}

} // namespace zv::aktualizace
