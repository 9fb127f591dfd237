// The published maps in the real shell: the program's own HTTP client fetches
// them under the service's host name from the test's loopback service, the map
// page merges them with what the user has and saves the result, the viewer and
// the map overlay (fed by the main window's state event) show their markers,
// and a marker placed with a real mouse click is saved.
//
// The map pictures are not checked as pictures: the page hands their service
// address to WebKit as an <img>, and WebKit resolves and trusts that host by
// itself, outside the program's HTTP client and its test connection override.

#include "podpora/fake_page_service.hpp"
#include "podpora/program_v_procesu.hpp"
#include "podpora/prostredi_oken.hpp"
#include "podpora/vystup_prikazu.hpp"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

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
using test::run_capture;

// Where the pages ask for the published maps (the build's default service host).
constexpr const char* k_maps_host = "aion2.zv-app.invalid";

json saved_maps()
{
    return test::read_store_file("mapy.json");
}

json find_by_id(const json& list, const std::string& id)
{
    if (list.is_array())
        for (const auto& x : list)
            if (x.is_object() && x.value("id", "") == id)
                return x;
    return json();
}

// The member `member` of every entry of `list`, in order.
json pluck(const json& list, const std::string& member)
{
    json out = json::array();
    if (list.is_array())
        for (const auto& x : list)
            out.push_back(x.contains(member) ? x[member] : json());
    return out;
}

// The ids of the markers a window's viewer draws, sorted and joined by ",".
std::string drawn_markers_expression()
{
    return "[...document.querySelectorAll('[data-prohlizec] [data-znacka]')].map((e) => e.dataset.znacka).sort().join()";
}

// A 1x1 PNG, as an own map keeps its picture.
constexpr const char* k_own_picture =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

// What the user had before the service was asked: an own layer with a camp, an own calibration and their own
// choice of shown layers on Verteron (bosses hidden, the iron ore shown), and a map of their own.
json users_maps()
{
    json verteron = {
        {"id", "zv-verteron"},
        {"nazev", "Verteron (last week)"},
        {"obrazek", "https://aion2.zv-app.invalid/app/mapy/obrazky/verteron-old.png"},
        {"zdroj", "zv"},
        {"kalibrace", {{"zona", 1010}, {"a", 0.0002}, {"b", 0}, {"c", 0.01}, {"d", 0}, {"e", 0.0002}, {"f", 0.02}}},
        {"vrstvy",
         {{{"id", "tabory"},
           {"nazev", "Camps"},
           {"zdroj", "vlastni"},
           {"viditelna", true},
           {"znacky", {{{"id", "moje-tabor"}, {"x", 0.52}, {"y", 0.48}, {"ikona", "jine"}, {"nazev", "Camp"}}}}},
          {{"id", "verteron-bossove"},
           {"nazev", "Bosses"},
           {"zdroj", "zv"},
           {"viditelna", false},
           {"znacky", {{{"id", "stary-boss"}, {"x", 0.1}, {"y", 0.1}, {"ikona", "boss"}, {"nazev", "Gone"}}}}},
          {{"id", "verteron-mat-iron-ore"}, {"nazev", "Iron ore"}, {"zdroj", "zv"}, {"viditelna", true}, {"znacky", json::array()}}}}};
    json own = {{"id", "vlastni-nacrt"},
                {"nazev", "Sketch"},
                {"obrazek", k_own_picture},
                {"zdroj", "vlastni"},
                {"vrstvy",
                 {{{"id", "nacrt-vrstva"},
                   {"nazev", "Mine"},
                   {"zdroj", "vlastni"},
                   {"viditelna", true},
                   {"znacky", {{{"id", "nacrt-1"}, {"x", 0.5}, {"y", 0.5}, {"ikona", "truhla"}, {"nazev", "Stash"}}}}}}}};
    return {{"mapy", {verteron, own}}, {"aktivni", "zv-verteron"}};
}

