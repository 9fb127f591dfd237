// The replayed world in the real shell: the world record the program's own
// replay of the meter fixtures' capture sent (web/tests/fixtures/boj/svet.json)
// reaches the timers page's world widget and the timer overlay's world strip,
// by event as the meter sends it and from the saved world after a start.

#include "podpora/fake_page_service.hpp"
#include "podpora/program_v_procesu.hpp"
#include "podpora/prostredi_oken.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>

namespace zv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using test::store_folder;
using test::in_page;
using test::page_click;
using test::page_until;
using test::ProgramInProcess;

fs::path saved_world_file()
{
    return test::window_test_environment().home() / ".local" / "share" / "cz.brindlemoor.app" / "svet.json";
}

std::int64_t now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

json replayed_world()
{
    std::ifstream in(std::string(ZV_TEST_SOURCE_DIR) + "/../web/tests/fixtures/boj/svet.json");
    return json::parse(in);
}

// The fixture's times are the capture's evening in 2025, where the artifact
// event is long over and the announcement long past the overlay's minute.
// The record is moved whole so that its last change was five seconds ago: the
// event still runs for as long as it did then, and the announcement is inside
// the overlay's minute (and not ahead of the overlay's clock, which moves once
// a second). The server offset is a difference of clocks and stays.
json moved_to_now(json svet)
{
    const std::int64_t by = now_ms() - 5'000 - svet.at("zmeneno_ms").get<std::int64_t>();
    auto move = [by](json& record, std::initializer_list<const char*> keys) {
        for (const char* k : keys) {
            if (!record.contains(k))
                continue;
            json& v = record[k];
            if (v.is_number())
                v = v.get<std::int64_t>() + by;
            else if (v.is_array())
                for (json& t : v)
                    t = t.get<std::int64_t>() + by;
        }
    };
    for (auto& e : svet["eventy"])
        move(e, {"od_ms", "do_ms", "prijato_ms"});
    for (auto& n : svet["oznameni"])
        move(n, {"cas_ms"});
    for (auto& r : svet["odmeny"])
        move(r, {"cas_ms"});
    for (auto& b : svet["bossove"])
        move(b, {"zabit_ms", "objevil_ms"});
    for (auto& l : svet["legie"])
        move(l, {"poprve_ms", "naposledy_ms"});
    move(svet, {"jadra_ms", "zmeneno_ms"});
    return svet;
}

// The core chips of a window's world view as "<number>:<owner>".
constexpr const char* k_chips =
    "[...document.querySelectorAll(%s)].map((e) => e.textContent.trim() + ':' + "
    "(e.classList.contains('light') ? 'light' : e.classList.contains('dark') ? 'dark' : 'nikdo')).join(' ')";

std::string chips_of(const std::string& selector)
{
    std::string out = k_chips;
    return out.replace(out.find("%s"), 2, json(selector).dump());
}

class WorldInTheShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d)
            GTEST_SKIP() << "no display";
        ASSERT_NE(m_service.port(), 0);
        m_service.control("/__reset");
        // A user past the introduction, in English, in the European region; no world saved yet.
        test::fresh_store(R"({"nastaveni":{"jazyk":"en","region":"global-eu","uvodHotovo":true,"mojeHry":["aion2"]}})");
        fs::remove(saved_world_file());
    }

    void start()
    {
        m_program = std::make_unique<ProgramInProcess>([&](AppContext& c) { m_service.serve(c); });
        ASSERT_TRUE(*m_program) << m_program->error();
        ASSERT_TRUE(test::open_tool(shell(), "aion2", "timery"));
        // The schedule is there, so the page has settled.
        ASSERT_TRUE(page_until(shell(), "main",
                               "document.querySelector('[data-pohled=\"timery\"]')?.innerText.includes('Spacetime Rift')"));
    }

    void TearDown() override { m_program.reset(); }

    Shell& shell() { return m_program->shell(); }

    std::string page(std::string_view label, const std::string& body)
    {
        auto r = in_page(shell(), label, body);
        return r ? r.value() : r.error().display();
    }

    // Sends the replayed world as the meter does, again until `shown` holds: a window's
    // store listens only once its view has started.
    bool send_world_until(const std::function<bool()>& shown)
    {
        for (int i = 0; i < 30; ++i) {
            m_program->handle().emitter().emit("boj-svet", moved_to_now(replayed_world()).dump());
            if (test::pump_until(shown, 1s))
                return true;
        }
        return false;
    }

    AppContext m_base = build_app_context(embedded_web_assets());
    test::TempFolder m_folder;
    test::FakePageService m_service{m_folder / "service", m_base};
    std::unique_ptr<ProgramInProcess> m_program;
};

