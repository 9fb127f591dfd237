/*
 * Runs a capture helper as a child process and provides the calls for both ends.
 * start_capture_helper gives the child a socket as standard input and a pipe as standard output,
 * and the returned object sends text, reads packets and reaps the child. In the helper,
 * restrict_capture_helper gives up every right but cap_net_raw, and the two standard stream
 * functions do the talking. file_has_capture_capability checks beforehand whether the program file
 * carries the capability.
 */
#include "platforma/pomocnik_zachytu.hpp"

#include "platforma/proces.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

extern char** environ;

namespace zv::platforma {
namespace {

constexpr int pipe_bytes = 1 << 20;

// Sole owner of a descriptor, with -1 for none. A move leaves -1 behind, so the number is closed
// once and never after the system has given it to another file.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    int get() const { return m_fd; }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

class SpawnActions {
public:
    SpawnActions() { ::posix_spawn_file_actions_init(&m_actions); }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&m_actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

// The parent's side of a running helper. m_pid is positive until finish has reaped the child, then
// -1.
class LinuxHelperProcess final : public CaptureHelperProcess {
public:
    LinuxHelperProcess(pid_t pid, Descriptor input, Descriptor output)
        : m_pid(pid), m_input(std::move(input)), m_output(std::move(output))
    {
    }
    // Without this the child would stay behind as a zombie or keep running; it gets 300 ms to
    // leave by itself.
    ~LinuxHelperProcess() override
    {
        if (m_pid > 0)
            (void)finish(std::chrono::milliseconds(300));
    }

    // Waits for data no longer than the given time. A timeout or an interrupted call gives the
    // default result, so the caller can simply ask again; Ended means that the write end of the
    // pipe is closed.
    HelperRead read(std::span<std::uint8_t> into, std::chrono::milliseconds wait) override
    {
        if (m_output.get() < 0)
            return {HelperRead::Kind::Failed, 0};
        pollfd p{m_output.get(), POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(wait.count()));
        if (ready == 0 || (ready < 0 && errno == EINTR))
            return {};
        if (ready < 0)
            return {HelperRead::Kind::Failed, 0};
        ssize_t n = ::read(m_output.get(), into.data(), into.size());
        if (n > 0)
            return {HelperRead::Kind::Data, static_cast<std::size_t>(n)};
        if (n == 0)
            return {HelperRead::Kind::Ended, 0};
        if (errno == EINTR || errno == EAGAIN)
            return {};
        return {HelperRead::Kind::Failed, 0};
    }

    Result<void> send(std::string_view text) override
    {
        while (!text.empty()) {
            // A socket, so that a helper that is gone gives an error, not SIGPIPE.
            ssize_t n = ::send(m_input.get(), text.data(), text.size(), MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return Error::from_os(errno, "send");
            }
            // A send may take only part of the text; the loop goes on with the rest.
            text.remove_prefix(static_cast<std::size_t>(n));
        }
        return {};
    }

    // Ends the child and returns how it ended. A second call finds m_pid at -1 and returns the
    // stored result.
    HelperEnd finish(std::chrono::milliseconds grace) override
    {
        if (m_pid <= 0)
            return m_end;
        // Closing comes before waiting: a helper that reads its input sees the end of it, and one
        // blocked on a full pipe gets an error instead of hanging.
        m_input.reset();
        m_output.reset();
        const auto deadline = std::chrono::steady_clock::now() + grace;
        int status = 0;
        pid_t done = 0;
        for (;;) {
            done = ::waitpid(m_pid, &status, WNOHANG);
            // waitpid gives 0 while the child still runs; an interrupted call is tried again as
            // well.
            if (done != 0 && !(done < 0 && errno == EINTR))
                break;
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(m_pid, SIGKILL);
                // SIGKILL cannot be caught, so this wait without WNOHANG ends, and it also
                // collects the zombie.
                do
                    done = ::waitpid(m_pid, &status, 0);
                while (done < 0 && errno == EINTR);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // If waitpid failed there is no status to decode, and m_end keeps its default.
        if (done == m_pid) {
            if (WIFSIGNALED(status))
                m_end = HelperEnd{true, WTERMSIG(status)};
            else
                m_end = HelperEnd{false, WEXITSTATUS(status)};
        }
        // Once reaped, the number may be given to another process, so it must not be waited for or
        // killed again.
        m_pid = -1;
        return m_end;
    }

    int process_id() const override { return m_pid; }

private:
    pid_t m_pid;
    Descriptor m_input;
    Descriptor m_output;
    HelperEnd m_end{};
};

// The caller picks the word with CAP_TO_INDEX. CAP_NET_RAW is 13, so it sits in word 0 under the
// mask 1 << 13, or 0x2000.
bool capability_in(std::uint32_t word, int capability) { return (word & CAP_TO_MASK(capability)) != 0; }

} // namespace

bool capture_through_helper() { return true; }

// The helper is expected in the same folder as the running program.
Result<std::filesystem::path> capture_helper_path()
{
    auto exe = current_executable();
    if (!exe)
        return exe.error();
    return exe.value().parent_path() / capture_helper_name;
}

// Reads the capability attribute straight from the file, which needs no rights beyond reaching it.
bool file_has_capture_capability(const std::filesystem::path& file)
{
    vfs_ns_cap_data data{};
    ssize_t n = ::getxattr(file.c_str(), "security.capability", &data, sizeof data);
    // The cast keeps the comparison signed; otherwise the -1 for a missing attribute would pass as
    // a huge length. Revision 2 is the shorter of the two accepted layouts.
    if (n < static_cast<ssize_t>(XATTR_CAPS_SZ_2))
        return false;
    const std::uint32_t magic = data.magic_etc; // the kernel stores it little-endian, as this machine reads it
    const std::uint32_t revision = magic & VFS_CAP_REVISION_MASK;
    if (revision != VFS_CAP_REVISION_2 && revision != VFS_CAP_REVISION_3)
        return false;
    const bool effective = (magic & VFS_CAP_FLAGS_EFFECTIVE) != 0;
    // Both are needed: the permitted bit grants the capability, and the effective flag switches it
    // on at exec without the program's help.
    return effective && capability_in(data.data[CAP_TO_INDEX(CAP_NET_RAW)].permitted, CAP_NET_RAW);
}

// Every descriptor is created close-on-exec, so a child started at the same moment by another
// thread does not inherit it and hold the pipe open.
Result<std::unique_ptr<CaptureHelperProcess>> start_capture_helper(const std::filesystem::path& program)
{
    int control[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, control) != 0)
        return Error::from_os(errno, "socketpair");
    Descriptor ours_in(control[0]), theirs_in(control[1]);
    int packets[2];
    if (::pipe2(packets, O_CLOEXEC) != 0)
        return Error::from_os(errno, "pipe");
    Descriptor ours_out(packets[0]), theirs_out(packets[1]);
    // A larger pipe lets the helper write a burst while the reader is busy.
    (void)::fcntl(ours_out.get(), F_SETPIPE_SZ, pipe_bytes);

