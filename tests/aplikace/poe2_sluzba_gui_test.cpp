// The Path of Exile 2 tools in the real shell, fed by the service's data API
// under its own host name: a chosen build's step in the step overlay as the
// followed log levels up, the item check judging a copied item with the
// build's recommendations and the service's property patterns (matched in the
// page's worker, which ends a runaway pattern; without a worker the item is
// judged without them), a stack's worth from the service's rates, the answers kept
// with their ETags and shown from the cache when the service fails, and the
// league and the party board's listings shown as text, the rates screen and its
// overlay with the currencies chosen there, play sessions built from the followed
// log and kept on disk, and the campaign's ticks kept per character with a
// desktop warning for a point left behind in an area the log shows left.

#include "podpora/fake_notification_service.hpp"
#include "podpora/fake_page_service.hpp"
#include "podpora/program_v_procesu.hpp"
#include "podpora/prostredi_oken.hpp"
#include "podpora/vystup_prikazu.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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
using test::pump_until;

// A line of the game's log at the current local time, as the game writes it.
std::string log_line(const std::string& message)
{
    static unsigned tick = 1000;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y/%m/%d %H:%M:%S", &local);
    return std::string(when) + " " + std::to_string(tick++) + " 3ef2336d [INFO Client 1404] " + message + "\r\n";
}

// The game logs a level-up and, for the own character only, its missing voice line.
std::string level_up(const std::string& name, int level)
{
    // Two statements: the voice line's tick must come after the level's.
    std::string lines = log_line(": " + name + " (Monk) is now level " + std::to_string(level));
    lines += log_line("No NPC found for CharacterAudioEvents response: MonkPlayer_LevelUpResponse_" + std::to_string(level));
    return lines;
}

// The game logs the area it generates on entering it, with the area's level.
std::string area(const std::string& code, int level)
{
    return log_line("Generating level " + std::to_string(level) + " area \"" + code + "\" with seed 2890123");
}

void append(const fs::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << text;
}

// xclip, owning the desktop clipboard while it runs in the foreground; ended by its id.
class ClipboardOwner {
public:
    ClipboardOwner(const fs::path& file)
    {
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execlp("xclip", "xclip", "-quiet", "-selection", "clipboard", "-i", file.c_str(), nullptr);
            ::_exit(127);
        }
    }
    ~ClipboardOwner()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;

private:
    pid_t m_pid = -1;
};

