/*
 * Takes the program from its command line to an exit code, reaching the system through
 * StartEnvironment. A missing capture right or instance guard is reported and the start goes on; a
 * start handed to another copy ends with 0, and a failed context or shell ends with an error code.
 */
#include "aplikace/start.hpp"

#include "platforma/vlakno.hpp"
#include "spolecne/desitkove.hpp"

#include <algorithm>
#include <limits>

namespace zv {

std::optional<std::uint32_t> parse_process_id(std::string_view text)
{
    auto value = parse_decimal(text, std::numeric_limits<std::uint32_t>::max());
    if (!value)
        return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

std::optional<std::uint32_t> wait_target(std::span<const std::string> argv)
{
    auto it = std::find(argv.begin(), argv.end(), k_wait_option);
    // An option that stands last has no value and gives no target.
    if (it == argv.end() || std::next(it) == argv.end())
        return std::nullopt;
    return parse_process_id(*std::next(it));
}

int start_application(const std::vector<std::string>& argv, StartEnvironment& env)
{
    // Waiting comes first so that the earlier copy can end before the claim below; else this copy
    // could be taken for a second one and end.
    if (auto pid = wait_target(argv))
        env.wait_for_process(*pid, k_wait_limit);

    if (!env.elevation_switched_off() && !env.is_elevated()) {
        // Drops the program path; an empty argv stays empty.
        std::vector<std::string> rest(argv.begin() + (argv.empty() ? 0 : 1), argv.end());
        // A refused step is not an error: the program runs without capture
        // rights, and says why, once.
        CaptureRightsStep step = env.obtain_capture_rights(rest);
        // A relaunched copy takes over, so this one ends before it claims the instance.
        if (step.failure)
            env.report("no capture rights: " + step.reason);
        else if (step.relaunched)
            return 0;
    }

    std::unique_ptr<platforma::InstanceListener> listener;
    if (auto claim = env.claim_single_instance(argv); !claim) {
        env.report("the single-instance guard is not available: " + claim.error().display());
    } else if (!claim.value()) {
        return 0;
    } else {
        listener = std::move(claim.value());
    }

    std::optional<AppContext> context;
    // The lambda fills `context` from the other thread, so it is used only after the call reports
    // Completed.
    auto built = platforma::run_on_thread_with_stack(k_context_stack_bytes, [&] { context = env.build_context(); });
    if (!built) {
        env.report("the thread for the application context could not be started: " + built.error().display());
        return k_start_failure_exit;
    }
    if (built.value() != platforma::ThreadEnd::Completed || !context) {
        env.report("the application context could not be built");
        return k_context_failure_exit;
    }

    auto ran = env.run_application(*context, std::move(listener));
    if (!ran) {
        env.report(std::string(k_run_failure_text) + ": " + ran.error().display());
        return k_start_failure_exit;
    }
    return ran.value();
}

} // namespace zv
