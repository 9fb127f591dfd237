/*
 * Carries out the commands that find, follow, report on and stop the log. The watch holds at most
 * one follow, a path with the stop flag its thread shares. Following checks the path, stops the
 * current follower, starts a detached thread and stores its flag; since that flag is what ends the
 * thread, it must be either stored or raised. The status command takes just the path from the
 * watch and reads the file's tail itself.
 */
#include "poe2/poe2_prikazy.hpp"

#include "platforma/path_text.hpp"
#include "platforma/thread_name.hpp"
#include "poe2/klient_txt_hledani.hpp"
#include "poe2/poe2_chybove_texty.hpp"
#include "spolecne/utf8.hpp"
#include "spolecne/json_zapis.hpp"

#include <chrono>
#include <thread>

namespace zv {

namespace {

CommandAnswer answer_json(std::string json)
{
    return CommandAnswer{true, std::move(json)};
}

CommandAnswer reject(std::string text)
{
    return CommandAnswer{false, std::move(text)};
}

// The system clock is used because the result is compared with instants taken from log lines,
// which a steady clock could not match.
std::int64_t now_seconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The follow is taken out under the lock and its flag raised afterwards. The thread is not waited
// for, so it may still emit events until it next looks at the flag.
void stop_poe2_follower(Poe2Watch& watch)
{
    std::optional<Poe2Follow> taken;
    watch.follow.with([&](std::optional<Poe2Follow>& follow) {
        taken = std::move(follow);
        // An optional that was moved from still holds a value, so without this the watch would go
        // on looking occupied.
        follow.reset();
    });
    if (taken && taken->stop)
        taken->stop->store(true, std::memory_order_release);
}

std::optional<std::filesystem::path> poe2_follower_path(Poe2Watch& watch)
{
    auto path = watch.follow.with([](std::optional<Poe2Follow>& follow) -> std::optional<std::filesystem::path> {
        if (!follow)
            return std::nullopt;
        return follow->path;
    });
    // Two layers are flattened here: the outer one is empty when the lock is poisoned, the inner
    // one when nothing is followed.
    return path.value_or(std::nullopt);
}

CommandAnswer poe2_najdi_client_txt()
{
    return poe2_najdi_client_txt(platforma::game_search_roots());
}

CommandAnswer poe2_najdi_client_txt(const platforma::GameSearchRoots& roots)
{
    JsonWriter out;
    out.begin_array();
    for (const std::filesystem::path& file : find_client_txt_files(roots))
        out.value(utf8_lossy(platforma::path_to_text(file)));
    out.end_array();
    return answer_json(out.take());
}

CommandAnswer poe2_sleduj(Poe2Watch& watch, std::string_view cesta, std::shared_ptr<EventEmitter> emitter,
    const FollowOptions& options)
{
    // A path cut at a NUL would name another file than the one asked for.
    if (cesta.find('\0') != std::string_view::npos)
        return reject(error_with_detail_text(code_client_txt_nenalezen, {}));
    std::filesystem::path path = platforma::path_from_utf8(cesta);
    // A folder would be followed without ever giving a line, so it is refused like a missing file.
    if (!names_existing_file(path))
        return reject(error_with_detail_text(code_client_txt_nenalezen, {}));

    // Stopped only after the path has passed the checks, so a refused path leaves the current
    // follower running. If a later step fails, nothing is followed.
    stop_poe2_follower(watch);

    // Made here and not on the new thread, so a failure can still be answered and the starting
    // offset is the file's end at the time of the command.
    Result<Poe2Follower> follower = new_poe2_follower(path, now_seconds());
    if (!follower)
        return reject(io_error_text(follower.error()));

    auto stop = std::make_shared<std::atomic<bool>>(false);
    try {
        // Everything is captured by value because the thread outlives this call; mutable allows
        // the follower to be moved on.
        std::thread thread([follower = std::move(follower).value(), stop, emitter, options]() mutable {
            platforma::name_current_thread(poe2_thread_name);
            follow_client_txt(std::move(follower), stop, *emitter, options);
        });
        thread.detach();
    } catch (const std::system_error& e) {
        return reject(io_error_text(Error::from_os(e.code().value(), e.code().message())));
    }

    bool stored = watch.follow.with([&](std::optional<Poe2Follow>& follow) {
        // Another call may have stored its own follower since the stop above. Its flag must be
        // raised before it is overwritten, or that thread could no longer be reached.
        if (follow && follow->stop)
            follow->stop->store(true, std::memory_order_release);
        follow = Poe2Follow{path, stop};
    });
    if (!stored) {
        // Nobody could reach this thread's flag any more, so it must not keep running.
        stop->store(true, std::memory_order_release);
        return reject(error_with_detail_text(code_interni, poisoned_lock_detail));
    }
    return answer_json("null");
}

// The tail is parsed afresh on each call, so the answer may repeat events the follower has already
// emitted, or hold ones from before it started.
CommandAnswer poe2_stav(Poe2Watch& watch)
{
    std::optional<std::filesystem::path> path = poe2_follower_path(watch);
    if (!path)
        return answer_json("[]");
    Result<std::vector<Poe2Event>> events = read_client_txt_tail(*path);
    if (!events)
        return reject(io_error_text(events.error()));
    JsonWriter out;
    out.begin_array();
    for (const Poe2Event& event : events.value())
        serialize_poe2_event(event, out);
    out.end_array();
    return answer_json(out.take());
}

// Also answers null when nothing was running, so it can be called repeatedly.
CommandAnswer poe2_zastav(Poe2Watch& watch)
{
    stop_poe2_follower(watch);
    return answer_json("null");
}

} // namespace zv