class Poe2ServiceInTheShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d)
            GTEST_SKIP() << "no display";
        ASSERT_NE(m_service.port(), 0);
        m_service.control("/__reset");
        // A user past the introduction, in English; no cache yet.
        test::fresh_store(R"({"nastaveni":{"jazyk":"en","region":"global-eu","uvodHotovo":true,"mojeHry":["poe2"]}})");
        m_log = m_folder / "game" / "logs" / "Client.txt";
        fs::create_directories(m_log.parent_path());
        std::ofstream(m_log, std::ios::binary) << log_line("[SCENE] Set Source [Clearfell]");
    }

    // The Path of Exile 2 settings saved by an earlier run: following the test's log, and `more`.
    void saved_poe2_settings(const json& more = json::object())
    {
        json settings = {{"sledovat", true}, {"cesta", m_log.string()}};
        settings.update(more);
        std::ofstream(store_folder() / "poe2-postavy.json") << json{{"nastaveni", settings}}.dump();
    }

    void start(const std::function<void(AppContext&)>& adjust = {})
    {
        m_program = std::make_unique<ProgramInProcess>([&](AppContext& c) {
            m_service.serve(c);
            if (adjust)
                adjust(c);
        });
        ASSERT_TRUE(*m_program) << m_program->error();
        ASSERT_TRUE(page_click(shell(), "main", "[data-menu=\"domu\"]"));
        ASSERT_TRUE(page_click(shell(), "main", "[data-hra-karta=\"poe2\"]"));
        ASSERT_TRUE(page_until(shell(), "main", "document.querySelector('[data-poe2-panel]')"));
    }

    void TearDown() override { m_program.reset(); }

    Shell& shell() { return m_program->shell(); }

    void tool(const std::string& id)
    {
        // The game page leads to the tools; their tabs lead from one to another.
        auto tabs = in_page(shell(), "main", "return !!document.querySelector('[data-zalozka]');");
        if (!tabs || tabs.value() != "true") {
            ASSERT_TRUE(page_click(shell(), "main", "[data-rychly]"));
        }
        ASSERT_TRUE(page_click(shell(), "main", "[data-zalozka=\"" + id + "\"]"));
        ASSERT_TRUE(page_until(shell(), "main", "document.querySelector('[data-pohled=\"" + id + "\"]')"));
    }

    std::string text_of(const std::string& label, const std::string& selector)
    {
        auto r = in_page(shell(), label,
                         "const e = document.querySelector(" + json(selector).dump() + "); return e ? e.textContent : '';");
        return r ? json::parse(r.value()).get<std::string>() : "";
    }

    bool text_until(const std::string& label, const std::string& selector, const std::string& part)
    {
        return page_until(shell(), label,
                          "(document.querySelector(" + json(selector).dump() + ")?.textContent ?? '').includes("
                              + json(part).dump() + ")");
    }

    json cache() { return test::read_store_file("poe2-cache.json"); }
    json saved(const std::string& file, const std::string& key) { return test::read_store_file(file)[key]; }

    AppContext m_base = build_app_context(embedded_web_assets());
    test::TempFolder m_folder;
    test::FakePageService m_service{m_folder / "service", m_base};
    fs::path m_log;
    std::unique_ptr<ProgramInProcess> m_program;
};

TEST_F(Poe2ServiceInTheShell, AChosenBuildsGemsReachTheStepOverlayAsTheFollowedLogLevelsUp)
{
    saved_poe2_settings();
    start();
    tool("poe2-postava");
    append(m_log, level_up("Kaelis", 8));
    ASSERT_TRUE(page_until(shell(), "main", "document.querySelector('[data-jmeno]')?.textContent === 'Kaelis'"))
        << text_of("main", "[data-pohled=\"poe2-postava\"]");
    // The build is one of the service's list for the character's class.
    ASSERT_TRUE(page_click(shell(), "main", "[data-varianta=\"monk-invoker-lightning\"]"))
        << text_of("main", "[data-pohled=\"poe2-postava\"]");
    ASSERT_TRUE(page_until(shell(), "main", "document.querySelector('[data-krok]')"))
        << text_of("main", "[data-pohled=\"poe2-postava\"]");
    ASSERT_TRUE(test::switch_overlay_on(*m_program, "poe2-krok"));
    const std::string panel = "[data-panel=\"poe2-krok\"]";
    EXPECT_TRUE(text_until("overlay-poe2-krok", panel, "New gems: Martial Tempo")) << text_of("overlay-poe2-krok", panel);
    EXPECT_TRUE(text_until("overlay-poe2-krok", panel, "Coming soon: Wind Blast (9)")) << text_of("overlay-poe2-krok", panel);

    // The next level-up in the log moves the open overlay to the gems of level 12.
    append(m_log, level_up("Kaelis", 12));
    EXPECT_TRUE(text_until("overlay-poe2-krok", panel, "New gems: Primal Armament")) << text_of("overlay-poe2-krok", panel);
    EXPECT_TRUE(text_until("overlay-poe2-krok", panel, "Coming soon: Herald of Thunder (13)"))
        << text_of("overlay-poe2-krok", panel);
    EXPECT_EQ(text_of("overlay-poe2-krok", panel).find("Martial Tempo"), std::string::npos)
        << text_of("overlay-poe2-krok", panel);

    // Both answers were kept with the service's ETags.
    json kept = cache();
    EXPECT_EQ(kept["buildy"].value("etag", ""), "\"buildy-1\"") << kept.dump();
    EXPECT_EQ(kept["buildy/monk-invoker-lightning"].value("etag", ""), "\"buildy-monk-invoker-lightning-1\"")
        << kept.dump();
    EXPECT_EQ(kept["buildy/monk-invoker-lightning"]["data"].value("slug", ""), "monk-invoker-lightning");
}

