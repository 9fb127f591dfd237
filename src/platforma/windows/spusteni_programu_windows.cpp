/*
 * Starts other programs, either waiting for their captured output or leaving them to run on their
 * own. Both ways first settle the program's path and widen the arguments, and an unknown program
 * ends the call before anything is started.
 */
#include "platforma/spusteni_programu.hpp"

#include "platforma/windows/child_process_windows.hpp"
#include "platforma/windows/text_windows.hpp"

namespace zv::platforma {

namespace {

// A name holding a slash or backslash is taken as a path and not searched for. A bare name is
// searched for without its suffix, so "tool" and "tool.exe" both look for "tool".
Result<std::wstring> program_path(const std::string& program)
{
    if (program.find_first_of("\\/") != std::string::npos)
        return windows::to_wide(program);
    auto name = windows::to_wide(program);
    if (name.size() < 4 || name.compare(name.size() - 4, 4, L".exe") != 0)
        name += L".exe";
    // Only the absolute folders of PATH, so a file in the working folder never stands in for a tool.
    auto found = windows::find_on_search_path(name.substr(0, name.size() - 4));
    if (!found)
        return windows::os_error(ERROR_FILE_NOT_FOUND);
    return *found;
}

std::vector<std::wstring> wide_arguments(const std::vector<std::string>& args)
{
    std::vector<std::wstring> out;
    out.reserve(args.size());
    for (const auto& a : args)
        out.push_back(windows::to_wide(a));
    return out;
}

} // namespace

Result<ProgramOutput> run_program(const std::string& program, const std::vector<std::string>& args)
{
    auto path = program_path(program);
    if (!path)
        return path.error();
    auto ran = windows::run_captured(path.value(), wide_arguments(args));
    if (!ran)
        return ran.error();
    return ProgramOutput{ran.value().exit_code, std::move(ran.value().standard_output),
                         std::move(ran.value().standard_error)};
}

Result<void> start_detached(const std::string& program, const std::vector<std::string>& args)
{
    auto path = program_path(program);
    if (!path)
        return path.error();
    // CreateProcessW may write into the command line, so it needs a buffer of its own that can be
    // changed.
    std::wstring line = windows::command_line(path.value(), wide_arguments(args));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(path.value().c_str(), line.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW | DETACHED_PROCESS | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup,
                        &child))
        return windows::last_os_error();
    // Closing these handles does not end the child; keeping them would leak two handles per start.
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return {};
}

} // namespace zv::platforma
