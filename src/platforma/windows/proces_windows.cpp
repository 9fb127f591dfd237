/*
 * Waits for other processes, finds this program's own file and restarts it with administrator
 * rights. Capture rights here mean elevation: has_capture_rights asks for it, and
 * obtain_capture_rights starts an elevated copy from the path current_executable finds.
 */
#include "platforma/proces.hpp"

#include "platforma/opravneni.hpp"
#include "platforma/windows/child_process_windows.hpp"
#include "platforma/windows/text_windows.hpp"

#include <shellapi.h>

namespace zv::platforma {

Result<WaitOutcome> wait_for_process(std::uint32_t pid, std::chrono::milliseconds limit)
{
    if (pid == 0)
        return Error::from_literal(ErrorKind::InvalidInput, "not a process id");
    // SYNCHRONIZE is the one right a wait needs. A process that is already gone can fail here
    // instead of counting as Ended.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (process == nullptr)
        return windows::last_os_error();
    auto ms = limit.count() < 0 ? 0 : limit.count();
    // INFINITE is the largest DWORD, so longer limits are cut to one below it and the wait stays
    // bounded; a negative limit becomes 0, a plain check.
    DWORD wait = static_cast<DWORD>(ms >= static_cast<long long>(INFINITE) ? INFINITE - 1 : ms);
    DWORD rc = WaitForSingleObject(process, wait);
    // Read before CloseHandle can change it; it matters only when the wait itself failed.
    DWORD code = GetLastError();
    CloseHandle(process);
    if (rc == WAIT_OBJECT_0)
        return WaitOutcome::Ended;
    if (rc == WAIT_TIMEOUT)
        return WaitOutcome::TimedOut;
    return windows::os_error(code);
}

std::uint32_t current_process_id() { return GetCurrentProcessId(); }

Result<std::filesystem::path> current_executable()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return windows::last_os_error();
        // A cut-off path returns the full buffer size, so only a smaller n is complete; otherwise
        // the buffer doubles, 260 to 520 to 1040.
        if (n < path.size()) {
            path.resize(n);
            return std::filesystem::path(path);
        }
        path.resize(path.size() * 2);
    }
}

bool has_capture_rights() { return zv::is_elevated(); }

std::optional<std::string> missing_capture_rights_reason() { return std::nullopt; }

Result<RightsGiven> obtain_capture_rights(const std::vector<std::string>& args)
{
    auto exe = current_executable();
    if (!exe)
        return exe.error();
    // The "runas" verb asks through the elevation prompt and starts the new
    // copy itself; its arguments are one line, quoted as its parser expects.
    std::wstring parameters;
    for (const auto& a : args) {
        if (!parameters.empty())
            parameters.push_back(L' ');
        parameters += windows::quote_argument(windows::to_wide(a));
    }
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // Makes the call finish its work before returning, since the caller may exit soon afterwards.
    info.fMask = SEE_MASK_NOASYNC;
    info.lpVerb = L"runas";
    info.lpFile = exe.value().c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    // The prompt itself told the user; the answer carries no reason of its own.
    if (!ShellExecuteExW(&info))
        return Error::from_os(static_cast<int>(GetLastError()), "");
    // The elevated copy is a separate process; this one is still running when the caller gets the
    // answer.
    return RightsGiven::Relaunched;
}

} // namespace zv::platforma