// The build list kept by an earlier run under the service's current ETag, with one variant the
// service's own answer lacks: seeing it shows that the kept data was used.
json keep_build_list()
{
    std::ifstream fixture(std::string(ZV_TEST_SOURCE_DIR) + "/../web/tests/fixtures/poe2/buildy.json");
    json list = json::parse(fixture);
    list["buildy"].push_back({{"slug", "ranger-deadeye-kept"}, {"trida", "Ranger"}, {"ascendance", "Deadeye"},
                              {"obtiznost", 2}, {"nazev", {{"en", "Kept Ranger"}}}});
    const json kept = {{"etag", "\"buildy-1\""}, {"data", list}, {"stazeno", "2026-01-02T03:04:05.678Z"}};
    std::ofstream(store_folder() / "poe2-cache.json") << json{{"buildy", kept}}.dump();
    return kept;
}

TEST_F(Poe2ServiceInTheShell, TheGuideRevalidatesItsKeptListAndShowsItWhenTheServiceFails)
{
    const json kept = keep_build_list();
    const json kept_list = kept["data"];
    saved_poe2_settings();
    start();

    // Asked with the ETag, the service answers "not modified": the kept list is shown as current
    // and its time renewed.
    tool("poe2-pruvodce");
    EXPECT_TRUE(page_until(shell(), "main", "document.querySelector('[data-trida=\"Ranger\"]')"))
        << text_of("main", "[data-pohled=\"poe2-pruvodce\"]");
    EXPECT_TRUE(page_until(shell(), "main", "!document.querySelector('[data-z-cache]')"));
    json renewed;
    EXPECT_TRUE(pump_until([&] {
        renewed = cache()["buildy"];
        return renewed.is_object() && renewed.value("stazeno", "") != kept["stazeno"];
    })) << cache().dump();
    EXPECT_EQ(renewed.value("etag", ""), kept["etag"]);
    EXPECT_EQ(renewed["data"], kept_list);

    // With the service failing, the kept list is shown as saved data, and what is kept stays as it was.
    m_service.control("/__nastav", json{{"cesta", "/api/app/v1/buildy"}, {"status", 503}, {"telo", json::object()}});
    tool("poe2-kurzy");
    tool("poe2-pruvodce");
    EXPECT_TRUE(text_until("main", "[data-z-cache]", "Saved data from")) << text_of("main", "[data-pohled=\"poe2-pruvodce\"]");
    EXPECT_TRUE(page_until(shell(), "main", "document.querySelector('[data-trida=\"Ranger\"]')"));
    EXPECT_EQ(cache()["buildy"], renewed);
}

