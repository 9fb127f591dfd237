#pragma once
// The updater behind the pages' check, download and install: the feed at the
// configured endpoint, the platform's file downloaded over HTTPS, checked
// against the build's minisign key before anything is written, then
// installed in this system's way. Each found update gets an id that the
// download and install calls name.
//
// Every call but the constructor blocks: callers run them off the main thread.

#include "shell/aktualizace/instalace.hpp"
#include "shell/aktualizace/kanal.hpp"
#include "shell/http/klient.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zv::aktualizace {

struct UpdaterSettings {
    std::vector<std::string> endpoints;
    std::string pubkey; // the minisign key file as Base64
    std::string current_version;
    std::string platform = platform_key();
    InstallTarget target;
    std::string extra_ca_file; // test builds only, as for the pages' client
    std::string connect_to;    // tests only, as for the pages' client
    std::size_t feed_limit = 1 << 20;
    std::size_t download_limit = std::size_t(512) << 20;
};

struct UpdateInfo {
    std::uint64_t id = 0;
    std::string current_version;
    std::string version;
    std::optional<std::string> date;
    std::string notes;
    nlohmann::json raw;
};

struct CheckOptions {
    std::vector<http::Header> headers; // also sent with the download
    std::optional<std::chrono::milliseconds> timeout; // of connecting
};

// Bytes received so far and the announced total, after each chunk.
using Progress = std::function<void(std::size_t received, std::optional<std::uint64_t> total)>;

class Updater {
public:
    explicit Updater(UpdaterSettings settings);

    // nullopt when the feed names no newer version than the running one.
    Result<std::optional<UpdateInfo>> check(const CheckOptions& options);
    // Downloads and checks the update; keeps it for install.
    Result<void> download(std::uint64_t id, const Progress& progress = {});
    // Installs a downloaded, checked update.
    Result<InstallOutcome> install(std::uint64_t id);
    Result<InstallOutcome> download_and_install(std::uint64_t id, const Progress& progress = {});
    // Stops the downloads and checks under way (the shell is ending); they fail.
    void stop();

private:
    struct Found {
        FeedPlatform asset;
        std::vector<http::Header> headers;
        std::optional<std::chrono::milliseconds> timeout;
        std::shared_ptr<const VerifiedUpdate> verified;
    };

    Result<UpdateFeed> fetch_feed(const std::string& endpoint, const CheckOptions& options, bool& no_update);

    UpdaterSettings m_settings;
    std::unique_ptr<http::HttpClient> m_client;
    std::mutex m_mu;
    std::map<std::uint64_t, Found> m_found;
    std::uint64_t m_next_id = 1;
    std::mutex m_install_mu; // one install at a time
};

} // namespace zv::aktualizace
