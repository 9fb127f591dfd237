// Waiting on another process, the program's own executable, the user's
// folders and the stack-sized thread, through their Windows calls.

#include "platforma/proces.hpp"
#include "platforma/slozky.hpp"
#include "platforma/vlakno.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace zv::platforma {
namespace {

using namespace std::chrono_literals;

// A child that lives until we let it go: `cmd` waiting on its standard input.
class Child {
public:
    Child()
    {
        // TRUE makes both pipe ends inheritable; the child needs only the read end.
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        CreatePipe(&m_read, &m_write, &inherit, 0);
        // If the child inherited the write end too, it would hold its own input open, and closing
        // ours would never bring the end of input.
        SetHandleInformation(m_write, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // With this flag all three standard handles come from the structure, so output and error
        // are passed along with the pipe.
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = m_read;
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        // CreateProcessW may write into the command line, so it gets a mutable string and not a
        // literal.
        std::wstring line = L"cmd.exe /c more";
        m_started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &m_info)
                    != 0;
    }
    ~Child()
    {
        // The input must close before the wait, or `more` would keep reading and the full ten
        // seconds would pass.
        release();
        if (m_started) {
            WaitForSingleObject(m_info.hProcess, 10000);
            CloseHandle(m_info.hProcess);
            CloseHandle(m_info.hThread);
        }
        CloseHandle(m_read);
    }
    bool started() const { return m_started; }
    std::uint32_t pid() const { return m_info.dwProcessId; }
    // Closing its input ends `more`, and with it the child.
    void release()
    {
        if (m_write != nullptr)
            CloseHandle(m_write);
        // Null marks the end as closed, so the destructor's call after an explicit release does
        // not close the handle twice.
        m_write = nullptr;
    }

private:
    HANDLE m_read = nullptr;
    HANDLE m_write = nullptr;
    // Zeroed, so pid() is 0 when the child did not start; the handles are valid only when
    // m_started is set.
    PROCESS_INFORMATION m_info{};
    bool m_started = false;
};

TEST(WaitForProcess, TimesOutWhileTheChildRunsAndSeesItsEnd)
{
    Child child;
    ASSERT_TRUE(child.started());
    auto running = wait_for_process(child.pid(), 200ms);
    ASSERT_TRUE(running.ok()) << running.error().display();
    // Running out of time is an ordinary outcome in the value, not an error.
    EXPECT_EQ(running.value(), WaitOutcome::TimedOut);
    child.release();
    // The Child object still holds the process handle, so Windows keeps the process object and its
    // id is not reused, even if the child ended before this call.
    auto ended = wait_for_process(child.pid(), 20s);
    ASSERT_TRUE(ended.ok()) << ended.error().display();
    EXPECT_EQ(ended.value(), WaitOutcome::Ended);
}

TEST(WaitForProcess, NoSuchProcessIsAnError)
{
    // Id 0 belongs to the system's idle process, which cannot be opened.
    EXPECT_FALSE(wait_for_process(0, 10ms).ok());
    // Process ids are multiples of four; this one is never handed out.
    auto none = wait_for_process(0xFFFFFFF1u, 10ms);
    ASSERT_FALSE(none.ok());
    EXPECT_NE(none.error().os_code, 0);
}

TEST(OwnProcess, TheExecutableAndTheId)
{
    EXPECT_EQ(current_process_id(), GetCurrentProcessId());
    auto exe = current_executable();
    ASSERT_TRUE(exe.ok());
    // This is the file name the build gives the test program, so renaming the target means
    // changing it here.
    EXPECT_EQ(exe.value().filename(), L"t_platforma_windows_proces_windows_test.exe");
    EXPECT_TRUE(std::filesystem::exists(exe.value()));
}

TEST(UserFolders, LocalDataIsTheKnownFolderAndTempIsPrivateAndReused)
{
    auto local = local_data_folder();
    ASSERT_TRUE(local.ok()) << local.error().display();
    EXPECT_TRUE(local.value().is_absolute());
    EXPECT_TRUE(std::filesystem::is_directory(local.value()));
    EXPECT_EQ(local.value().filename(), L"Local") << local.value().string();

    auto temp = private_temp_folder();
    ASSERT_TRUE(temp.ok()) << temp.error().display();
    EXPECT_TRUE(std::filesystem::is_directory(temp.value()));
    auto again = private_temp_folder();
    ASSERT_TRUE(again.ok());
    // A second call returns the same folder, so callers can ask again instead of passing the path
    // around.
    EXPECT_EQ(again.value(), temp.value());

    auto nested = temp.value() / L"a" / L"bé";
    ASSERT_TRUE(create_private_folder(nested).ok());
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    // Only the subfolder made here is removed, since the private temp folder is reused by later
    // calls.
    std::filesystem::remove_all(temp.value() / L"a");
    EXPECT_FALSE(runtime_folder().has_value());
}

TEST(StackThread, RunsWithTheAskedStackAndReportsAnException)
{
    std::size_t seen = 0;
    // The body writes a local variable through a reference; this works because the call returns
    // the body's outcome, so the body has ended before `seen` is read.
    auto ran = run_on_thread_with_stack(8u << 20, [&] { seen = current_thread_stack_size(); });
    ASSERT_TRUE(ran.ok());
    EXPECT_EQ(ran.value(), ThreadEnd::Completed);
    EXPECT_GE(seen, 8u << 20);
    // An int is thrown to show that exceptions not derived from std::exception are caught as well.
    auto failed = run_on_thread_with_stack(1u << 20, [] { throw 1; });
    ASSERT_TRUE(failed.ok());
    EXPECT_EQ(failed.value(), ThreadEnd::Failed);
}

} // namespace
} // namespace zv::platforma
