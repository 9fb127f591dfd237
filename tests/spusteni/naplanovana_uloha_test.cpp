// The schtasks calls through a stand-in tool on PATH that records its
// arguments, keeps a copy of the definition it was given, and ends with the
// exit code and error text the test chose.

#include "spusteni/naplanovana_uloha.hpp"

#include "spolecne/cteni_souboru.hpp"
#include "spusteni/uloha_xml.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace zv {
namespace {

namespace fs = std::filesystem;

// Gives each test its own root with a fake tool in bin and an empty tmp for the definition file.
// The script's behaviour is steered through files in that root, and what it saw is read back from
// there, so the tests can check both the calls and the reaction to their outcome.
class ScheduledTask : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/zv-schtasks-XXXXXX";
        m_root = ::mkdtemp(tmpl);
        fs::create_directories(m_root / "bin");
        fs::create_directories(m_root / "tmp");
        // The fifth argument of a creation is the definition's path, after the verb, /TN, the name
        // and /XML. The script copies that file at once because the code under test deletes it
        // when the tool has ended.
        std::ofstream tool(m_root / "bin" / "schtasks");
        // Arguments one per line; exit codes per verb from files the test writes.
        tool << "#!/bin/sh\n"
                "d=" << m_root.string() << "\n"
                "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$d/calls\"\n"
                "echo -- >> \"$d/calls\"\n"
                "verb=$(echo \"$1\" | tr -d /)\n"
                "if [ \"$verb\" = Create ]; then cp \"$5\" \"$d/seen.xml\"; fi\n"
                "[ -f \"$d/$verb.err\" ] && cat \"$d/$verb.err\" >&2\n"
                "[ -f \"$d/$verb.code\" ] && exit $(cat \"$d/$verb.code\")\n"
                "exit 0\n";
        // Closing flushes the script and releases the write handle; Linux refuses to execute a
        // file that is still open for writing.
        tool.close();
        fs::permissions(m_root / "bin" / "schtasks", fs::perms::owner_all);
        // The fake folder goes first so that it wins the lookup, and the old PATH stays behind it
        // because the script itself needs cp, tr and cat.
        const char* old = std::getenv("PATH");
        m_old_path = old ? old : "";
        ::setenv("PATH", (m_root.string() + "/bin:" + m_old_path).c_str(), 1);

        // The blank and the ampersand in the path show that it reaches the definition whole and
        // escaped.
        m_setup.executable = [] { return Result<fs::path>(fs::path("/opt/Hry & co/zv-app")); };
        m_setup.temp_folder = m_root / "tmp";
        m_setup.process_id = 4321;
        m_setup.user_domain = "WORKGROUP";
        m_setup.user_name = "jan";
    }
    void TearDown() override
    {
        ::setenv("PATH", m_old_path.c_str(), 1);
        fs::remove_all(m_root);
    }
    // Sets the outcome for one verb, named without its slash, for example "Create". Without an
    // error text no .err file is written, but one left by an earlier call stays in force.
    void answer(const std::string& verb, int code, const std::string& err = "")
    {
        std::ofstream(m_root / (verb + ".code")) << code;
        if (!err.empty())
            std::ofstream(m_root / (verb + ".err"), std::ios::binary) << err;
    }
    // Empty when the tool was never run, as the script creates the file on its first call.
    std::string calls() { return read_whole_file(m_root / "calls").value_or(""); }

    fs::path m_root;
    std::string m_old_path;
    ScheduledTaskSetup m_setup;
};

TEST_F(ScheduledTask, CreationHandsTheDefinitionToTheToolAndRemovesItAfter)
{
    EXPECT_EQ(set_scheduled_task(m_setup, true), std::nullopt);
    // The process id from the setup is part of the file name.
    const std::string file = (m_root / "tmp" / "zv-app-uloha-4321.xml").string();
    EXPECT_EQ(calls(), "/Create\n/TN\nZV App (spuštění s Windows)\n/XML\n" + file + "\n/F\n--\n");
    EXPECT_FALSE(fs::exists(file));
    std::string seen = read_whole_file(m_root / "seen.xml").value_or("");
    std::string expected = utf16le_with_bom(task_definition("WORKGROUP\\jan", "/opt/Hry & co/zv-app", "--skryte"));
    EXPECT_EQ(seen, expected);
    EXPECT_NE(task_definition("WORKGROUP\\jan", "/opt/Hry & co/zv-app", "--skryte").find("Hry &amp; co"),
              std::string::npos);
}

