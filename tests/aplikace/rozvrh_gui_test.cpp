// The event schedule from the service in the real shell: the program's own
// HTTP client fetches it under the service's host name from the test's
// loopback service, and the timers page and the timer overlay show it; when
// the service fails, the stale copy is shown as offline.

#include "podpora/fake_page_service.hpp"
#include "podpora/program_v_procesu.hpp"
#include "podpora/prostredi_oken.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libgtk-3\nleak:libgdk-3\nleak:libglib-2.0\nleak:libgobject-2.0\nleak:libgio-2.0\n"
           "leak:libfontconfig\nleak:libwebkit2gtk-4.1\nleak:libjavascriptcoregtk-4.1\nleak:libsoup-3.0\n"
           "leak:libpango\nleak:libcairo\nleak:libharfbuzz\nleak:libepoxy\nleak:libatk\nleak:libdbus\n"
           "leak:libgdk_pixbuf\nleak:libX11\nleak:libayatana\nleak:libdbusmenu\n";
}

namespace zv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::page_click;
using test::page_until;
using test::ProgramInProcess;

fs::path store_folder()
{
    return test::window_test_environment().home() / ".config" / "cz.brindlemoor.app";
}

class ScheduleInTheShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d)
            GTEST_SKIP() << "no display";
        ASSERT_NE(m_service.port(), 0);
        m_service.control("/__reset");
        // A user past the introduction, in English, in the European region; no cache yet.
        fs::remove_all(store_folder());
        fs::create_directories(store_folder());
        std::ofstream(store_folder() / "nastaveni.json")
            << R"({"nastaveni":{"jazyk":"en","region":"global-eu","uvodHotovo":true,"mojeHry":["aion2"]}})";
    }

    void start()
    {
        m_program = std::make_unique<ProgramInProcess>([&](AppContext& c) { m_service.serve(c); });
        ASSERT_TRUE(*m_program) << m_program->error();
        ASSERT_TRUE(page_click(shell(), "main", "[data-menu=\"domu\"]"));
        ASSERT_TRUE(page_click(shell(), "main", "[data-hra-karta=\"aion2\"]"));
        ASSERT_TRUE(page_click(shell(), "main", "[data-rychly=\"timery\"]"));
        ASSERT_TRUE(page_until(shell(), "main", "document.querySelector('[data-pohled=\"timery\"]')"));
    }

    void TearDown() override { m_program.reset(); }

    Shell& shell() { return m_program->shell(); }

    // The timers page's own overlay switch, clicked until the window is there: the pages ignore it while
    // they are still starting, and a click they ignored still ticked the box.
    bool switch_timer_overlay_on()
    {
        for (int i = 0; i < 10; ++i) {
            (void)test::in_page(shell(), "main",
                                "const s = document.querySelector('[data-overlay-prepinac=\"timer\"] input');"
                                "if (s) { s.checked = false; s.click(); } return !!s;");
            if (test::pump_until([&] { return m_program->handle().has_window("overlay-timer"); },
                                 std::chrono::seconds(2)))
                return true;
        }
        return false;
    }

    AppContext m_base = build_app_context(embedded_web_assets());
    test::TempFolder m_folder;
    test::FakePageService m_service{m_folder / "service", m_base};
    std::unique_ptr<ProgramInProcess> m_program;
};

TEST_F(ScheduleInTheShell, TheServicesScheduleReachesTheTimersPageAndTheTimerOverlay)
{
    start();
    // The hourly rift is always within the next hour, so it is listed whatever the time.
    EXPECT_TRUE(page_until(shell(), "main",
                           "document.querySelector('[data-pohled=\"timery\"]').innerText.includes('Spacetime Rift')"));
    EXPECT_TRUE(page_until(shell(), "main", "!document.querySelector('[data-offline]')"));
    ASSERT_TRUE(switch_timer_overlay_on()) << "the timer overlay did not open";
    EXPECT_TRUE(page_until(shell(), "overlay-timer",
                           "document.querySelector('[data-panel=\"timer\"]')?.innerText.includes('Spacetime Rift')"));
    // The answer was kept for the next start.
    std::ifstream cache(store_folder() / "cache.json");
    std::string text((std::istreambuf_iterator<char>(cache)), {});
    EXPECT_NE(text.find("Spacetime Rift"), std::string::npos) << text;
}

TEST_F(ScheduleInTheShell, WhenTheServiceFailsTheStaleScheduleIsShownAsOffline)
{
    // A schedule fetched a day ago, under other names, is past its six hours.
    std::ifstream fixture(std::string(ZV_TEST_SOURCE_DIR) + "/../web/tests/fixtures/rozvrh/global-eu.json");
    json old = json::parse(fixture);
    old["nazvy"]["rift"] = "Yesterday's Rift";
    auto day_ago = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch() - std::chrono::hours(24))
                       .count();
    std::ofstream(store_folder() / "cache.json") << json{{"rozvrh-global-eu", {{"kdy", day_ago}, {"data", old}}}}.dump();
    m_service.control("/__nastav", json{{"cesta", "/api/app/rozvrh"}, {"status", 503}, {"telo", json::object()}});
    start();
    EXPECT_TRUE(page_until(shell(), "main", "document.querySelector('[data-offline]')"));
    EXPECT_TRUE(page_until(shell(), "main",
                           "document.querySelector('[data-pohled=\"timery\"]').innerText.includes(\"Yesterday's Rift\")"));
}

} // namespace
} // namespace zv