// The answer's status and body when the program's way of reaching `url` (the service's host name, connected to
// the test's service and checked against its certificate) is used.
std::pair<long, std::string> fetch_as_the_program(const test::FakePageService& service, const std::string& host,
                                                  const std::string& url)
{
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> h(curl_easy_init(), &curl_easy_cleanup);
    std::string body;
    std::string ca = service.cert().string();
    std::string route = host + ":443:127.0.0.1:" + std::to_string(service.port());
    curl_slist* connect_to = curl_slist_append(nullptr, route.c_str());
    curl_easy_setopt(h.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(h.get(), CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(h.get(), CURLOPT_CONNECT_TO, connect_to);
    curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, +[](char* p, size_t, size_t n, void* out) {
        static_cast<std::string*>(out)->append(p, n);
        return n;
    });
    curl_easy_setopt(h.get(), CURLOPT_WRITEDATA, &body);
    long status = 0;
    if (curl_easy_perform(h.get()) == CURLE_OK)
        curl_easy_getinfo(h.get(), CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(connect_to);
    return {status, body};
}

class MapsInTheShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d)
            GTEST_SKIP() << "no display";
        ASSERT_NE(m_service.port(), 0);
        m_service.control("/__reset");
        // A user past the introduction, in English, in the European region; no maps and no cache yet.
        test::fresh_store(R"({"nastaveni":{"jazyk":"en","region":"global-eu","uvodHotovo":true,"mojeHry":["aion2"]}})");
    }

    void start()
    {
        m_program = std::make_unique<ProgramInProcess>([&](AppContext& c) { m_service.serve(c); });
        ASSERT_TRUE(*m_program) << m_program->error();
        ASSERT_TRUE(test::open_tool(shell(), "aion2", "mapa"));
    }

    void TearDown() override { m_program.reset(); }

    Shell& shell() { return m_program->shell(); }

    // The map page's list of maps, as the user reads it.
    bool map_choice_is(const std::string& joined)
    {
        return page_until(shell(), "main",
                          "[...document.querySelectorAll('[data-vyber-mapy] option')].map((o) => o.textContent).join('|') === "
                              + json(joined).dump());
    }

    // A real button press through X at the fractions (fx, fy) of the box of `selector` in window `label`
    // (X title `title`).
    bool click_with_the_mouse(const std::string& selector, double fx, double fy, const std::string& label = "main",
                              const std::string& title = "ZV App")
    {
        std::string id = run_capture("xdotool search --all --onlyvisible --pid " + std::to_string(::getpid())
                                     + " --name '^" + title + "$' 2>/dev/null");
        id = id.substr(0, id.find('\n'));
        if (id.empty())
            return false;
        auto box = in_page(shell(), label,
                           "const e = document.querySelector(" + json(selector).dump()
                               + "); e.scrollIntoView({block: 'center'}); const r = e.getBoundingClientRect();"
                                 "return [r.left, r.top, r.width, r.height];");
        if (!box)
            return false;
        json r = json::parse(box.value());
        int x = static_cast<int>(std::lround(r[0].get<double>() + r[2].get<double>() * fx));
        int y = static_cast<int>(std::lround(r[1].get<double>() + r[3].get<double>() * fy));
        run_capture("xdotool mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y)
                    + " sleep 0.1 click 1");
        return true;
    }

    // What the shell's security policy refused when the main window loaded `url` as a picture.
    json policy_refusals_of(const std::string& url)
    {
        (void)in_page(shell(), "main",
                      "window.__odmitnuto = []; window.__hotovo = false;"
                      "document.addEventListener('securitypolicyviolation', (e) => window.__odmitnuto.push(e.violatedDirective));"
                      "const i = new Image(); i.onload = i.onerror = () => setTimeout(() => (window.__hotovo = true), 300);"
                      "i.src = " + json(url).dump() + "; return true;");
        if (!page_until(shell(), "main", "window.__hotovo", 10s))
            return nullptr;
        auto r = in_page(shell(), "main", "return window.__odmitnuto;");
        return r ? json::parse(r.value()) : json();
    }

    bool page_exists(const std::string& label, const std::string& selector)
    {
        auto r = in_page(shell(), label, "return !!document.querySelector(" + json(selector).dump() + ");");
        return r && r.value() == "true";
    }

    // Repeats `act` until `done`: the overlay lifts its input pass-through on the main window's state,
    // a moment after it shows the interactive mode.
    template <typename Act, typename Done>
    bool act_until_true(Act act, Done done, int attempts = 5)
    {
        for (int i = 0; i < attempts; ++i) {
            if (act() && pump_until(done, 2s))
                return true;
        }
        return false;
    }

    AppContext m_base = build_app_context(embedded_web_assets());
    test::TempFolder m_folder;
    test::FakePageService m_service{m_folder / "service", m_base};
    std::unique_ptr<ProgramInProcess> m_program;
};

