/*
 * Finds a command by name in one constant table and runs it, either on the caller's thread or
 * through the asynchronous spawner. The table points at small runner functions that share one
 * signature: they collect the state and arguments a command needs, answer with the first failure,
 * and otherwise pass the values to the body in `prikazy`. Exceptions from a runner are turned into
 * rejections, and the result goes back through the call's `answer` callback. A new command needs a
 * table entry and, if it takes arguments, a runner of its own.
 */
#include "prikazy/dispatch.hpp"

#include "prikazy/app_handle.hpp"
#include "prikazy/argumenty.hpp"
#include "prikazy/odpoved.hpp"
#include "prikazy/prikazy_boj.hpp"
#include "prikazy/prikazy_cteni.hpp"
#include "prikazy/prikazy_historie.hpp"
#include "prikazy/prikazy_nahravky.hpp"
#include "prikazy/prikazy_okna.hpp"
#include "prikazy/prikazy_poe2.hpp"
#include "prikazy/prikazy_spusteni.hpp"
#include "prikazy/prikazy_ucet.hpp"
#include "stav/boj.hpp"
#include "stav/poe2_watch.hpp"
#include "stav/state_registry.hpp"

#include <array>
#include <exception>

namespace zv {

namespace {

// `Main` stays on the thread that called dispatch_command. `Async` goes through `spawn_async` when
// the environment has one.
enum class Runs { Main, Async };

// Reads what the command takes (handle, state, arguments, in that order) and runs its body.
using Runner = CommandAnswer (*)(DispatchEnvironment&, const CommandCall&);

// `run` is a plain function pointer, so the table can be built at compile time. `name` views a
// string literal and needs no owner.
struct Command {
    std::string_view name;
    Runs runs;
    Runner run;
};

// The state is looked up by its type alone; `key` only fills the rejection text. The pointer is
// borrowed from the registry, so the runner does not own it.
template <typename T>
Result<T*> take_state(DispatchEnvironment& env, const CommandCall& call, std::string_view key)
{
    if (T* state = env.states.get<T>())
        return state;
    return Error::from_literal(ErrorKind::NotFound,
        "state not managed for field `" + std::string(key) + "` on command `" + call.name
            + "`. You must call `.manage()` before using this command");
}

// The first failure in the order given; reading has no side effects, so
// reading everything first and picking the first failure is the same as
// stopping at it.
template <typename... Rs>
std::optional<CommandAnswer> first_failure(const Rs&... results)
{
    std::optional<CommandAnswer> failure;
    // The comma fold below visits the results left to right, and `!failure` keeps later errors
    // from replacing the first. The argument order at the call site therefore decides which error
    // the page sees.
    auto check = [&](const auto& r) {
        if (!failure && !r.ok())
            failure = answer_rejection(r.error().message);
    };
    (check(results), ...);
    return failure;
}

Result<Boj*> boj_of(DispatchEnvironment& env, const CommandCall& call) { return take_state<Boj>(env, call, "boj"); }
Result<Poe2Watch*> poe2_of(DispatchEnvironment& env, const CommandCall& call)
{
    return take_state<Poe2Watch>(env, call, "poe2");
}

// Commands that take only the state `boj`.
template <CommandAnswer (*Body)(Boj&)>
CommandAnswer with_boj(DispatchEnvironment& env, const CommandCall& call)
{
    auto boj = boj_of(env, call);
    // `value()` may be used only after this check has passed, and the same holds in the runners
    // below.
    if (auto f = first_failure(boj))
        return *f;
    return Body(*boj.value());
}

// The body is a template argument rather than a run-time one, so each instantiation has exactly
// the `Runner` signature and can be placed in the table.
template <CommandAnswer (*Body)(Poe2Watch&)>
CommandAnswer with_poe2(DispatchEnvironment& env, const CommandCall& call)
{
    auto poe2 = poe2_of(env, call);
    if (auto f = first_failure(poe2))
        return *f;
    return Body(*poe2.value());
}

// Adapts a body without parameters to the `Runner` signature. The arguments are not looked at, so
// whatever the page sends along is ignored.
template <CommandAnswer (*Body)()>
CommandAnswer with_nothing(DispatchEnvironment&, const CommandCall&)
{
    return Body();
}

// The handle cannot fail to be there, being a reference in the environment, so only the state is
// checked.
CommandAnswer run_boj_spust(DispatchEnvironment& env, const CommandCall& call)
{
    AppHandle& app = env.app;
    auto boj = boj_of(env, call);
    if (auto f = first_failure(boj))
        return *f;
    return prikazy::boj_spust(app, *boj.value());
}

CommandAnswer run_boj_rezim(DispatchEnvironment& env, const CommandCall& call)
{
    auto boj = boj_of(env, call);
    auto jen_bossove = ArgReader(call).boolean("jenBossove");
    // The state stands first: if `boj` is not managed and `jenBossove` is missing too, the page is
    // told about the state.
    if (auto f = first_failure(boj, jen_bossove))
        return *f;
    return prikazy::boj_rezim(*boj.value(), jen_bossove.value());
}

CommandAnswer run_boj_region(DispatchEnvironment& env, const CommandCall& call)
{
    auto boj = boj_of(env, call);
    auto region = ArgReader(call).text("region");
    if (auto f = first_failure(boj, region))
        return *f;
    return prikazy::boj_region(*boj.value(), region.value());
}

// An absent or null `jmeno` is not a failure and reaches the body as an empty optional; only
// another JSON type, such as a number, is rejected.
CommandAnswer run_boj_moje_postava(DispatchEnvironment& env, const CommandCall& call)
{
    auto boj = boj_of(env, call);
    auto jmeno = ArgReader(call).optional_text("jmeno");
    if (auto f = first_failure(boj, jmeno))
        return *f;
    return prikazy::boj_moje_postava(*boj.value(), jmeno.value());
}

// The whole set of switches arrives as one argument. A bad field inside it rejects the call before
// the body runs, so the body does not see a half-read set.
CommandAnswer run_boj_funkce(DispatchEnvironment& env, const CommandCall& call)
{
    auto boj = boj_of(env, call);
    auto funkce = ArgReader(call).funkce("funkce");
    if (auto f = first_failure(boj, funkce))
        return *f;
    return prikazy::boj_funkce(*boj.value(), funkce.value());
}

CommandAnswer run_boj_nahravat(DispatchEnvironment& env, const CommandCall& call)
{
    auto boj = boj_of(env, call);
    auto zap = ArgReader(call).boolean("zap");
    if (auto f = first_failure(boj, zap))
        return *f;
    return prikazy::boj_nahravat(*boj.value(), zap.value());
}

CommandAnswer run_boj_smaz_zaznam(DispatchEnvironment& env, const CommandCall& call)
{
    auto boj = boj_of(env, call);
    // Negative and fractional numbers are rejected here, so the body gets a plain unsigned value.
    auto cas_ms = ArgReader(call).unsigned64("casMs");
    if (auto f = first_failure(boj, cas_ms))
        return *f;
    return prikazy::boj_smaz_zaznam(*boj.value(), cas_ms.value());
}

CommandAnswer run_boj_otevri_nahravky(DispatchEnvironment& env, const CommandCall& call)
{
    AppHandle& app = env.app;
    auto boj = boj_of(env, call);
    if (auto f = first_failure(boj))
        return *f;
    return prikazy::boj_otevri_nahravky(app, *boj.value());
}

CommandAnswer run_poe2_sleduj(DispatchEnvironment& env, const CommandCall& call)
{
    AppHandle& app = env.app;
    auto poe2 = poe2_of(env, call);
    auto cesta = ArgReader(call).text("cesta");
    if (auto f = first_failure(poe2, cesta))
        return *f;
    return prikazy::poe2_sleduj(app, *poe2.value(), cesta.value());
}

// Reads neither state nor arguments, so there is nothing to check before the body.
CommandAnswer run_ucet_cekej_na_prihlaseni(DispatchEnvironment& env, const CommandCall&)
{
    return prikazy::ucet_cekej_na_prihlaseni(env.app);
}

CommandAnswer run_ucet_uloz_token(DispatchEnvironment&, const CommandCall& call)
{
    auto token = ArgReader(call).text("token");
    if (auto f = first_failure(token))
        return *f;
    return prikazy::ucet_uloz_token(token.value());
}

CommandAnswer run_nastav_listu(DispatchEnvironment& env, const CommandCall& call)
{
    ArgReader args(call);
    auto otevrit = args.text("otevrit");
    auto overlaye = args.text("overlaye");
    auto konec = args.text("konec");
    // The three texts are all required. If `otevrit` and `konec` are both missing, only `otevrit`
    // is reported.
    if (auto f = first_failure(otevrit, overlaye, konec))
        return *f;
    return prikazy::nastav_listu(env.app, otevrit.value(), overlaye.value(), konec.value());
}

CommandAnswer run_otevri_overlay(DispatchEnvironment& env, const CommandCall& call)
{
    ArgReader args(call);
    auto id = args.text("id");
    // The four numbers may be JSON integers or floats, but 10 sent as the string "10" is rejected.
    // Their range is not checked here, so negative or huge values reach the body as they are.
    auto x = args.number("x");
    auto y = args.number("y");
    auto sirka = args.number("sirka");
    auto vyska = args.number("vyska");
    if (auto f = first_failure(id, x, y, sirka, vyska))
        return *f;
    return prikazy::otevri_overlay(env.app, id.value(), x.value(), y.value(), sirka.value(), vyska.value());
}

CommandAnswer run_zavri_overlay(DispatchEnvironment& env, const CommandCall& call)
{
    // The temporary reader may go at the end of this line, because the text is copied into the
    // result.
    auto id = ArgReader(call).text("id");
    if (auto f = first_failure(id))
        return *f;
    return prikazy::zavri_overlay(env.app, id.value());
}

CommandAnswer run_uloz_do_stazenych(DispatchEnvironment& env, const CommandCall& call)
{
    ArgReader args(call);
    auto nazev = args.text("nazev");
    auto obsah = args.text("obsah");
    if (auto f = first_failure(nazev, obsah))
        return *f;
    return prikazy::uloz_do_stazenych(env.app, nazev.value(), obsah.value());
}

// Marked `Async` in the table, so with a spawner the body runs wherever that puts it and must not
// assume the main thread.
CommandAnswer run_spusteni_nastav(DispatchEnvironment&, const CommandCall& call)
{
    auto zapnout = ArgReader(call).boolean("zapnout");
    if (auto f = first_failure(zapnout))
        return *f;
    return prikazy::spusteni_nastav(zapnout.value());
}

CommandAnswer run_restart_jako_spravce(DispatchEnvironment& env, const CommandCall&)
{
    return prikazy::restart_jako_spravce(env.app);
}

// The size must equal the number of entries. Too many fail to compile, but with too few the
// remaining slots would be filled with an empty name and a null `run`, which a call with an empty
// name would then match. The names are what the pages send, so renaming one here breaks its
// callers. The row order is also the order that command_names() reports.
constexpr std::array<Command, 36> k_commands{{
    {"boj_stav", Runs::Main, with_boj<prikazy::boj_stav>},
    {"boj_spust", Runs::Main, run_boj_spust},
    {"boj_zastav", Runs::Main, with_boj<prikazy::boj_zastav>},
    {"boj_novy", Runs::Main, with_boj<prikazy::boj_novy>},
    {"boj_rezim", Runs::Main, run_boj_rezim},
    {"boj_region", Runs::Main, run_boj_region},
    {"boj_moje_postava", Runs::Main, run_boj_moje_postava},
    {"boj_funkce", Runs::Main, run_boj_funkce},
    {"boj_nahravat", Runs::Main, run_boj_nahravat},
    {"boj_pety", Runs::Main, with_boj<prikazy::boj_pety>},
    {"boj_buffy", Runs::Main, with_boj<prikazy::boj_buffy>},
    {"boj_vybava", Runs::Main, with_boj<prikazy::boj_vybava>},
    {"boj_svet", Runs::Main, with_boj<prikazy::boj_svet>},
    {"boj_meny", Runs::Main, with_boj<prikazy::boj_meny>},
    {"boj_historie", Runs::Main, with_boj<prikazy::boj_historie>},
    {"boj_smaz_zaznam", Runs::Main, run_boj_smaz_zaznam},
    {"boj_vycisti_historii", Runs::Main, with_boj<prikazy::boj_vycisti_historii>},
    {"boj_otevri_nahravky", Runs::Main, run_boj_otevri_nahravky},
    {"boj_smaz_nahravky", Runs::Main, with_boj<prikazy::boj_smaz_nahravky>},
    {"poe2_najdi_client_txt", Runs::Main, with_nothing<prikazy::poe2_najdi_client_txt>},
    {"poe2_sleduj", Runs::Main, run_poe2_sleduj},
    {"poe2_stav", Runs::Main, with_poe2<prikazy::poe2_stav>},
    {"poe2_zastav", Runs::Main, with_poe2<prikazy::poe2_zastav>},
    {"ucet_cekej_na_prihlaseni", Runs::Main, run_ucet_cekej_na_prihlaseni},
    {"ucet_uloz_token", Runs::Main, run_ucet_uloz_token},
    {"ucet_nacti_token", Runs::Main, with_nothing<prikazy::ucet_nacti_token>},
    {"ucet_smaz_token", Runs::Main, with_nothing<prikazy::ucet_smaz_token>},
    {"ucet_nazev_pc", Runs::Main, with_nothing<prikazy::ucet_nazev_pc>},
    {"nastav_listu", Runs::Main, run_nastav_listu},
    {"otevri_overlay", Runs::Async, run_otevri_overlay},
    {"zavri_overlay", Runs::Main, run_zavri_overlay},
    {"uloz_do_stazenych", Runs::Main, run_uloz_do_stazenych},
    {"spusteni_stav", Runs::Main, with_nothing<prikazy::spusteni_stav>},
    {"spusteni_nastav", Runs::Async, run_spusteni_nastav},
    {"restart_jako_spravce", Runs::Main, run_restart_jako_spravce},
    {"app_build", Runs::Main, with_nothing<prikazy::app_build>},
}};

// Derived from the table at compile time, so the list of names cannot drift from the commands that
// are really handled.
constexpr std::array<std::string_view, k_commands.size()> k_names = [] {
    std::array<std::string_view, k_commands.size()> names{};
    for (std::size_t i = 0; i < k_commands.size(); ++i)
        names[i] = k_commands[i].name;
    return names;
}();

// The result points into the constant table and stays valid for the whole run. The scan stops at
// the first match, so a second entry with the same name would not be reached. "boj_sta" and
// "Boj_stav" both give null.
const Command* find_command(std::string_view name)
{
    // Byte for byte over the whole name: no trimming, no case folding, no prefixes.
    for (const Command& c : k_commands)
        if (c.name.size() == name.size() && c.name == name)
            return &c;
    return nullptr;
}

// A body that throws (out of memory, a failure under a lock) still answers,
// so the page's call always settles.
CommandAnswer run_guarded(Runner run, DispatchEnvironment& env, const CommandCall& call)
{
    // Ordinary failures come back as rejections without throwing; this is only for exceptions. The
    // catch-all is needed because something not derived from std::exception would otherwise escape
    // into the main loop or the spawned task, and it has no message to pass on.
    try {
        return run(env, call);
    } catch (const std::exception& e) {
        return answer_rejection(internal_error_text(e.what()));
    } catch (...) {
        return answer_rejection(internal_error_text(""));
    }
}

} // namespace

// The span refers to static data, so callers may keep it.
std::span<const std::string_view> command_names() { return k_names; }

std::string command_not_found_text(std::string_view name)
{
    return "Command " + std::string(name) + " not found";
}

// `call` is taken by value so that it can be moved into a task that outlives this function.
bool dispatch_command(DispatchEnvironment& env, CommandCall call)
{
    const Command* command = find_command(call.name);
    // Leaves before `answer` is touched, since on false the shell does the rejecting and a reply
    // from here would make two.
    if (!command)
        return false;

    if (command->runs == Runs::Async && env.spawn_async) {
        Runner run = command->run;
        // The task may start after this function has returned, so it owns the call and a copy of
        // the environment. That copy still refers to the same `states` and `app`, which must
        // outlive the task. `mutable` is needed because the runner takes the environment by
        // non-const reference.
        env.spawn_async([env_copy = env, run, call = std::move(call)]() mutable {
            CommandAnswer answer = run_guarded(run, env_copy, call);
            // An empty callback would throw when called, so without one the result is dropped.
            if (call.answer)
                call.answer(std::move(answer));
        });
        // True means only that the command was recognised; its body may not have started yet, and
        // a later rejection goes through `answer`.
        return true;
    }
    // Without an asynchronous run time the body runs here rather than never.
    CommandAnswer answer = run_guarded(command->run, env, call);
    // On this path the answer is delivered before the function returns, so the callback must cope
    // with being called from within the dispatch itself.
    if (call.answer)
        call.answer(std::move(answer));
    return true;
}

} // namespace zv