TEST_F(WorldInTheShell, TheReplayedWorldShowsUnderTheTimersAndInTheTimerOverlay)
{
    start();
    ASSERT_TRUE(test::switch_overlay_on(*m_program, "timer")) << "the timer overlay did not open";
    ASSERT_TRUE(page_until(shell(), "overlay-timer",
                           "document.querySelector('[data-panel=\"timer\"]')?.innerText.includes('Spacetime Rift')"));
    // No capture ran and no world was saved: neither window shows any.
    EXPECT_EQ(page("main", "return document.querySelectorAll('[data-svet]').length;"), "0");
    EXPECT_EQ(page("overlay-timer", "return document.querySelectorAll('[data-svet-pruh]').length;"), "0");

    ASSERT_TRUE(send_world_until([&] {
        return page("main", "return !!document.querySelector('[data-pohled=\"timery\"] [data-svet]');") == "true" &&
               page("overlay-timer", "return !!document.querySelector('[data-svet-pruh]');") == "true";
    })) << page("main", "return document.querySelector('[data-pohled=\"timery\"]').innerText;");

    // The widget: the artifact event in its fight (fifty minutes from the record's arrival,
    // of which a little more than half a minute has passed by its last change), the three
    // cores of the artifact's side with their owners, the server's announcement of the kill
    // as text, and the boss the announcement named.
    const std::string widget = page("main", "return document.querySelector('[data-svet]').innerText;");
    EXPECT_EQ(page("main", "return /Artifact[\\s\\S]*ends in (49|50) min/.test(document.querySelector('[data-svet]').innerText);"),
              "true")
        << widget;
    EXPECT_EQ(page("main", "return " + chips_of("[data-svet] .jadro") + ";"), "\"1:light 2:dark 3:light\"");
    EXPECT_EQ(page("main", "return document.querySelector('[data-svet] .jadro').title;"), "\"Core 1: Elyos\"");
    EXPECT_NE(widget.find("Server message"), std::string::npos) << widget;
    EXPECT_NE(widget.find("Announcements"), std::string::npos) << widget;
    EXPECT_NE(widget.find("Hrdina killed Neikel of the East"), std::string::npos) << widget;
    EXPECT_EQ(page("main", "const li = [...document.querySelectorAll('[data-svet] li')]"
                           ".find((e) => e.innerText.includes('Hrdina killed'));"
                           "return li.querySelector('.tecka').classList.contains('light') && !li.querySelector('b');"),
              "true");
    EXPECT_NE(widget.find("Neikel of the East · last killed"), std::string::npos) << widget;

    // The overlay strip: the same phase drawn as running, the chips, and the announcement
    // of the last minute below.
    const std::string strip = page("overlay-timer", "return document.querySelector('[data-panel=\"timer\"]').innerText;");
    EXPECT_EQ(page("overlay-timer",
                   "const p = document.querySelector('[data-svet-pruh]');"
                   "return p.classList.contains('bezi') && /Artifact[\\s\\S]*ends in (49|50) min/.test(p.innerText);"),
              "true")
        << strip;
    EXPECT_EQ(page("overlay-timer", "return " + chips_of("[data-svet-pruh] .jadro") + ";"), "\"1:light 2:dark 3:light\"");
    EXPECT_TRUE(page_until(shell(), "overlay-timer",
                           "document.querySelector('[data-panel=\"timer\"] .oznameni')?.innerText.includes('Hrdina killed Neikel of the East')"))
        << strip;
    EXPECT_NE(strip.find("Spacetime Rift"), std::string::npos) << strip;
}

TEST_F(WorldInTheShell, TheSavedWorldIsShownAfterAStartWithoutACapture)
{
    // The program saves the world in the same form it sends it.
    fs::create_directories(saved_world_file().parent_path());
    std::ofstream(saved_world_file()) << moved_to_now(replayed_world()).dump();
    start();
    EXPECT_TRUE(page_until(shell(), "main",
                           "document.querySelector('[data-svet]')?.innerText.includes('Hrdina killed Neikel of the East')"));
    EXPECT_EQ(page("main", "return " + chips_of("[data-svet] .jadro") + ";"), "\"1:light 2:dark 3:light\"");
}

} // namespace
} // namespace zv
