/*
 * Pins down the command-line helpers of the start and then the start sequence itself. FakeStart
 * stands in for the system: a test sets its fields, calls start_application, and reads back the
 * recorded calls, the reports and the exit code. The full sequence is wait, capture rights, single
 * instance, context, run. It stops early when a relaunched copy takes over, when another copy
 * already runs, or when building the context fails.
 */
#include "aplikace/spravce.hpp"
#include "aplikace/start.hpp"
#include "platforma/vlakno.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zv {
namespace {

// One leading plus is accepted, but no minus, blank or trailing letter. The range ends at
// 4294967295, the largest 32-bit value; one more gives no value instead of wrapping to 0.
TEST(ParseProcessId, AcceptsOnlyUnsignedDecimal32)
{
    struct Case {
        std::string text;
        std::optional<std::uint32_t> want;
    };
    const Case cases[] = {
        {"4321", 4321u},
        {"+4321", 4321u},
        {"0", 0u},
        {"4294967295", 4294967295u},
        {"4294967296", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"++1", std::nullopt},
        {"12a", std::nullopt},
        {" 12", std::nullopt},
        {"x", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_process_id(c.text), c.want) << '"' << c.text << '"';
}

// The first flag decides alone: with "x" after it the result is empty, even though a later flag
// carries a valid 4321. The value has to be the next argument, so the form joined with "=" isn't
// recognised, and a flag at the end has no value.
TEST(WaitTarget, OnlyTheFirstOccurrenceCounts)
{
    using Args = std::vector<std::string>;
    struct Case {
        Args argv;
        std::optional<std::uint32_t> want;
    };
    const Case cases[] = {
        {{"zv-app", "--cekej-na", "+4321"}, 4321u},
        {{"zv-app", "--skryte", "--cekej-na", "17"}, 17u},
        {{"zv-app", "--cekej-na"}, std::nullopt},
        {{"zv-app", "--cekej-na", "4294967296"}, std::nullopt},
        {{"zv-app", "--cekej-na", "x", "--cekej-na", "4321"}, std::nullopt},
        {{"zv-app", "--cekej-na=5"}, std::nullopt},
        {{"zv-app"}, std::nullopt},
        // The program path is part of the walk.
        {{"--cekej-na", "9"}, 9u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wait_target(c.argv), c.want) << ::testing::PrintToString(c.argv);
}

// An empty argument needs its quotes, or it would vanish from the joined text. That is why a list
// holding one empty string gives a pair of quotes while an empty list gives nothing.
TEST(RelaunchParameterText, QuotesEmptyAndSpacedArgumentsOnly)
{
    using Args = std::vector<std::string>;
    struct Case {
        Args args;
        std::string want;
    };
    const Case cases[] = {
        {{"--skryte", "a b", ""}, R"(--skryte "a b" "")"},
        {{}, ""},
        {{""}, R"("")"},
        {{"a\tb", "c\"d"}, "a\tb c\"d"},
        {{"--cekej-na", "42"}, "--cekej-na 42"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(relaunch_parameter_text(c.args), c.want);
}

// Records what start-up asked for, in order.
class FakeStart : public StartEnvironment {
public:
    // The two elevation questions leave no entry here, so the expected lists name only the steps
    // that act.
    std::vector<std::string> calls;
    bool switched_off = false;
    bool elevated = false;
    // The default is a refusal, which lets the start carry on without the rights. The second text
    // is the plain reason that ends up in the report.
    CaptureRightsStep rights_step{std::string("kod:cteni_spravce"), "the prompt was refused"};
    bool first_copy = true;
    bool context_throws = false;
    Result<int> run_result = 0;
    std::size_t context_stack = 0;
    std::vector<std::string> reports;
    std::vector<std::string> relaunch_args;

    // The limit is recorded in milliseconds, so a wait of ten seconds for process 4321 reads "wait
    // 4321 10000".
    void wait_for_process(std::uint32_t pid, std::chrono::milliseconds limit) override
    {
        calls.push_back("wait " + std::to_string(pid) + " " + std::to_string(limit.count()));
    }
    bool elevation_switched_off() override { return switched_off; }
    bool is_elevated() override { return elevated; }
    CaptureRightsStep obtain_capture_rights(const std::vector<std::string>& args) override
    {
        calls.push_back("relaunch");
        relaunch_args = args;
        return rights_step;
    }
    Result<std::unique_ptr<platforma::InstanceListener>> claim_single_instance(const std::vector<std::string>&) override
    {
        calls.push_back("instance");
        // A null listener in a successful result means that another copy already runs. An error
        // means something else, that the guard could not be set up, and NoGuard below covers that.
        if (!first_copy)
            return std::unique_ptr<platforma::InstanceListener>();
        // The start only has to see a non-null listener; -1 and the empty path mean there is no
        // real socket behind it.
        return std::make_unique<platforma::InstanceListener>(-1, "");
    }
    AppContext build_context() override
    {
        calls.push_back("context");
        // Measured inside the call, so it describes the thread the context is really built on.
        context_stack = platforma::current_thread_stack_size();
        if (context_throws)
            throw std::runtime_error("constant does not parse");
        return AppContext{};
    }
    Result<int> run_application(const AppContext&, std::unique_ptr<platforma::InstanceListener> listener) override
    {
        // The text records whether the listener claimed earlier was handed on to the running
        // application.
        calls.push_back(listener ? "run with guard" : "run");
        return run_result;
    }
    void report(std::string_view text) override { reports.emplace_back(text); }
};

// The rights are refused by default here, so all five steps run, and the loop's 7 comes back
// unchanged as the exit code.
TEST(StartApplication, RunsTheStepsInOrderAndAnswersTheLoopsCode)
{
    FakeStart env;
    env.run_result = 7;
    EXPECT_EQ(start_application({"zv-app", "--cekej-na", "+4321", "--skryte"}, env), 7);
    EXPECT_EQ(env.calls, (std::vector<std::string>{"wait 4321 10000", "relaunch", "instance", "context",
                                                   "run with guard"}));
    // The relaunch gets the arguments without the program path.
    EXPECT_EQ(env.relaunch_args, (std::vector<std::string>{"--cekej-na", "+4321", "--skryte"}));
}

TEST(StartApplication, ElevationStep)
{
    struct Case {
        const char* what;
        bool switched_off;
        bool elevated;
        CaptureRightsStep step;
        bool relaunch_asked;
        bool carried_on;
        std::vector<std::string> reports;
    };
    // The last member decides whether this copy ends. Both of the first two outcomes carry no
    // error, but only the relaunch leaves the work to another process.
    const CaptureRightsStep relaunched{std::nullopt, {}, true};
    const CaptureRightsStep given_to_helper{std::nullopt, {}, false};
    const CaptureRightsStep refused{std::string("kod:cteni_spravce|pkexec is not installed"), "pkexec is not installed"};
    // The columns after the step say whether the rights were asked for, whether this copy went on
    // to run, and what was reported. The last two rows offer a successful relaunch that must not
    // be used, because the step is skipped.
    const Case cases[] = {
        {"not elevated, relaunch works: this copy ends", false, false, relaunched, true, false, {}},
        {"not elevated, the helper got the rights: carries on", false, false, given_to_helper, true, true, {}},
        {"not elevated, refused: carries on and says why once", false, false, refused, true, true,
         {"no capture rights: pkexec is not installed"}},
        {"already elevated", false, true, relaunched, false, true, {}},
        {"ZV_BEZ_SPRAVCE present (even empty)", true, false, relaunched, false, true, {}},
    };
    for (const auto& c : cases) {
        FakeStart env;
        env.switched_off = c.switched_off;
        env.elevated = c.elevated;
        env.rights_step = c.step;
        // The code is 0 in every row: a copy that hands over ends with success, and one that
        // carries on returns the fake loop's default 0.
        EXPECT_EQ(start_application({"zv-app"}, env), 0) << c.what;
        bool asked = std::find(env.calls.begin(), env.calls.end(), "relaunch") != env.calls.end();
        EXPECT_EQ(asked, c.relaunch_asked) << c.what;
        // When this copy ends after the relaunch, "relaunch" is the last entry, so looking at the
        // last call is enough.
        EXPECT_EQ(env.calls.back() == "run with guard", c.carried_on) << c.what;
        EXPECT_EQ(env.reports, c.reports) << c.what;
    }
}

// Being elevated keeps the rights step out of the list. The lone "instance" entry then proves that
// neither the context nor the application was started.
TEST(StartApplication, ALaterCopyEndsWithZeroBeforeTheContext)
{
    FakeStart env;
    env.elevated = true;
    env.first_copy = false;
    EXPECT_EQ(start_application({"zv-app", "--skryte"}, env), 0);
    EXPECT_EQ(env.calls, (std::vector<std::string>{"instance"}));
}

TEST(StartApplication, ContextIsBuiltOnAnEightMebibyteStack)
{
    FakeStart env;
    env.elevated = true;
    ASSERT_EQ(start_application({"zv-app"}, env), 0);
    // At least 8388608 bytes; a larger stack is fine.
    EXPECT_GE(env.context_stack, std::size_t{8 * 1024 * 1024});
}

// The exception must not leave start_application. It becomes code 101 and one report, and the
// application is never run.
TEST(StartApplication, ContextFailureEndsWith101WithoutRunning)
{
    FakeStart env;
    env.elevated = true;
    env.context_throws = true;
    EXPECT_EQ(start_application({"zv-app"}, env), 101);
    EXPECT_EQ(env.calls.back(), "context");
    ASSERT_EQ(env.reports.size(), 1u);
}

TEST(StartApplication, BuildFailureReportsTheRunFailureText)
{
    FakeStart env;
    env.elevated = true;
    env.run_result = Error::from_literal(ErrorKind::Unsupported, "no display");
    int code = start_application({"zv-app"}, env);
    EXPECT_NE(code, 0);
    // 101 belongs to a failed context, so a failed run has to end with some other non-zero code.
    EXPECT_NE(code, 101);
    ASSERT_EQ(env.reports.size(), 1u);
    EXPECT_EQ(env.reports[0], "chyba při běhu aplikace: no display");
}

// A guard that can't be set up isn't fatal: the error is reported once and the application runs
// with a null listener, recorded as plain "run".
TEST(StartApplication, WithoutTheGuardTheProgramStillRuns)
{
    class NoGuard : public FakeStart {
        Result<std::unique_ptr<platforma::InstanceListener>> claim_single_instance(const std::vector<std::string>&) override
        {
            calls.push_back("instance");
            return Error::from_literal(ErrorKind::Io, "no socket");
        }
    } env;
    env.elevated = true;
    EXPECT_EQ(start_application({"zv-app"}, env), 0);
    EXPECT_EQ(env.calls.back(), "run");
    EXPECT_EQ(env.reports.size(), 1u);
}

} // namespace
} // namespace zv
