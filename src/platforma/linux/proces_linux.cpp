/*
 * Waits for other processes, locates the running program and arranges the right to capture
 * packets. That right belongs to the helper's file: has_capture_rights looks there unless the
 * process is root, and missing_capture_rights_reason puts the gap into words.
 * obtain_capture_rights finds the helper and passes it to give_capture_rights_to_helper, which
 * runs setcap through pkexec and reads the file again to confirm the result.
 */
#include "platforma/proces.hpp"

#include "platforma/pomocnik_zachytu.hpp"
#include "platforma/spusteni_programu.hpp"

#include <cstdlib>

#include <cerrno>
#include <string_view>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zv::platforma {

namespace {

// Closes the descriptor on each way out of wait_for_process.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// pkexec's own exit codes; any other is the command's.
constexpr int pkexec_not_authorised = 126;
constexpr int pkexec_no_authentication = 127;

// Returns the first executable match, or an empty string. With PATH "/usr/bin:bin::/bin" it tries
// /usr/bin and /bin and skips the relative and the empty entry. An unset PATH falls back to two
// standard folders.
std::string find_on_path(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        auto colon = rest.find(':');
        std::string_view folder = rest.substr(0, colon);
        // After the last entry rest becomes empty, which ends the loop.
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        // A relative entry would let the working folder stand in for a system tool.
        if (folder.empty() || folder.front() != '/')
            continue;
        std::string candidate = std::string(folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// ": <the first line>" of a tool's message, or nothing.
std::string first_line_of(const std::string& text)
{
    // Without a newline find gives npos and the whole text is taken. "denied \r\nmore" becomes ":
    // denied".
    auto line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line.empty() ? std::string() : ": " + line;
}

// Looks in fixed places, as the sbin folders are often not on an ordinary user's PATH.
std::string find_setcap()
{
    for (const char* p : {"/usr/sbin/setcap", "/sbin/setcap"}) {
        if (::access(p, X_OK) == 0)
            return p;
    }
    return {};
}

} // namespace

// Works for processes that are not children of this one, which waitpid could not wait for; in
// return no exit status is available.
Result<WaitOutcome> wait_for_process(std::uint32_t pid, std::chrono::milliseconds limit)
{
    // The upper bound is the largest positive pid_t; a bigger value would turn negative in the
    // cast below.
    if (pid == 0 || pid > 0x7fffffffu)
        return Error::from_literal(ErrorKind::InvalidInput, "not a process id");
    // A pidfd becomes readable when its process ends, so poll can wait for it. It also keeps
    // referring to the same process if the number is used again.
    int raw = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (raw < 0)
        return Error::from_errno(errno);
    Fd fd(raw);
    pollfd p{fd.get(), POLLIN, 0};
    // A fixed deadline keeps repeated interruptions from stretching the wait: each round polls for
    // the time that is left.
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // A negative timeout would make poll wait without limit. With 0 it still checks once
        // whether the process has ended.
        if (left.count() < 0)
            left = std::chrono::milliseconds(0);
        int rc = ::poll(&p, 1, static_cast<int>(left.count()));
        if (rc > 0)
            return WaitOutcome::Ended;
        if (rc == 0)
            return WaitOutcome::TimedOut;
        if (errno != EINTR)
            return Error::from_errno(errno);
    }
}

std::uint32_t current_process_id()
{
    return static_cast<std::uint32_t>(::getpid());
}

Result<std::filesystem::path> current_executable()
{
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return Error::from_os(ec.value(), ec.message());
    return p;
}

// Root needs no file capability. For other users the helper's file decides, not the capabilities
// of this process.
bool has_capture_rights()
{
    if (::geteuid() == 0)
        return true;
    auto helper = capture_helper_path();
    // A helper that cannot be located counts as having no rights; the reason comes from
    // missing_capture_rights_reason.
    return helper && file_has_capture_capability(helper.value());
}

// Returns nothing when capture is possible, otherwise the first obstacle found: no path, no file,
// then no capability.
std::optional<std::string> missing_capture_rights_reason()
{
    if (has_capture_rights())
        return std::nullopt;
    auto helper = capture_helper_path();
    if (!helper)
        return "the capture helper cannot be found: " + helper.error().display();
    const std::string path = helper.value().string();
    std::error_code ec;
    // The overload with an error code does not throw; a file that cannot be looked up is reported
    // as missing.
    if (!std::filesystem::exists(helper.value(), ec))
        return "the capture helper " + path + " is missing";
    std::string reason = "the capture helper " + path + " lacks the cap_net_raw capability";
    // Without pkexec the program cannot ask for the rights itself, so the text gives the command
    // to run as root.
    if (find_on_path("pkexec").empty())
        reason += "; pkexec is not installed to give it (as root: setcap cap_net_raw+ep " + path + ")";
    return reason;
}

Result<RightsGiven> obtain_capture_rights(const std::vector<std::string>&)
{
    auto helper = capture_helper_path();
    if (!helper)
        return Error::from_literal(ErrorKind::NotFound, "the capture helper cannot be found: " + helper.error().display());
    auto given = give_capture_rights_to_helper(helper.value());
    if (!given)
        return given.error();
    return RightsGiven::ToHelper;
}

// Both tools are looked up before anything runs, so a missing one gets its own message and no
// password prompt appears in vain.
Result<void> give_capture_rights_to_helper(const std::filesystem::path& helper)
{
    const std::string path = helper.string();
    std::error_code ec;
    if (!std::filesystem::exists(helper, ec))
        return Error::from_literal(ErrorKind::NotFound, "the capture helper " + path + " is missing");
    std::string setcap = find_setcap();
    if (setcap.empty())
        return Error::from_literal(ErrorKind::NotFound, "setcap is not installed (package libcap2-bin)");
    std::string pkexec = find_on_path("pkexec");
    if (pkexec.empty())
        return Error::from_literal(ErrorKind::NotFound,
                                   "pkexec is not installed, so the capture helper cannot be given cap_net_raw "
                                   "(as root: setcap cap_net_raw+ep " + path + ")");
    // Only the small helper gets the capability: the program, with its web
    // view, stays an ordinary process (a file capability would put it in
    // secure mode, where GLib refuses the session bus).
    auto ran = run_program(pkexec, {setcap, "cap_net_raw+ep", path});
    if (!ran)
        return Error::from_literal(ErrorKind::Os, "pkexec could not be started: " + ran.error().display());
    const auto& out = ran.value();
    // The two codes of pkexec are tested before the general check for non-zero, which would blame
    // setcap for them.
    if (out.exit_code == pkexec_not_authorised)
        return Error::from_literal(ErrorKind::Os, "the request for capture rights was refused or dismissed" +
                                                      first_line_of(out.err));
    if (out.exit_code == pkexec_no_authentication)
        return Error::from_literal(ErrorKind::Os,
                                   "no authentication agent answered, or the authentication failed" +
                                       first_line_of(out.err));
    if (out.exit_code != 0)
        return Error::from_literal(ErrorKind::Os, "setcap failed with exit code " + std::to_string(out.exit_code) +
                                                      first_line_of(out.err));
    // The exit code alone is not enough; reading the attribute back applies the same test that
    // has_capture_rights uses later.
    if (!file_has_capture_capability(helper))
        return Error::from_literal(ErrorKind::Os, "setcap succeeded but " + path +
                                                      " shows no capability (a file system without extended "
                                                      "attributes?)");
    return {};
}

} // namespace zv::platforma