TEST_F(MapsInTheShell, ThePublishedMapsAreMergedWithTheUsersOwnAndTheResultIsSaved)
{
    std::ofstream(store_folder() / "mapy.json") << users_maps().dump();
    start();
    // Published maps first, in the service's order and under its names, the user's own map after them.
    ASSERT_TRUE(map_choice_is("ZV · Verteron|ZV · Altgard|Sketch"));
    ASSERT_TRUE(pump_until([] { return find_by_id(saved_maps()["mapy"], "zv-altgard").is_object(); }, 10s))
        << saved_maps().dump(1);

    json maps = saved_maps();
    EXPECT_EQ(pluck(maps["mapy"], "id"), json({"zv-verteron", "zv-altgard", "vlastni-nacrt"}));
    EXPECT_EQ(maps["aktivni"], "zv-verteron");
    json verteron = find_by_id(maps["mapy"], "zv-verteron");
    EXPECT_EQ(verteron["nazev"], "Verteron");
    EXPECT_EQ(verteron["obrazek"], std::string("https://") + k_maps_host + "/app/mapy/obrazky/verteron.png");
    // The user's calibration wins over the published one.
    EXPECT_EQ(verteron["kalibrace"], users_maps()["mapy"][0]["kalibrace"]);
    // The own layer first and untouched; the published layers in the service's order with the user's choices.
    EXPECT_EQ(pluck(verteron["vrstvy"], "id"),
              json({"tabory", "verteron-bossove", "verteron-peti", "verteron-mat-iron-ore", "verteron-mat-aria"}));
    EXPECT_EQ(pluck(verteron["vrstvy"], "viditelna"), json({true, false, true, true, false}));
    EXPECT_EQ(verteron["vrstvy"][0], users_maps()["mapy"][0]["vrstvy"][0]);
    // The published markers replace what the service listed before; an unknown kind reads as "other", and a
    // picture name that is a path is dropped.
    json bosses = find_by_id(verteron["vrstvy"], "verteron-bossove")["znacky"];
    EXPECT_EQ(pluck(bosses, "id"), json({"b1", "b2", "b3"}));
    EXPECT_EQ(find_by_id(bosses, "b3")["ikona"], "jine");
    EXPECT_EQ(find_by_id(find_by_id(verteron["vrstvy"], "verteron-mat-iron-ore")["znacky"], "m1")["obr"], "iron-ore.png");
    EXPECT_FALSE(find_by_id(find_by_id(verteron["vrstvy"], "verteron-mat-aria")["znacky"], "m2").contains("obr"));
    // A published map new to the user gets an empty own layer; the user's own map stays as it was.
    EXPECT_EQ(pluck(find_by_id(maps["mapy"], "zv-altgard")["vrstvy"], "id"), json({"moje-zv-altgard", "altgard-bossove"}));
    EXPECT_EQ(find_by_id(maps["mapy"], "vlastni-nacrt"), users_maps()["mapy"][1]);
    // The answer was kept in the cache under its key.
    json cache = test::read_store_file("cache.json");
    ASSERT_TRUE(cache.contains("mapy-zv")) << cache.dump(1);
    EXPECT_EQ(cache["mapy-zv"]["data"]["verze"], 1);

    // The viewer draws the markers of the shown layers only: the camp, the pets and the shown iron ore.
    EXPECT_TRUE(page_until(shell(), "main", drawn_markers_expression() + " === 'm1,moje-tabor,p1,p2,p3'"));
    EXPECT_TRUE(page_until(shell(), "main",
                           "document.querySelector('[data-znacka=\"p1\"]').title === 'Black Dragon'"));
    // The page holds the picture's service address, the service serves a picture there, and the shell's
    // security policy admits it; WebKit's own load of it cannot reach the test's service (see the top).
    auto picture = in_page(shell(), "main", "return document.querySelector('[data-prohlizec] img.mapa').src;");
    ASSERT_TRUE(picture) << picture.error().display();
    EXPECT_EQ(json::parse(picture.value()), verteron["obrazek"]);
    auto [status, png] = fetch_as_the_program(m_service, k_maps_host, verteron["obrazek"].get<std::string>());
    EXPECT_EQ(status, 200);
    EXPECT_EQ(png.substr(0, 4), "\x89PNG");
    EXPECT_EQ(policy_refusals_of(verteron["obrazek"].get<std::string>()), json::array());
    EXPECT_NE(policy_refusals_of("https://elsewhere.invalid/mapa.png"), json::array()) << "the policy check sees nothing";

    // The map overlay gets the active map from the main window's state and draws the same markers.
    ASSERT_TRUE(test::switch_overlay_on(*m_program, "mapa")) << "the map overlay did not open";
    EXPECT_TRUE(page_until(shell(), "overlay-mapa", drawn_markers_expression() + " === 'm1,moje-tabor,p1,p2,p3'"));
    EXPECT_TRUE(page_until(shell(), "overlay-mapa",
                           "document.querySelector('[data-panel=\"mapa\"] img.mapa')?.src === "
                               + verteron["obrazek"].dump()));
}

