#pragma once
// The capture helper `zv-zachyt`: on Linux the one file that holds
// cap_net_raw. The program starts it with two pipes; the helper restricts
// itself before it touches a socket.

#include "spolecne/vysledek.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zv::platforma {

inline constexpr const char* capture_helper_name = "zv-zachyt";

// Whether this system's capture sources run in the helper (Linux) or in the
// program itself (Windows).
bool capture_through_helper();

// ---- the program's side ----

// Beside the program's own executable.
Result<std::filesystem::path> capture_helper_path();

// The file's own capabilities include cap_net_raw, permitted and effective.
bool file_has_capture_capability(const std::filesystem::path& file);

// `pkexec setcap cap_net_raw+ep <helper>`, checked afterwards. The error's
// message says in words why it failed (no pkexec or setcap, refused, no
// authentication agent, setcap's own failure, no capability kept).
Result<void> give_capture_rights_to_helper(const std::filesystem::path& helper);

struct HelperRead {
    enum class Kind {
        Data,     // length bytes were read
        TimedOut, // nothing within the wait
        Ended,    // the helper closed its output (it ended)
        Failed,
    };
    Kind kind = Kind::TimedOut;
    std::size_t length = 0;
};

struct HelperEnd {
    bool signalled = false; // code is then the signal's number, else the exit code
    int code = 0;
};

// A started helper; the destructor ends it (see finish) if nothing did.
class CaptureHelperProcess {
public:
    virtual ~CaptureHelperProcess() = default;
    virtual HelperRead read(std::span<std::uint8_t> into, std::chrono::milliseconds wait) = 0;
    virtual Result<void> send(std::string_view text) = 0;
    // Closes both pipes (the helper takes that as stop), waits at most
    // `grace` for it to end, kills it otherwise, and reaps it.
    virtual HelperEnd finish(std::chrono::milliseconds grace) = 0;
    virtual int process_id() const = 0;
};

// Its standard error stays the program's, so its one-line messages reach the user.
Result<std::unique_ptr<CaptureHelperProcess>> start_capture_helper(const std::filesystem::path& program);

// ---- the helper's side ----

// Dies with its parent, no new privileges, every capability but cap_net_raw
// gone, no descriptor beyond the three standard ones. The error names the step.
Result<void> restrict_capture_helper();

// cap_net_raw is in this process's effective set.
bool holds_capture_capability();

// Blocking; 0 at the end of the input.
Result<std::size_t> read_standard_input(std::span<std::uint8_t> into);
// All of it, or an error (the program closed the pipe).
Result<void> write_standard_output(std::span<const std::uint8_t> bytes);

} // namespace zv::platforma