    // dup2 clears close-on-exec on the copies, so 0 and 1 survive the exec while the originals
    // close.
    SpawnActions actions;
    ::posix_spawn_file_actions_adddup2(actions.get(), theirs_in.get(), 0);
    ::posix_spawn_file_actions_adddup2(actions.get(), theirs_out.get(), 1);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error code itself instead of setting errno.
    int rc = ::posix_spawn(&pid, path.c_str(), actions.get(), nullptr, argv, environ);
    if (rc != 0)
        return Error::from_os(rc, "posix_spawn");
    // The child's ends close here when their owners leave scope. If the parent kept the pipe's
    // write end, read would never see the end of the data.
    return std::unique_ptr<CaptureHelperProcess>(
        new LinuxHelperProcess(pid, std::move(ours_in), std::move(ours_out)));
}

// For the helper to call on itself at its start. The order matters: the bounding set is reduced
// while cap_setpcap may still be held, before capset takes it away.
Result<void> restrict_capture_helper()
{
    // The kernel clears this setting when a program with file capabilities is executed, so the
    // helper sets it itself and not its parent before the exec.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0)
        return Error::from_os(errno, "PR_SET_PDEATHSIG");
    // A write to a closed pipe then returns EPIPE, which write_standard_output reports, instead of
    // killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Kernels without close_range fail here, and the loop closes 3 to 1023 one by one.
    if (::syscall(SYS_close_range, 3u, ~0u, 0u) != 0) {
        for (int fd = 3; fd < 1024; ++fd)
            (void)::close(fd);
    }
    (void)::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    // Only a process with cap_setpcap (root) may shrink its bounding set; the
    // capset below and no-new-privileges already cover the others.
    for (int capability = 0; capability < 64; ++capability) {
        if (capability == CAP_NET_RAW)
            continue;
        // EINVAL marks the first number this kernel does not know. EPERM does not stop the loop.
        if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0 && errno == EINVAL)
            break;
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return Error::from_os(errno, "capget");
    // capset cannot add to the permitted set, so just what is already held is kept. If that is
    // nothing, the call still succeeds, and holds_capture_capability tells the difference.
    const std::uint32_t kept = data[CAP_TO_INDEX(CAP_NET_RAW)].permitted & CAP_TO_MASK(CAP_NET_RAW);
    __user_cap_data_struct only[_LINUX_CAPABILITY_U32S_3] = {};
    only[CAP_TO_INDEX(CAP_NET_RAW)].permitted = kept;
    only[CAP_TO_INDEX(CAP_NET_RAW)].effective = kept;
    if (::syscall(SYS_capset, &header, only) != 0)
        return Error::from_os(errno, "capset");
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return Error::from_os(errno, "PR_SET_NO_NEW_PRIVS");
    return {};
}

bool holds_capture_capability()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    return capability_in(data[CAP_TO_INDEX(CAP_NET_RAW)].effective, CAP_NET_RAW);
}

// For a non-empty buffer, 0 means the end of the input.
Result<std::size_t> read_standard_input(std::span<std::uint8_t> into)
{
    for (;;) {
        ssize_t n = ::read(0, into.data(), into.size());
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            return Error::from_os(errno, "read");
    }
}

Result<void> write_standard_output(std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(1, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Error::from_os(errno, "write");
        }
        // A pipe may accept only part of the bytes; the rest goes out in the next round.
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return {};
}

} // namespace zv::platforma
