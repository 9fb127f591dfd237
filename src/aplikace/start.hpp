#pragma once
// The start-up of the program in its fixed order: the wait for an earlier
// copy, the step that asks for capture rights, the single-instance guard, the
// context built on a thread with a large stack, and the shell's event loop.

#include "aplikace/spravce.hpp"
#include "kontext/kontext.hpp"
#include "platforma/jedina_instance.hpp"
#include "spolecne/vysledek.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

inline constexpr std::string_view k_wait_option = "--cekej-na";
inline constexpr std::string_view k_hidden_option = "--skryte";
inline constexpr std::chrono::milliseconds k_wait_limit{10000};
inline constexpr std::size_t k_context_stack_bytes = 8 * 1024 * 1024;
inline constexpr int k_context_failure_exit = 101;
inline constexpr int k_start_failure_exit = 1;
inline constexpr std::string_view k_run_failure_text = "chyba při běhu aplikace";

// A decimal unsigned 32-bit number with an optional leading "+".
std::optional<std::uint32_t> parse_process_id(std::string_view text);

// The process to wait for: the argument after the first "--cekej-na" of the
// whole command line (program path included); nullopt when there is none or
// it does not parse.
std::optional<std::uint32_t> wait_target(std::span<const std::string> argv);

struct StartedShell {
    std::unique_ptr<platforma::InstanceListener> listener;
};

// What start-up needs of the system and of the shell; the process's own one
// is in main, tests use a fake.
class StartEnvironment {
public:
    virtual ~StartEnvironment() = default;
    virtual void wait_for_process(std::uint32_t pid, std::chrono::milliseconds limit) = 0;
    // ZV_BEZ_SPRAVCE is present (with any value, the empty one too).
    virtual bool elevation_switched_off() = 0;
    virtual bool is_elevated() = 0;
    virtual CaptureRightsStep obtain_capture_rights(const std::vector<std::string>& args) = 0;
    // The first copy gets the listener; a later copy hands `argv` to the first and gets none.
    virtual Result<std::unique_ptr<platforma::InstanceListener>> claim_single_instance(
        const std::vector<std::string>& argv) = 0;
    // May throw: a failure to build the context.
    virtual AppContext build_context() = 0;
    virtual Result<int> run_application(const AppContext& context,
                                        std::unique_ptr<platforma::InstanceListener> listener) = 0;
    virtual void report(std::string_view text) = 0;
};

// Answers the process's exit code.
int start_application(const std::vector<std::string>& argv, StartEnvironment& env);

} // namespace zv