TEST_F(ScheduledTask, ToolFailureGivesItsErrorOutputUntrimmedAndStillRemovesTheFile)
{
    answer("Create", 1, "CHYBA: Přístup byl odepřen.\r\n\r\n");
    // The tool's error output follows the code after a bar, with its line ends kept as they came.
    EXPECT_EQ(set_scheduled_task(m_setup, true), "kod:interni|CHYBA: Přístup byl odepřen.\r\n\r\n");
    EXPECT_FALSE(fs::exists(task_definition_path(m_setup)));

    fs::remove(m_root / "Create.err");
    EXPECT_EQ(set_scheduled_task(m_setup, true), "kod:interni") << "silent failure: the bare code";
}

TEST_F(ScheduledTask, APlantedDefinitionNameIsNeitherFollowedNorHandedOver)
{
    fs::path target = m_root / "victim.txt";
    std::ofstream(target) << "keep";
    // The definition's name is already taken by a link to another file. Creation must fail without
    // writing through the link, which the unchanged "keep" proves.
    fs::create_symlink(target, task_definition_path(m_setup));
    auto failure = set_scheduled_task(m_setup, true);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->starts_with("kod:interni|")) << *failure;
    EXPECT_EQ(read_whole_file(target).value_or(""), "keep");
    EXPECT_FALSE(fs::exists(m_root / "calls")) << "the tool was not run";
}

TEST_F(ScheduledTask, ExistenceAndRemovalFollowTheQuery)
{
    EXPECT_TRUE(scheduled_task_exists(m_setup));
    EXPECT_EQ(set_scheduled_task(m_setup, false), std::nullopt);
    // The first query comes from the existence check, the second from the removal, which asks
    // again before it deletes.
    EXPECT_EQ(calls(), "/Query\n/TN\nZV App (spuštění s Windows)\n--\n"
                       "/Query\n/TN\nZV App (spuštění s Windows)\n--\n"
                       "/Delete\n/TN\nZV App (spuštění s Windows)\n/F\n--\n");

    fs::remove(m_root / "calls");
    answer("Query", 1, "no such task");
    EXPECT_FALSE(scheduled_task_exists(m_setup));
    EXPECT_EQ(set_scheduled_task(m_setup, false), std::nullopt);
    EXPECT_EQ(calls(), "/Query\n/TN\nZV App (spuštění s Windows)\n--\n"
                       "/Query\n/TN\nZV App (spuštění s Windows)\n--\n")
        << "nothing to delete, so no deletion";

    // With the code file gone the query succeeds again. Its error text is still printed, so this
    // also shows that the exit code decides and not the output.
    fs::remove(m_root / "Query.code");
    answer("Delete", 5, "denied\n");
    EXPECT_EQ(set_scheduled_task(m_setup, false), "kod:interni|denied\n");
}

TEST_F(ScheduledTask, AMissingToolMeansNoTaskAndAnErrorForChanges)
{
    // A name found nowhere on PATH makes the start itself fail, which differs from a tool that
    // runs and reports an error.
    m_setup.tool = "zv-no-such-schtasks";
    EXPECT_FALSE(scheduled_task_exists(m_setup));
    auto failure = set_scheduled_task(m_setup, true);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->starts_with("kod:interni|zv-no-such-schtasks")) << *failure;
    EXPECT_FALSE(fs::exists(task_definition_path(m_setup)));
    EXPECT_EQ(set_scheduled_task(m_setup, false), std::nullopt) << "no tool, no task, nothing to switch off";
}

TEST_F(ScheduledTask, AnUnknownProgramPathStopsBeforeAnyFile)
{
    // The program path is needed for the definition, so its failure is returned before the tool is
    // called.
    m_setup.executable = [] { return Result<fs::path>(Error::from_literal(ErrorKind::Io, "no path")); };
    EXPECT_EQ(set_scheduled_task(m_setup, true), "kod:interni|no path");
    EXPECT_FALSE(fs::exists(m_root / "calls"));
}

} // namespace
} // namespace zv