TEST_F(MapsInTheShell, AMarkerPlacedWithTheMouseIsSavedAndReachesTheMapOverlay)
{
    if (run_capture("command -v xdotool").empty())
        GTEST_SKIP() << "no xdotool";
    start();
    ASSERT_TRUE(map_choice_is("ZV · Verteron|ZV · Altgard"));
    ASSERT_TRUE(page_until(shell(), "main", drawn_markers_expression() + " === 'b1,b2,b3,p1,p2,p3'"));
    ASSERT_TRUE(test::switch_overlay_on(*m_program, "mapa")) << "the map overlay did not open";
    ASSERT_TRUE(page_until(shell(), "overlay-mapa", drawn_markers_expression() + " === 'b1,b2,b3,p1,p2,p3'"));

    // A press and release on a free place of the map opens the marker form there.
    ASSERT_TRUE(click_with_the_mouse("[data-prohlizec] .plocha", 0.5, 0.5));
    ASSERT_TRUE(page_until(shell(), "main", "document.querySelector('[data-formular]') && document.querySelector('[data-nova-znacka]')"));
    ASSERT_TRUE(page_click(shell(), "main", "[data-druh=\"boss\"]"));
    ASSERT_TRUE(in_page(shell(), "main",
                        "const i = document.querySelector('[data-nazev-znacky]'); i.value = 'Night camp';"
                        "i.dispatchEvent(new Event('input', {bubbles: true})); return true;"));
    ASSERT_TRUE(page_click(shell(), "main", "[data-ulozit-znacku]"));

    // Saved in the map's own layer, where the mouse was.
    json own;
    ASSERT_TRUE(pump_until([&] {
        own = find_by_id(find_by_id(saved_maps()["mapy"], "zv-verteron")["vrstvy"], "moje-zv-verteron");
        return own.is_object() && own["znacky"].size() == 1;
    }, 10s)) << saved_maps().dump(1);
    json marker = own["znacky"][0];
    EXPECT_EQ(marker["nazev"], "Night camp");
    EXPECT_EQ(marker["ikona"], "boss");
    EXPECT_NEAR(marker["x"].get<double>(), 0.5, 0.01);
    EXPECT_NEAR(marker["y"].get<double>(), 0.5, 0.01);
    std::string id = marker["id"].get<std::string>();
    EXPECT_TRUE(page_until(shell(), "main", "!!document.querySelector('[data-znacka=" + json(id).dump() + "]')"));
    // The overlay follows the main window's next state.
    EXPECT_TRUE(page_until(shell(), "overlay-mapa",
                           "document.querySelector('[data-znacka=" + json(id).dump() + "]')?.title === 'Night camp'"));
}

