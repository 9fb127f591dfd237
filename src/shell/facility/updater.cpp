// The pages' updater:
//   check                {headers?: [[name, value]...], timeout?: ms}
//                        -> null or {rid, currentVersion, version, date, body, rawJson}
//   download, install, download_and_install {rid} -> null
// On Windows a successful install ends the program: the setup program replaces it.

#include "prikazy/app_handle.hpp"
#include "shell/aktualizace/aktualizator.hpp"
#include "shell/facility/cekani.hpp"
#include "shell/facility/registry.hpp"
#include "shell/facility/sit.hpp"

#include <array>
#include <filesystem>

namespace zv::facility {

namespace {

constexpr std::array<CommandEntry, 4> k_commands = {{{"check"}, {"download"}, {"download_and_install"}, {"install"}}};

// Missing or null headers mean none, and a missing, zero or negative timeout keeps the default of
// CheckOptions. One malformed header refuses the whole call.
Result<aktualizace::CheckOptions> read_check_options(const nlohmann::json& args)
{
    aktualizace::CheckOptions o;
    if (auto headers = args.find("headers"); headers != args.end() && !headers->is_null()) {
        auto bad = Error::from_literal(ErrorKind::InvalidInput,
                                       "invalid args `headers` for command `check`: expected [[name, value]...]");
        // The object {"A": "1"} gives the same list as [["A", "1"]]; only the array form can
        // repeat a name.
        if (headers->is_object()) {
            for (const auto& [name, value] : headers->items()) {
                if (!value.is_string())
                    return bad;
                o.headers.emplace_back(name, value.get<std::string>());
            }
        } else if (headers->is_array()) {
            for (const auto& h : *headers) {
                if (!h.is_array() || h.size() != 2 || !h[0].is_string() || !h[1].is_string())
                    return bad;
                o.headers.emplace_back(h[0].get<std::string>(), h[1].get<std::string>());
            }
        } else {
            return bad;
        }
    }
    if (auto t = number_arg(args, "timeout"); t && *t > 0)
        o.timeout = std::chrono::milliseconds(static_cast<std::int64_t>(*t));
    return o;
}

// Arguments are checked in call() itself, and the slow part goes to m_waiting as a task that
// answers the page when it is done. An update found by check is named by its id, which the page
// passes back as `rid` to download or install it.
class UpdaterFacility final : public Facility {
public:
    UpdaterFacility(Host& host, std::string trust_anchors, std::filesystem::path program) : m_host(host)
    {
        const AppContext& ctx = host.context();
        aktualizace::UpdaterSettings s;
        s.endpoints = ctx.updater.endpoints;
        s.pubkey = ctx.updater.pubkey;
        s.current_version = ctx.identity.version_text;
        s.target.program = std::move(program);
        std::error_code ec;
        // The form with `ec` does not throw; without a temporary folder the path is left empty.
        s.target.temporary_folder = std::filesystem::temp_directory_path(ec);
        s.extra_ca_file = std::move(trust_anchors);
        s.connect_to = ctx.test_connect_to;
        m_updater = std::make_shared<aktualizace::Updater>(std::move(s));
    }

    // Runs before any member is destroyed, so stop() has been called by the time m_waiting goes.
    ~UpdaterFacility() override { m_updater->stop(); }

    std::string_view name() const override { return "updater"; }
    std::span<const CommandEntry> commands() const override { return k_commands; }

    void call(Call c, Reply reply) override
    {
        // Shared because two places may need it: the task, and the last lines of this function
        // after the task has been moved away.
        auto shared_reply = std::make_shared<Reply>(std::move(reply));
        // The task holds the updater itself and not `this`, so the updater lives at least as long
        // as the task.
        auto updater = m_updater;
        std::function<void()> task;
        if (c.command == "check") {
            auto options = read_check_options(c.args);
            // Bad options are answered at once, without starting a task.
            if (!options)
                return (*shared_reply)(failure(options.error().message));
            task = [updater, shared_reply, options = std::move(options).value()] {
                auto found = updater->check(options);
                if (!found)
                    return (*shared_reply)(failure(found.error().message));
                // Two levels: a failed check is a failure, while a check that worked but found no
                // update answers null.
                if (!found.value())
                    return (*shared_reply)(ok_null());
                const auto& u = *found.value();
                (*shared_reply)(ok_json({{"rid", u.id},
                                         {"currentVersion", u.current_version},
                                         {"version", u.version},
                                         {"date", u.date ? nlohmann::json(*u.date) : nlohmann::json(nullptr)},
                                         {"body", u.notes},
                                         {"rawJson", u.raw}}));
            };
        } else {
            auto it = c.args.find("rid");
            // Negative numbers are refused before the unsigned read below, which would turn -1
            // into a huge id.
            if (it == c.args.end() || !it->is_number_integer() || it->get<std::int64_t>() < 0)
                return (*shared_reply)(invalid_arg(c.command, "rid", "expected an update id"));
            std::uint64_t id = it->get<std::uint64_t>();
            // A bare pointer: the host must outlive every task started here.
            Host* host = &m_host;
            std::string command = c.command;
            task = [updater, shared_reply, id, command, host] {
                // A successful download has no install outcome of its own and leaves this default
                // in place; only its error replaces it.
                Result<aktualizace::InstallOutcome> outcome = aktualizace::InstallOutcome{};
                if (command == "download") {
                    auto downloaded = updater->download(id);
                    if (!downloaded)
                        outcome = downloaded.error();
                } else if (command == "install") {
                    outcome = updater->install(id);
                } else {
                    // Everything but check, download and install lands here. The command table
                    // leaves just download_and_install, so a new entry there needs its own branch.
                    outcome = updater->download_and_install(id);
                }
                if (!outcome)
                    return (*shared_reply)(failure(outcome.error().message));
                (*shared_reply)(ok_null());
                // The answer is handed over first and the exit is asked for afterwards, on the
                // main thread; in the other order the program could end before the page hears of
                // the success.
                if (outcome.value().program_must_exit)
                    host->run_on_main([host] { host->app().exit(0); });
            };
        }
        // A task that was not taken will never answer, so the page gets its one answer here.
        if (!m_waiting.run(std::move(task)))
            (*shared_reply)(failure("the updater could not start a thread"));
    }

private:
    Host& m_host;
    std::shared_ptr<aktualizace::Updater> m_updater;
    // Last member, so it is destroyed first, while the updater and the host reference are still
    // there.
    WaitingCalls m_waiting;
};

} // namespace

std::unique_ptr<Facility> make_updater_facility(Host& host)
{
    auto program = host.program_file();
    // An unknown program file becomes an empty path, so the facility is still built and its
    // commands still answer.
    return std::make_unique<UpdaterFacility>(host, host.context().test_trust_anchors,
                                             program ? program.value() : std::filesystem::path());
}

std::unique_ptr<Facility> make_updater_facility(Host& host, std::string trust_anchors, std::filesystem::path program)
{
    return std::make_unique<UpdaterFacility>(host, std::move(trust_anchors), std::move(program));
}

} // namespace zv::facility
