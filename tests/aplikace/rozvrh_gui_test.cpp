// The timer tools in the real shell. The event schedule: the program's own
// HTTP client fetches it under the service's host name from the test's
// loopback service, the timers page and the timer overlay show it, an event
// about to start is announced on the desktop's notification service, and
// when the service fails the stale copy is shown as offline. The checklist:
// a tick lands in checklist.json and reaches the checklist overlay.

#include "podpora/fake_notification_service.hpp"
#include "podpora/fake_page_service.hpp"
#include "podpora/program_v_procesu.hpp"
#include "podpora/prostredi_oken.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace zv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using test::store_folder;
using test::page_click;
using test::page_until;
using test::ProgramInProcess;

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
        test::fresh_store(R"({"nastaveni":{"jazyk":"en","region":"global-eu","uvodHotovo":true,"mojeHry":["aion2"]}})");
    }

    void start()
    {
        m_program = std::make_unique<ProgramInProcess>([&](AppContext& c) { m_service.serve(c); });
        ASSERT_TRUE(*m_program) << m_program->error();
        ASSERT_TRUE(test::open_tool(shell(), "aion2", "timery"));
    }

    void TearDown() override { m_program.reset(); }

    Shell& shell() { return m_program->shell(); }

    std::string page_text(const std::string& label, const std::string& selector)
    {
        auto r = test::in_page(shell(), label,
                               "const e = document.querySelector(" + json(selector).dump() + "); return e ? e.innerText : '';");
        return r ? json::parse(r.value(), nullptr, false).get<std::string>() : std::string();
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
    ASSERT_TRUE(test::switch_overlay_on(*m_program, "timer")) << "the timer overlay did not open";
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

TEST_F(ScheduleInTheShell, AnEventAboutToStartIsAnnouncedOnTheDesktop)
{
    test::FakeNotificationService desktop;
    ASSERT_TRUE(desktop.start(test::window_test_environment().bus_address()));
    // A daily event whose five-minute notice falls on the first whole minute at least 20 s from now (UTC).
    using namespace std::chrono;
    auto notice = ceil<minutes>(system_clock::now() + 20s);
    std::time_t start_at = system_clock::to_time_t(notice + 5min);
    std::tm utc{};
    gmtime_r(&start_at, &utc);
    char hhmm[8];
    std::strftime(hhmm, sizeof hhmm, "%H:%M", &utc);
    json schedule = {{"pravidla", {{"brzy", {{"type", "daily"}, {"times", {hhmm}}, {"timeZone", "UTC"}}}}},
                     {"nazvy", {{"brzy", "Soon Event"}}}};
    m_service.control("/__nastav", json{{"cesta", "/api/app/rozvrh"}, {"status", 200}, {"telo", schedule}});
    start();
    auto count = [&] {
        return std::count_if(desktop.received.begin(), desktop.received.end(),
                             [](const auto& n) { return n.summary == "Soon Event"; });
    };
    // The pages look every 30 s.
    ASSERT_TRUE(test::pump_until([&] { return count() > 0; }, 150s))
        << "no notification; " << desktop.received.size() << " others";
    for (const auto& n : desktop.received)
        if (n.summary == "Soon Event") {
            EXPECT_EQ(n.app, "ZV App");
            EXPECT_NE(n.body.find("Soon Event starts in"), std::string::npos) << n.body;
        }
    // Once per occurrence, also on the pages' next look.
    test::pump_until([] { return false; }, 35s);
    EXPECT_EQ(count(), 1);
}

TEST_F(ScheduleInTheShell, ATickedTaskIsSavedAndLeavesTheChecklistOverlay)
{
    start();
    ASSERT_TRUE(test::open_tool(shell(), "aion2", "checklist"));
    ASSERT_TRUE(page_until(shell(), "main", "document.querySelector('[data-pohled=\"checklist\"] li[data-ukol]')"));
    auto first = test::in_page(shell(), "main",
                               "const li = document.querySelector('li[data-ukol]');"
                               "return { id: li.dataset.ukol, nazev: li.querySelector('label span').innerText };");
    ASSERT_TRUE(first) << first.error().display();
    json task = json::parse(first.value());
    const std::string id = task["id"], name = task["nazev"];
    const std::string panel = "[data-panel=\"checklist\"]";
    auto in_overlay = [&] { return page_text("overlay-checklist", panel).find(name) != std::string::npos; };

    ASSERT_TRUE(test::switch_overlay_on(*m_program, "checklist"));
    ASSERT_TRUE(test::pump_until(in_overlay)) << page_text("overlay-checklist", panel);

    ASSERT_TRUE(page_click(shell(), "main", "li[data-ukol=\"" + id + "\"] input[type=checkbox]"));
    auto ticked = [&] {
        json saved = test::read_store_file("checklist.json");
        return saved.contains("stav") && saved["stav"].contains(id);
    };
    EXPECT_TRUE(test::pump_until(ticked)) << "checklist.json holds no tick for " << id;
    EXPECT_TRUE(test::pump_until([&] { return !in_overlay(); })) << page_text("overlay-checklist", panel);

    // Unticked, it is open again in the overlay.
    ASSERT_TRUE(page_click(shell(), "main", "li[data-ukol=\"" + id + "\"] input[type=checkbox]"));
    EXPECT_TRUE(test::pump_until(in_overlay)) << page_text("overlay-checklist", panel);
}

} // namespace
} // namespace zv