TEST_F(MapsInTheShell, InTheInteractiveMapOverlayMarkersArePlacedAndTickedAndMapsChosenAndTheMainWindowSavesThem)
{
    if (run_capture("command -v xdotool").empty())
        GTEST_SKIP() << "no xdotool";
    start();
    ASSERT_TRUE(map_choice_is("ZV · Verteron|ZV · Altgard"));
    ASSERT_TRUE(test::switch_overlay_on(*m_program, "mapa")) << "the map overlay did not open";
    ASSERT_TRUE(page_until(shell(), "overlay-mapa", drawn_markers_expression() + " === 'b1,b2,b3,p1,p2,p3'"));
    // The map shortcut makes the open overlay take input; pressed once more it would close it, so it is
    // pressed again only while the shortcut is not registered yet.
    bool interactive = false;
    for (int i = 0; i < 10 && !interactive; ++i) {
        run_capture("xdotool key alt+m");
        interactive = pump_until(
            [&] {
                auto r = in_page(shell(), "overlay-mapa",
                                 "return document.querySelector('[data-panel=\"mapa\"]')?.dataset.interaktivni === 'true';");
                return r && r.value() == "true";
            },
            2s);
    }
    ASSERT_TRUE(interactive) << "alt+m did not make the map overlay interactive";

    // The press lands in the overlay (its input is no longer passed through) and opens its marker form.
    ASSERT_TRUE(act_until_true([&] { return click_with_the_mouse("[data-panel=\"mapa\"] .plocha", 0.5, 0.5, "overlay-mapa", "ZV overlay mapa"); },
                               [&] { return page_exists("overlay-mapa", "[data-overlay-formular]"); }));
    ASSERT_TRUE(in_page(shell(), "overlay-mapa",
                        "const i = document.querySelector('[data-overlay-formular] input'); i.value = 'Ferry';"
                        "i.dispatchEvent(new Event('input', {bubbles: true})); return true;"));
    ASSERT_TRUE(page_click(shell(), "overlay-mapa", "[data-overlay-ulozit]"));
    // The main window adds it to the map's own layer and saves it; the overlay draws it from the next state.
    json own;
    ASSERT_TRUE(pump_until([&] {
        own = find_by_id(find_by_id(saved_maps()["mapy"], "zv-verteron")["vrstvy"], "moje-zv-verteron");
        return own.is_object() && own["znacky"].size() == 1;
    }, 10s)) << saved_maps().dump(1);
    EXPECT_EQ(own["znacky"][0]["nazev"], "Ferry");
    EXPECT_EQ(own["znacky"][0]["ikona"], "ruda");
    EXPECT_NEAR(own["znacky"][0]["x"].get<double>(), 0.5, 0.01);
    std::string id = own["znacky"][0]["id"].get<std::string>();
    EXPECT_TRUE(page_until(shell(), "overlay-mapa", "!!document.querySelector('[data-znacka=" + json(id).dump() + "]')"));
    EXPECT_TRUE(page_until(shell(), "main", "!!document.querySelector('[data-znacka=" + json(id).dump() + "]')"));

    // A marker clicked in the overlay is ticked as collected by the main window.
    ASSERT_TRUE(page_click(shell(), "overlay-mapa", "[data-znacka=\"b1\"]"));
    EXPECT_TRUE(pump_until([] { return saved_maps()["sebrane"] == json({"b1"}); }, 10s)) << saved_maps().dump(1);
    EXPECT_TRUE(page_until(shell(), "overlay-mapa", "document.querySelector('[data-znacka=\"b1\"]').classList.contains('sebrano')"));

    // A map chosen in the overlay becomes the active map, saved and shown on the page.
    ASSERT_TRUE(in_page(shell(), "overlay-mapa",
                        "const s = document.querySelector('[data-overlay-mapa]'); s.value = 'zv-altgard';"
                        "s.dispatchEvent(new Event('change', {bubbles: true})); return true;"));
    EXPECT_TRUE(pump_until([] { return saved_maps()["aktivni"] == "zv-altgard"; }, 10s)) << saved_maps().dump(1);
    EXPECT_TRUE(page_until(shell(), "main", drawn_markers_expression() + " === 'a1'"));
    EXPECT_TRUE(page_until(shell(), "overlay-mapa", drawn_markers_expression() + " === 'a1'"));

    // Its close button ends the interactive mode and switches the overlay off.
    ASSERT_TRUE(page_click(shell(), "overlay-mapa", "[data-panel=\"mapa\"] .lista-map button"));
    EXPECT_TRUE(pump_until([&] { return !m_program->handle().has_window("overlay-mapa"); }, 10s));
    EXPECT_TRUE(pump_until([] {
        return test::read_store_file("nastaveni.json")["nastaveni"]["overlaye"]["mapa"]["zapnuto"] == false;
    }, 10s));
}

// Published data younger than a day is taken from the cache without asking the service; an older copy is
// fetched again.
TEST_F(MapsInTheShell, ThePublishedMapsAreCachedForADay)
{
    std::ifstream fixture(std::string(ZV_TEST_SOURCE_DIR) + "/../web/tests/fixtures/mapy/aion2.json");
    json cached = json::parse(fixture);
    cached["mapy"][0]["nazev"] = "Cached Verteron";
    struct Case {
        std::chrono::hours age;
        const char* choice;
    } cases[] = {
        {std::chrono::hours(23), "ZV · Cached Verteron|ZV · Altgard"},
        {std::chrono::hours(25), "ZV · Verteron|ZV · Altgard"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age.count());
        SetUp();
        auto kdy = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch() - c.age)
                       .count();
        std::ofstream(store_folder() / "cache.json") << json{{"mapy-zv", {{"kdy", kdy}, {"data", cached}}}}.dump();
        start();
        EXPECT_TRUE(map_choice_is(c.choice));
        TearDown();
    }
}

TEST_F(MapsInTheShell, WhenTheServiceFailsTheUsersMapsStayAsTheyWere)
{
    std::ofstream(store_folder() / "mapy.json") << users_maps().dump();
    m_service.control("/__nastav", json{{"cesta", "/app/mapy/aion2.json"}, {"status", 503}, {"telo", json::object()}});
    start();
    ASSERT_TRUE(map_choice_is("ZV · Verteron (last week)|Sketch"));
    EXPECT_TRUE(page_until(shell(), "main", drawn_markers_expression() + " === 'moje-tabor'"));
    // Give the failed refresh time to have written anything.
    pump_until([] { return false; }, 2s);
    EXPECT_EQ(saved_maps()["mapy"], users_maps()["mapy"]);
}

} // namespace
} // namespace zv
