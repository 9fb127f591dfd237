// The pages' restart: the new copy is the shell's program file, it waits for
// this one to end and gets this copy's arguments; this copy ends only once the
// new one has started.
#include "aplikace/start.hpp" // k_wait_option
#include "platforma/proces.hpp"
#include "podpora/fake_facility_host.hpp"
#include "shell/facility/registry.hpp"

#include <gtest/gtest.h>

namespace zv::facility {
namespace {

class RestartHost : public test::FakeFacilityHost {
public:
    Result<std::filesystem::path> program_file() const override { return std::filesystem::path("/opt/zv/zv-app"); }
    Result<void> start_program(const std::filesystem::path& program, const std::vector<std::string>& args) override
    {
        started.push_back({program, args});
        if (refuse)
            return Error::from_literal(ErrorKind::Io, "no such file");
        return {};
    }

    std::vector<std::pair<std::filesystem::path, std::vector<std::string>>> started;
    bool refuse = false;
};

TEST(ProcessFacility, RestartStartsTheProgramFileWithTheArgumentsAndAWaitForThisCopy)
{
    std::string me = std::to_string(platforma::current_process_id());
    struct Case {
        std::vector<std::string> argv;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {{"zv-app"}, {std::string(k_wait_option), me}},
        {{"zv-app", "--minimized"}, {std::string(k_wait_option), me, "--minimized"}},
        // A copy that itself waited for an older one: that wait is over and is not passed on.
        {{"zv-app", std::string(k_wait_option), "123", "--minimized"}, {std::string(k_wait_option), me, "--minimized"}},
    };
    for (const auto& c : cases) {
        RestartHost host;
        host.handle.argv = c.argv;
        auto process = make_process_facility(host);
        auto answer = test::call_facility(*process, "main", "restart");
        EXPECT_TRUE(answer.ok) << answer.text;
        ASSERT_EQ(host.started.size(), 1u);
        EXPECT_EQ(host.started[0].first, "/opt/zv/zv-app");
        EXPECT_EQ(host.started[0].second, c.expected) << c.argv.size();
        EXPECT_EQ(host.handle.exit_code, 0);
    }
}

TEST(ProcessFacility, ARestartThatCannotStartTheNewCopyKeepsThisOneRunning)
{
    RestartHost host;
    host.refuse = true;
    auto process = make_process_facility(host);
    auto answer = test::call_facility(*process, "main", "restart");
    EXPECT_FALSE(answer.ok);
    EXPECT_NE(answer.text.find("no such file"), std::string::npos) << answer.text;
    EXPECT_FALSE(host.handle.exit_code);
}

} // namespace
} // namespace zv::facility
