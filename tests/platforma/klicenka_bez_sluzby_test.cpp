// The system credential store when the session bus is not there at all.

#include "platforma/klicenka.hpp"
#include "ucet/ucet_prikazy.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(CredentialStoreWithoutBus, EveryCommandAnswersTheNoAccessText)
{
    // Set before the first use in this process, which is when the bus is looked up.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zv-test-bus", 1);
    ::unsetenv("DISPLAY");

    const std::string prefix = "kod:interni|Couldn't access platform secure storage: ";
    for (const auto& answer : {ucet_uloz_token("t"), ucet_nacti_token(), ucet_smaz_token()}) {
        EXPECT_FALSE(answer.ok);
        EXPECT_TRUE(answer.text.starts_with(prefix)) << answer.text;
        EXPECT_GT(answer.text.size(), prefix.size()) << answer.text;
    }
}

} // namespace
} // namespace zv
