/*
 * Runs a program to its end and returns its exit code with everything it wrote. The arguments are
 * first joined into one command line, quoted so that the usual Windows parsing splits them back
 * unchanged. The child writes into two pipes, which are read until they close; only then is the
 * process waited for. A separate search finds a program's full path on PATH, looking in absolute
 * folders only.
 */
#include "platforma/windows/child_process_windows.hpp"

#include "platforma/windows/text_windows.hpp"

#include <thread>

namespace zv::windows {

namespace {

// Owns one handle and closes it once. Both null and INVALID_HANDLE_VALUE count as empty, since
// Windows calls differ in which they return on failure. out() does not close what is held, so it
// is meant for an empty Handle.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : m_handle(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }
    HANDLE get() const { return m_handle; }
    HANDLE* out() { return &m_handle; }
    void reset()
    {
        if (m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
        m_handle = nullptr;
    }

private:
    HANDLE m_handle = nullptr;
};

// A pipe whose write end the child inherits; the read end stays ours only.
Result<void> make_pipe(Handle& read_end, Handle& write_end)
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(read_end.out(), write_end.out(), &inherit, 0))
        return last_os_error();
    if (!SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0))
        return last_os_error();
    return {};
}

std::string read_all(HANDLE pipe)
{
    std::string out;
    char chunk[4096];
    DWORD got = 0;
    // A pipe whose write ends are all closed makes ReadFile fail, which is the normal end here;
    // other read errors end the loop the same way and keep what was read.
    while (ReadFile(pipe, chunk, sizeof chunk, &got, nullptr) && got > 0)
        out.append(chunk, got);
    return out;
}

} // namespace

std::wstring quote_argument(std::wstring_view argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
        return std::wstring(argument);
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there each one is doubled,
        // and the quote itself gets one more.
        if (c == L'"')
            out.append(backslashes * 2 + 1, L'\\');
        else
            out.append(backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    // The closing quote follows, so trailing backslashes are doubled.
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

// The program's name goes first, because the child takes the first item of its command line as its
// own name.
std::wstring command_line(std::wstring_view program, const std::vector<std::wstring>& arguments)
{
    std::wstring line = quote_argument(program);
    for (const auto& argument : arguments) {
        line.push_back(L' ');
        line += quote_argument(argument);
    }
    return line;
}

std::optional<std::wstring> find_on_search_path(std::wstring_view name)
{
    DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::wstring path(size, L'\0');
    // The first call counted the terminating null, while this one returns the length without it,
    // so the resize also drops the null.
    path.resize(GetEnvironmentVariableW(L"PATH", path.data(), size));
    std::wstring file(name);
    file += L".exe";
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = path.find(L';', at);
        if (end == std::wstring::npos)
            end = path.size();
        std::wstring folder = path.substr(at, end - at);
        // For the last folder end is path.size(), so this steps past it and ends the loop.
        at = end + 1;
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"')
            folder = folder.substr(1, folder.size() - 2);
        // Accepts C:\Tools or \\server\share; an empty entry, bin or C:bin is skipped, as it would
        // depend on the current folder. This also keeps the back() call below from meeting an
        // empty string.
        bool absolute = (folder.size() >= 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/'))
                        || (folder.size() >= 2 && folder[0] == L'\\' && folder[1] == L'\\');
        if (!absolute)
            continue;
        if (folder.back() != L'\\' && folder.back() != L'/')
            folder.push_back(L'\\');
        std::wstring candidate = folder + file;
        DWORD attributes = GetFileAttributesW(candidate.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return candidate;
    }
    return std::nullopt;
}

Result<CommandOutput> run_captured(const std::wstring& program, const std::vector<std::wstring>& arguments)
{
    Handle out_read, out_write, err_read, err_write;
    if (auto r = make_pipe(out_read, out_write); !r)
        return r.error();
    if (auto r = make_pipe(err_read, err_write); !r)
        return r.error();
    Handle nothing(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));

    // Only these three handles reach the child, not every inheritable one
    // the process happens to hold.
    HANDLE inherited[3] = {out_write.get(), err_write.get(), nothing.get()};
    DWORD inherited_count = nothing.get() != INVALID_HANDLE_VALUE ? 3 : 2;
    SIZE_T list_size = 0;
    // This call is expected to fail: it only reports how many bytes a list with one attribute
    // needs.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
    std::vector<unsigned char> list_memory(list_size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &list_size))
        return last_os_error();
    // Declared after list_memory, so the list is deleted before its memory is freed, on the early
    // returns too.
    struct ListGuard {
        LPPROC_THREAD_ATTRIBUTE_LIST list;
        ~ListGuard() { DeleteProcThreadAttributeList(list); }
    } guard{attributes};
    if (!UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
            inherited_count * sizeof(HANDLE), nullptr, nullptr))
        return last_os_error();

    STARTUPINFOEXW startup{};
    // The size of the extended structure, which goes with EXTENDED_STARTUPINFO_PRESENT below;
    // without the two, the handle list would not be used.
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = inherited_count == 3 ? nothing.get() : nullptr;
    startup.StartupInfo.hStdOutput = out_write.get();
    startup.StartupInfo.hStdError = err_write.get();
    startup.lpAttributeList = attributes;

    // Kept in a variable of its own because CreateProcessW may write into the command line it is
    // given.
    std::wstring line = command_line(program, arguments);
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
            CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
            &startup.StartupInfo, &child))
        return last_os_error();
    Handle process(child.hProcess);
    Handle thread(child.hThread);
    // Our copies of the write ends go, so the reads end when the child's do.
    out_write.reset();
    err_write.reset();

    // Both pipes are drained at once: a child that fills one while we wait
    // on the other would never end.
    CommandOutput result;
    // Each thread fills a different string of result, so no lock is needed; the join comes before
    // result is used again.
    std::thread errors([&] { result.standard_error = read_all(err_read.get()); });
    result.standard_output = read_all(out_read.get());
    errors.join();

    // A child can close its outputs and still run on, so the end of the reads does not prove that
    // it has ended, and its exit code is final only then.
    WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    if (!GetExitCodeProcess(process.get(), &code))
        return last_os_error();
    // Codes above the int range turn negative: 0xC0000005 becomes -1073741819.
    result.exit_code = static_cast<int>(code);
    return result;
}

} // namespace zv::windows
