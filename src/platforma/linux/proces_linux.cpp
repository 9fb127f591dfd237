#include "platforma/proces.hpp"

#include <cerrno>
#include <string_view>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zv::platforma {

namespace {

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

Result<int> spawn(const std::string& program, const std::vector<std::string>& args, bool search_path,
                  char** env = environ)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = search_path ? ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), env)
                         : ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), env);
    if (rc != 0)
        return Error::from_errno(rc);
    return static_cast<int>(pid);
}

Result<int> wait_exit_status(int pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return Error::from_errno(errno);
    }
    if (!WIFEXITED(status))
        return Error::from_literal(ErrorKind::Os, "ended by a signal");
    return WEXITSTATUS(status);
}

std::string find_setcap()
{
    for (const char* p : {"/usr/sbin/setcap", "/sbin/setcap"}) {
        if (::access(p, X_OK) == 0)
            return p;
    }
    return {};
}

} // namespace

Result<WaitOutcome> wait_for_process(std::uint32_t pid, std::chrono::milliseconds limit)
{
    if (pid == 0 || pid > 0x7fffffffu)
        return Error::from_literal(ErrorKind::InvalidInput, "not a process id");
    int raw = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (raw < 0)
        return Error::from_errno(errno);
    Fd fd(raw);
    pollfd p{fd.get(), POLLIN, 0};
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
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

Result<void> relaunch_with_capture_rights(const std::vector<std::string>& args)
{
    auto exe = current_executable();
    if (!exe)
        return exe.error();
    std::string setcap = find_setcap();
    if (setcap.empty())
        return Error::from_literal(ErrorKind::NotFound, "setcap is not installed");
    // Running the whole GTK program as root is wrong, so only the one file
    // capability is granted, and the program starts again as the same user.
    auto prompt = spawn("pkexec", {setcap, "cap_net_raw+ep", exe.value().string()}, true);
    if (!prompt)
        return prompt.error();
    auto status = wait_exit_status(prompt.value());
    if (!status)
        return status.error();
    if (status.value() != 0)
        return Error::from_literal(ErrorKind::Os, "the capture rights were not granted");
    // A mount that ignores file capabilities (nosuid) would leave the new copy
    // without them; it must not ask again and again, so it is told not to ask.
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
        if (!std::string_view(*e).starts_with("ZV_BEZ_SPRAVCE="))
            env_text.emplace_back(*e);
    }
    env_text.emplace_back("ZV_BEZ_SPRAVCE=");
    std::vector<char*> env;
    for (auto& e : env_text)
        env.push_back(e.data());
    env.push_back(nullptr);
    auto again = spawn(exe.value().string(), args, false, env.data());
    if (!again)
        return again.error();
    return {};
}

} // namespace zv::platforma