TEST_F(Poe2ServiceInTheShell, AServiceThatStopsAnsweringIsGivenUpAndTheKeptListShown)
{
    keep_build_list();
    m_service.control("/__nastav", json{{"cesta", "/api/app/v1/buildy"}, {"status", 200},
                                        {"telo", json{{"buildy", json::array()}}}, {"zpozdeni", 120'000}});
    start();
    tool("poe2-pruvodce");
    // The request is given up after its time limit (20 s), well before the service would answer.
    EXPECT_TRUE(page_until(shell(), "main", "document.querySelector('[data-z-cache]')", 60s))
        << text_of("main", "[data-pohled=\"poe2-pruvodce\"]");
    EXPECT_TRUE(page_until(shell(), "main", "document.querySelector('[data-trida=\"Ranger\"]')"));
}

TEST_F(Poe2ServiceInTheShell, ACopiedItemIsJudgedWithTheServicesBuildPatternsAndRates)
{
    if (test::run_capture("command -v xclip").empty())
        GTEST_SKIP() << "no xclip";
    // The own character and its build are known from the log and the saved choice.
    append(m_log, level_up("Kaelis", 20));
    saved_poe2_settings({{"kontrolaPredmetu", true}, {"varianty", {{"Kaelis", "monk-invoker-lightning"}}}});
    start();
    tool("poe2-postava");
    ASSERT_TRUE(page_until(shell(), "main", "document.querySelector('[data-krok]')"))
        << text_of("main", "[data-pohled=\"poe2-postava\"]");
    ASSERT_TRUE(test::switch_overlay_on(*m_program, "poe2-krok"));
    tool("poe2-predmet");

    // The boots' values come from the service's patterns, the range cleaned off first; both reach
    // the build's minimums.
    const fs::path copied = m_folder / "predmet.txt";
    std::ofstream(copied, std::ios::binary)
        << "Item Class: Boots\r\nRarity: Rare\r\nStorm Stride\r\nLeather Boots\r\n--------\r\n"
           "+62(50-70) to maximum Life\r\n25% increased Movement Speed\r\n";
    {
        ClipboardOwner owner(copied);
        EXPECT_TRUE(page_until(shell(), "main", "document.querySelector('[data-verdikt]')?.dataset.verdikt === 'sedi'"))
            << text_of("main", "[data-pohled=\"poe2-predmet\"]");
        std::string card = text_of("main", "[data-verdikt]");
        EXPECT_NE(card.find("Movement Speed: 25 / 20"), std::string::npos) << card;
        EXPECT_NE(card.find("Life: 62 / 50"), std::string::npos) << card;
        EXPECT_TRUE(text_until("overlay-poe2-krok", "[data-panel=\"poe2-krok\"]", "Leather Boots: Fits"))
            << text_of("overlay-poe2-krok", "[data-panel]");
    }

    // A stack of currency is worth its size at the service's rates.
    std::ofstream(copied, std::ios::binary)
        << "Item Class: Stackable Currency\nRarity: Currency\nDivine Orb\n--------\nStack Size: 3/20\n--------\n"
           "Randomises the numeric values of the random modifiers on an item\n";
    ClipboardOwner owner(copied);
    EXPECT_TRUE(text_until("main", "[data-hodnota]", "630 ex")) << text_of("main", "[data-pohled=\"poe2-predmet\"]");
    EXPECT_TRUE(text_until("main", "[data-hodnota]", "3 div")) << text_of("main", "[data-hodnota]");
}

TEST_F(Poe2ServiceInTheShell, ARunawayPatternFromTheServiceStallsNeitherThePageNorTheNextItem)
{
    if (test::run_capture("command -v xclip").empty())
        GTEST_SKIP() << "no xclip";
    // Patterns that backtrack without end on a long run of one letter.
    m_service.control("/__nastav", json{{"cesta", "/api/app/v1/vlastnosti"},
                                        {"status", 200},
                                        {"telo", json::array({{{"klic", "ms"}, {"nazev", {{"en", "x"}}}, {"vzor", "^(a+)+$"}},
                                                              {{"klic", "life"}, {"nazev", {{"en", "y"}}}, {"vzor", "^(a|aa)+$"}}})}});
    append(m_log, level_up("Kaelis", 20));
    saved_poe2_settings({{"kontrolaPredmetu", true}, {"varianty", {{"Kaelis", "monk-invoker-lightning"}}}});
    start();
    tool("poe2-predmet");
    ASSERT_TRUE(page_until(shell(), "main", "document.querySelector('[data-pohled=\"poe2-predmet\"]').innerText.includes('Copy an item in the game')"))
        << text_of("main", "[data-pohled=\"poe2-predmet\"]");
    ASSERT_TRUE(in_page(shell(), "main", "window.__tiky = 0; setInterval(() => window.__tiky++, 100); return true;"));

    const fs::path copied = m_folder / "predmet.txt";
    std::ofstream(copied, std::ios::binary) << "Item Class: Boots\nRarity: Rare\nX\nLeather Boots\n--------\n"
                                            << std::string(40, 'a') << "!\n";
    {
        ClipboardOwner owner(copied);
        // The matching is given up; the item is judged without those properties.
        EXPECT_TRUE(page_until(shell(), "main", "document.querySelector('[data-verdikt]')?.dataset.verdikt === 'bez_dat'"))
            << text_of("main", "[data-pohled=\"poe2-predmet\"]");
    }
    auto ticks = [&] {
        auto r = in_page(shell(), "main", "return window.__tiky;");
        return r ? std::atoi(r.value().c_str()) : -1;
    };
    int before = ticks();
    pump_until([] { return false; }, 1s);
    EXPECT_GT(ticks(), before + 5) << "the page's timer stood still";

    // The next item is matched again, by a fresh worker: the patterns find nothing in it.
    std::ofstream(copied, std::ios::binary)
        << "Item Class: Boots\nRarity: Rare\nStorm Stride\nVelvet Slippers\n--------\n25% increased Movement Speed\n";
    ClipboardOwner owner(copied);
    EXPECT_TRUE(text_until("main", "[data-verdikt]", "Velvet Slippers")) << text_of("main", "[data-pohled=\"poe2-predmet\"]");
    EXPECT_TRUE(page_until(shell(), "main", "document.querySelector('[data-verdikt]')?.dataset.verdikt === 'nesedi'"))
        << text_of("main", "[data-verdikt]");
    EXPECT_TRUE(text_until("main", "[data-verdikt]", "x: not found / 20")) << text_of("main", "[data-verdikt]");
}

TEST_F(Poe2ServiceInTheShell, WhereThePolicyRefusesThePatternWorkerTheItemIsJudgedWithoutItsPatterns)
{
    if (test::run_capture("command -v xclip").empty())
        GTEST_SKIP() << "no xclip";
    append(m_log, level_up("Kaelis", 20));
    saved_poe2_settings({{"kontrolaPredmetu", true}, {"varianty", {{"Kaelis", "monk-invoker-lightning"}}}});
    start([](AppContext& c) {
        for (auto& d : c.policy.directives)
            if (d.name == "worker-src")
                d.sources = {"'none'"};
    });
    tool("poe2-predmet");
    const fs::path copied = m_folder / "predmet.txt";
    std::ofstream(copied, std::ios::binary)
        << "Item Class: Boots\nRarity: Rare\nStorm Stride\nLeather Boots\n--------\n25% increased Movement Speed\n";
    ClipboardOwner owner(copied);
    // Not left waiting for a copy that was made.
    EXPECT_TRUE(page_until(shell(), "main", "document.querySelector('[data-verdikt]')?.dataset.verdikt === 'bez_dat'"))
        << text_of("main", "[data-pohled=\"poe2-predmet\"]");
}

TEST_F(Poe2ServiceInTheShell, TheLeagueAndTheBoardsListingsFromTheServiceAreShownAsText)
{
    start();
    EXPECT_TRUE(text_until("main", "[data-poe2-panel]", "Dawn of the Hunt")) << text_of("main", "[data-poe2-panel]");
    EXPECT_TRUE(text_until("main", "[data-poe2-panel]", "0.3.1 Patch Notes")) << text_of("main", "[data-poe2-panel]");
    tool("poe2-vyveska");
    ASSERT_TRUE(page_until(shell(), "main", "document.querySelector('[data-inzerat=\"12\"]')"))
        << text_of("main", "[data-pohled=\"poe2-vyveska\"]");
    // Another player's markup is shown, not made.
    EXPECT_TRUE(text_until("main", "[data-inzerat=\"12\"]", "<img src=x onerror=alert(1)> friendly guild"))
        << text_of("main", "[data-inzerat=\"12\"]");
    EXPECT_TRUE(page_until(shell(), "main", "document.querySelectorAll('[data-inzerat] img').length === 0"));
    EXPECT_TRUE(text_until("main", "[data-inzerat=\"11\"]", "@MnichCZ")) << text_of("main", "[data-inzerat=\"11\"]");
}

TEST_F(Poe2ServiceInTheShell, TheRatesScreenAndItsOverlayShowTheServicesRatesAndTheChosenCurrencyIsSaved)
{
    start();
    tool("poe2-kurzy");
    // Without a choice, the service's first three currencies.
    const std::string screen = "[data-pohled=\"poe2-kurzy\"]";
    ASSERT_TRUE(page_until(shell(), "main", "document.querySelectorAll('[data-mena]').length === 3"))
        << text_of("main", screen);
    struct Shown {
        const char* id;
        const char* price;
        const char* change;
    };
    for (const Shown& c : {Shown{"divine", "1 div", "+3.4 %"}, Shown{"chaos", "0.071 ex", "-1.2 %"},
                           Shown{"exalted", "1 ex", "0 %"}}) {
        const std::string card = text_of("main", std::string("[data-mena=\"") + c.id + "\"]");
        EXPECT_NE(card.find(c.price), std::string::npos) << c.id << ": " << card;
        EXPECT_NE(card.find(c.change), std::string::npos) << c.id << ": " << card;
    }
    ASSERT_TRUE(test::switch_overlay_on(*m_program, "poe2-kurzy"));
    const std::string panel = "[data-panel=\"poe2-kurzy\"]";
    EXPECT_TRUE(text_until("overlay-poe2-kurzy", panel, "Divine Orb1 div+3.4 %")) << text_of("overlay-poe2-kurzy", panel);

    // Choosing one currency narrows the screen and the open overlay to it, and the choice is kept.
    ASSERT_TRUE(in_page(shell(), "main",
                        "const b = [...document.querySelectorAll('" + screen + " label')]"
                        ".find((l) => l.textContent.includes('Orb of Alchemy'))?.querySelector('input');"
                        "b.click(); return !!b;"));
    EXPECT_TRUE(page_until(shell(), "main",
                           "[...document.querySelectorAll('[data-mena]')].map((e) => e.dataset.mena).join() === 'alch'"))
        << text_of("main", screen);
    EXPECT_TRUE(text_until("main", "[data-mena=\"alch\"]", "+12.5 %")) << text_of("main", "[data-mena=\"alch\"]");
    EXPECT_TRUE(page_until(shell(), "overlay-poe2-kurzy",
                           "document.querySelector('" + panel + "')?.textContent.trim() === 'Orb of Alchemy0.42 ex+12.5 %'"))
        << text_of("overlay-poe2-kurzy", panel);
    json kept;
    EXPECT_TRUE(pump_until([&] {
        kept = saved("poe2-postavy.json", "nastaveni");
        return kept.is_object() && kept.value("kurzy", json()) == json::array({"alch"});
    })) << kept.dump();
}

TEST_F(Poe2ServiceInTheShell, AMapRunInTheFollowedLogBecomesASessionKeptOnDisk)
{
    saved_poe2_settings();
    start();
    tool("poe2-statistiky");
    const std::string screen = "[data-pohled=\"poe2-statistiky\"]";
    ASSERT_TRUE(page_until(shell(), "main", "document.querySelector('[data-csv]')")) << text_of("main", screen);

    append(m_log, level_up("Kaelis", 65) + area("MapCrypt", 65) + log_line(": Kaelis has been slain.")
                      + area("HideoutFelled", 65));
    ASSERT_TRUE(text_until("main", "[data-relace]", "☠ 1")) << text_of("main", screen);
    const std::string session = text_of("main", "[data-relace]");
    for (const char* part : {"Kaelis", "1 levels", "1 deaths", "1 maps", "T65: 1× · ⌀ 0 h 00 min · ☠ 1"})
        EXPECT_NE(session.find(part), std::string::npos) << part << " in " << session;

    // Written once the events settle (5 s after the first).
    json kept;
    EXPECT_TRUE(pump_until([&] {
        kept = saved("poe2-statistiky.json", "stav");
        return kept.is_object() && kept["aktualni"].is_object() && kept["aktualni"].value("smrti", 0) == 1;
    }, 20s)) << kept.dump();
    const json& now = kept["aktualni"];
    EXPECT_EQ(now.value("postava", ""), "Kaelis");
    EXPECT_EQ(now.value("levely", 0), 1);
    ASSERT_EQ(now["mapy"].size(), 1u) << now.dump();
    EXPECT_EQ(now["mapy"][0].value("kod", ""), "MapCrypt");
    EXPECT_EQ(now["mapy"][0].value("uroven", 0), 65);
    EXPECT_EQ(now["mapy"][0].value("smrti", 0), 1);
    // The hideout ends the map: the session is no longer in one.
    EXPECT_NE(kept.value("kde", json()), "mapa") << kept.dump();
}

TEST_F(Poe2ServiceInTheShell, CampaignTicksAreKeptPerCharacterAndAPointLeftBehindIsAnnounced)
{
    test::FakeNotificationService desktop;
    ASSERT_TRUE(desktop.start(test::window_test_environment().bus_address()));
    append(m_log, level_up("Kaelis", 3));
    // Another character's tick is not the own character's.
    std::ofstream(store_folder() / "poe2-postavy.json")
        << json{{"nastaveni", {{"sledovat", true}, {"cesta", m_log.string()}}},
                {"kampan", {{"Zerka", {"a1-body-1"}}}}}.dump();
    start();
    tool("poe2-kampan");
    const std::string screen = "[data-pohled=\"poe2-kampan\"]";
    ASSERT_TRUE(text_until("main", "[data-polozka=\"a1-body-1\"]", "Points for Hillock")) << text_of("main", screen);
    EXPECT_TRUE(text_until("main", "[data-polozka=\"a2-trial-1\"]", "Trial of the Sekhemas"));
    EXPECT_TRUE(page_until(shell(), "main",
                           "!document.querySelector('[data-polozka=\"a1-body-1\"] input').checked"
                           " && !document.querySelector('[data-polozka] input:disabled')"))
        << text_of("main", screen);

    // The bonus of the next area is ticked on the screen: kept for the own character.
    ASSERT_TRUE(page_click(shell(), "main", "[data-polozka=\"a1-bonus-1\"] input"));
    json ticks;
    EXPECT_TRUE(pump_until([&] {
        ticks = saved("poe2-postavy.json", "kampan");
        return ticks.is_object() && ticks.value("Kaelis", json()) == json::array({"a1-bonus-1"});
    })) << ticks.dump();
    EXPECT_EQ(ticks.value("Zerka", json()), json::array({"a1-body-1"})) << ticks.dump();

    // Entering the area marks its open items; leaving it warns of the point, not of the boss.
    append(m_log, area("G1_2", 2));
    EXPECT_TRUE(text_until("main", "[data-polozka=\"a1-body-1\"]", "← here")) << text_of("main", screen);
    append(m_log, area("G1_3", 3));
    auto about = [&](const std::string& text) {
        return std::count_if(desktop.received.begin(), desktop.received.end(),
                             [&](const auto& n) { return n.body == text; });
    };
    ASSERT_TRUE(pump_until([&] { return about("Points for Hillock") > 0; }))
        << desktop.received.size() << " notifications";
    for (const auto& n : desktop.received)
        EXPECT_TRUE(n.body != "Points for Hillock" || n.summary == "You left behind") << n.summary;
    // Leaving the next area warns of nothing: its bonus was ticked.
    append(m_log, area("G1_town", 3));
    EXPECT_TRUE(page_until(shell(), "main", "!document.querySelector('[data-polozka=\"a1-bonus-1\"] .tady')"));
    pump_until([] { return false; }, 2s);
    EXPECT_EQ(about("Kill Hillock"), 0);
    EXPECT_EQ(about("Fire resistance"), 0);
    EXPECT_EQ(about("Points for Hillock"), 1);
}

} // namespace
} // namespace zv
