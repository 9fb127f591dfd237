/*
 * Manages one scheduled task by running the tool named in the setup, and turns failures into error
 * text. Creation goes through a temporary file: the user, the executable's path and the arguments
 * become an XML text, which is written as UTF-16 to a file named after the process id for the tool
 * to read. Querying and deleting need only the task's name. Values of the running system come in
 * through the setup, so the functions act on whatever the caller has put there.
 */
#include "spusteni/naplanovana_uloha.hpp"

#include "platforma/novy_soubor.hpp"
#include "platforma/proces.hpp"
#include "platforma/prostredi.hpp"
#include "platforma/spusteni_programu.hpp"
#include "spolecne/chybove_texty.hpp"
#include "spolecne/utf8.hpp"
#include "spusteni/uloha_xml.hpp"

namespace zv {

namespace {

// Two failures become text here: the tool could not be run, or it ran and exited with a code other
// than 0. In the second case its own error output is the detail, made valid UTF-8 first.
std::optional<std::string> tool_outcome(const Result<platforma::ProgramOutput>& run)
{
    if (!run)
        return io_error_text(run.error());
    if (run.value().exit_code != 0)
        return error_with_detail_text("interni", utf8_lossy(run.value().err));
    return std::nullopt;
}

std::optional<std::string> create_task(const ScheduledTaskSetup& setup)
{
    // Calling an empty std::function throws, so a setup without the callback takes the same path
    // as a failed lookup.
    auto exe = setup.executable ? setup.executable() : Result<std::filesystem::path>(Error::from_literal(
                                                           ErrorKind::NotFound, "the program's path is unknown"));
    if (!exe)
        return io_error_text(exe.error());
    std::string user = task_user(setup.user_domain, setup.user_name);
    std::string text = task_definition(user, utf8_lossy(exe.value().string()), k_task_arguments);
    std::filesystem::path file = task_definition_path(setup);
    // The file is read by an elevated tool: a name planted beforehand must not be used.
    auto written = platforma::write_new_file(file, utf16le_with_bom(text), platforma::NewFileAccess::Private);
    if (!written)
        return io_error_text(written.error());
    // A file that already bears this name is left in place, since this call did not create it.
    if (written.value() == platforma::NewFile::NameTaken)
        return io_error_text(Error::from_literal(ErrorKind::Io, file.string() + " exists already"));
    // With /F an existing task of the same name is overwritten, so switching on twice succeeds.
    auto run = platforma::run_program(setup.tool, {"/Create", "/TN", std::string(k_task_name), "/XML",
                                                   file.string(), "/F"});
    std::error_code ignored;
    // The tool has finished reading by now. The file goes whether the task was created or not, and
    // a failed removal does not change the result.
    std::filesystem::remove(file, ignored);
    return tool_outcome(run);
}

} // namespace

ScheduledTaskSetup system_scheduled_task_setup()
{
    ScheduledTaskSetup s;
    s.executable = [] { return platforma::current_executable(); };
    std::error_code ec;
    s.temp_folder = std::filesystem::temp_directory_path(ec);
    s.process_id = platforma::current_process_id();
    s.user_domain = environment_variable("USERDOMAIN");
    s.user_name = environment_variable("USERNAME");
    return s;
}

std::filesystem::path task_definition_path(const ScheduledTaskSetup& setup)
{
    return setup.temp_folder / ("zv-app-uloha-" + std::to_string(setup.process_id) + ".xml");
}

bool scheduled_task_exists(const ScheduledTaskSetup& setup)
{
    auto run = platforma::run_program(setup.tool, {"/Query", "/TN", std::string(k_task_name)});
    return run && run.value().exit_code == 0;
}

std::optional<std::string> set_scheduled_task(const ScheduledTaskSetup& setup, bool on)
{
    if (on)
        return create_task(setup);
    // Deleting a missing task would make the tool fail, so switching off what is already off
    // returns success early.
    if (!scheduled_task_exists(setup))
        return std::nullopt;
    return tool_outcome(platforma::run_program(setup.tool, {"/Delete", "/TN", std::string(k_task_name), "/F"}));
}

} // namespace zv
