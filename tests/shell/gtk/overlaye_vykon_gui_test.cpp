// Figures of the overlays in WebKitGTK, not limits: the CPU time an idle
// overlay's web process takes over 60 s, and what one `stav` broadcast with
// the biggest map (1000 markers, a 1600 px picture) costs the main window that
// sends it and the map overlay that receives it, and what a stav in which only
// the own position moved costs them. ZV_VYKON=1 runs them:
//   ZV_VYKON=1 xvfb-run -a build/tests/t_shell_gtk_overlaye_vykon_gui_test

#include "kontext/kontext.hpp"
#include "podpora/gtk_smycka.hpp"
#include "prikazy/dispatch.hpp"
#include "shell/asynchronni_beh.hpp"
#include "shell/facility/store.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/shell.hpp"
#include "stav/state_registry.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <unistd.h>

namespace zv {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::in_page;
using test::pump_until;

struct ProcessStat {
    int pid = 0;
    int parent = 0;
    std::string name;
    double cpu_ms = 0; // user and system
};

std::optional<ProcessStat> read_stat(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return std::nullopt;
    auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos)
        return std::nullopt;
    ProcessStat s;
    s.pid = pid;
    s.name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 2));
    std::vector<std::string> f{std::istream_iterator<std::string>(rest), {}};
    if (f.size() < 13)
        return std::nullopt;
    s.parent = std::stoi(f[1]);
    double ticks = std::stod(f[11]) + std::stod(f[12]);
    s.cpu_ms = ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
    return s;
}

// CPU time per thread name of process `pid`.
std::map<std::string, double> thread_cpu(int pid)
{
    std::map<std::string, double> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(e.path() / "stat");
        std::string line;
        if (!std::getline(in, line))
            continue;
        auto open = line.find('('), close = line.rfind(')');
        std::istringstream rest(line.substr(close + 2));
        std::vector<std::string> f{std::istream_iterator<std::string>(rest), {}};
        if (open == std::string::npos || f.size() < 13)
            continue;
        out[line.substr(open + 1, close - open - 1)] +=
            (std::stod(f[11]) + std::stod(f[12])) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    return out;
}

// The threads that took most between two readings, "name ms, ...".
std::string busiest(const std::map<std::string, double>& before, const std::map<std::string, double>& after, int per)
{
    std::vector<std::pair<double, std::string>> d;
    for (const auto& [name, ms] : after)
        d.push_back({(ms - (before.count(name) ? before.at(name) : 0.0)) / per, name});
    std::sort(d.rbegin(), d.rend());
    std::ostringstream s;
    for (std::size_t i = 0; i < d.size() && i < 4; ++i)
        s << (i ? ", " : "") << d[i].second << " " << d[i].first;
    return s.str();
}

// The WebKit web processes this test process started, at any depth.
std::map<int, ProcessStat> web_processes()
{
    std::map<int, ProcessStat> all;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        auto name = e.path().filename().string();
        if (!std::all_of(name.begin(), name.end(), ::isdigit))
            continue;
        if (auto s = read_stat(std::stoi(name)))
            all[s->pid] = *s;
    }
    std::map<int, ProcessStat> ours;
    for (const auto& [pid, s] : all) {
        int p = s.parent;
        for (int depth = 0; depth < 8 && p > 1 && p != ::getpid(); ++depth)
            p = all.count(p) ? all[p].parent : 0;
        if (p == ::getpid() && s.name.starts_with("WebKitWebProces"))
            ours[pid] = s;
    }
    return ours;
}

// The big map's calibration takes a game position in thousandths of the picture in this zone.
constexpr int k_zone = 999;

json big_map()
{
    json markers = json::array();
    for (int i = 0; i < 1000; ++i)
        markers.push_back({{"id", "z" + std::to_string(i)}, {"x", (i % 40) / 40.0}, {"y", (i / 40) / 25.0},
                           {"ikona", "ruda"}, {"nazev", "Ruda " + std::to_string(i)}});
    // A data address of about the size of a 1600 px JPEG.
    std::string picture = "data:image/jpeg;base64," + std::string(600'000, 'A');
    return {{"id", "velka"}, {"nazev", "Velka"}, {"obrazek", picture}, {"zdroj", "vlastni"},
            {"kalibrace", {{"zona", k_zone}, {"a", 0.001}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 0.001}, {"f", 0}}},
            {"vrstvy", {{{"id", "v"}, {"nazev", "V"}, {"zdroj", "vlastni"}, {"viditelna", true}, {"znacky", markers}}}}};
}

// Turns of a message loop in the page: a gap between two turns is time the
// page's main thread was busy with something else.
constexpr const char* k_probe_start =
    "window.__zvSonda = { mezery: [], bezi: true }; const ch = new MessageChannel(); let posledni = performance.now();"
    " ch.port1.onmessage = () => { const t = performance.now(); if (t - posledni > 2) __zvSonda.mezery.push(t - posledni);"
    " posledni = t; if (__zvSonda.bezi) ch.port2.postMessage(0); }; ch.port2.postMessage(0); return true;";
constexpr const char* k_probe_end =
    "__zvSonda.bezi = false; const m = __zvSonda.mezery;"
    " return { celkem: m.reduce((a, b) => a + b, 0), nejdelsi: Math.max(0, ...m) };";

class OverlayFigures : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d)
            GTEST_SKIP() << "no display";
        if (!std::getenv("ZV_VYKON"))
            GTEST_SKIP() << "performance figures; set ZV_VYKON=1 to measure them";
        auto store = facility::store_folder();
        ASSERT_TRUE(store.ok());
        std::filesystem::remove_all(store.value());
        std::filesystem::create_directories(store.value());
        std::ofstream(store.value() / "nastaveni.json")
            << json{{"nastaveni", {{"jazyk", "en"}, {"region", "global-eu"}, {"uvodHotovo", true}, {"mojeHry", {"aion2"}}}}}
                   .dump();
        std::ofstream(store.value() / "mapy.json") << json{{"mapy", {big_map()}}, {"aktivni", "velka"}}.dump();

        m_context = build_app_context(embedded_web_assets());
        ShellHooks hooks;
        hooks.command = [this](AppHandle& app, CommandCall call) {
            DispatchEnvironment env{m_states, app, [this](std::function<void()> t) { m_async.spawn(std::move(t)); }};
            return dispatch_command(env, std::move(call));
        };
        ShellOptions options;
        options.args = {"zv-app"};
        auto shell = create_shell(m_context, std::move(hooks), std::move(options));
        ASSERT_TRUE(shell.ok()) << shell.error().display();
        m_shell = std::move(shell.value());
        ASSERT_TRUE(wait_for("main", "[data-zv-stranka=hlavni] [data-rozlozeni]"));
        auto processes = web_processes();
        if (processes.size() == 1)
            m_main_process = processes.begin()->first;
    }

    bool wait_for(std::string_view label, std::string_view selector, std::chrono::milliseconds limit = 30s)
    {
        std::string body = "return !!window.__ZV__ && document.querySelector(" + json(std::string(selector)).dump()
                           + ") !== null;";
        return pump_until([&] { return in_page(*m_shell, label, body).value_or("") == "true"; }, limit);
    }

    json page(std::string_view label, const std::string& body)
    {
        auto r = in_page(*m_shell, label, body);
        return r ? json::parse(r.value(), nullptr, false) : json(r.error().display());
    }

    // Opens the overlay `id` and answers its web process.
    int open_overlay(const std::string& id)
    {
        auto before = web_processes();
        page("main", "return await window.__ZV__.invoke('otevri_overlay', { id: '" + id
                         + "', x: 40, y: 40, sirka: 420, vyska: 320 });");
        if (!wait_for("overlay-" + id, "[data-overlay=\"" + id + "\"]"))
            return 0;
        for (const auto& [pid, s] : web_processes())
            if (!before.count(pid))
                return pid;
        return 0;
    }

    StateRegistry m_states;
    AsyncRuntime m_async;
    AppContext m_context;
    std::unique_ptr<Shell> m_shell;
    int m_main_process = 0; // the main window's web process, when it is the only one
};

TEST_F(OverlayFigures, IdleTimerOverlayOverAMinute)
{
    int pid = open_overlay("timer");
    ASSERT_NE(pid, 0) << "the overlay's web process was not found";
    ASSERT_NE(m_main_process, 0);
    pump_until([] { return false; }, 2s);
    auto before = read_stat(pid);
    auto main_before = read_stat(m_main_process);
    pump_until([] { return false; }, 60s);
    auto after = read_stat(pid);
    auto main_after = read_stat(m_main_process);
    ASSERT_TRUE(before && after && main_before && main_after);
    std::cout << "idle timer overlay in WebKitGTK, 60 s: CPU time (user + system, /proc) of its web process "
              << after->cpu_ms - before->cpu_ms << " ms; of the main window's, for comparison, "
              << main_after->cpu_ms - main_before->cpu_ms << " ms\n";
}

// What one kind of `stav` costs both windows, over `rounds` sends.
struct StavFigures {
    double main_cpu = 0, overlay_cpu = 0;
    std::string busiest_threads;
    std::vector<double> main_longest, overlay_longest, to_frame;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double maximum(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }

void print(const StavFigures& f)
{
    std::cout << "  CPU time per stav (web process, /proc, less a quiet second): main window " << f.main_cpu
              << " ms, map overlay " << f.overlay_cpu << " ms (its busiest threads: " << f.busiest_threads << ")\n"
              << "  longest busy stretch in the page (median, max): main window " << median(f.main_longest) << ", "
              << maximum(f.main_longest) << " ms; map overlay " << median(f.overlay_longest) << ", "
              << maximum(f.overlay_longest) << " ms; map overlay's listener to the frame after it " << median(f.to_frame)
              << ", " << maximum(f.to_frame) << " ms\n";
}

class MapFigures : public OverlayFigures {
protected:
    static constexpr int rounds = 12;

    void SetUp() override
    {
        OverlayFigures::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NE(m_main_process, 0);
        m_overlay = open_overlay("mapa");
        ASSERT_NE(m_overlay, 0);
        ASSERT_TRUE(wait_for("overlay-mapa", "[data-overlay=mapa] img"));
        // The first state and the picture's decoding are over before anything is measured.
        pump_until([] { return false; }, 5s);
    }

    // CPU time of both web processes per `send`: seconds with one against as many quiet ones. The machine's
    // load does not stretch it, unlike the times in the page.
    void cpu_per(const std::function<void(int)>& send, StavFigures& f)
    {
        auto cpu = [&] { return std::pair{read_stat(m_main_process)->cpu_ms, read_stat(m_overlay)->cpu_ms}; };
        auto b0 = cpu();
        auto threads_before = thread_cpu(m_overlay);
        for (int i = 0; i < rounds; ++i) {
            send(m_sent++);
            pump_until([] { return false; }, 1s);
        }
        auto b1 = cpu();
        auto threads_after = thread_cpu(m_overlay);
        pump_until([] { return false; }, std::chrono::seconds(rounds));
        auto q1 = cpu();
        f.main_cpu = ((b1.first - b0.first) - (q1.first - b1.first)) / rounds;
        f.overlay_cpu = ((b1.second - b0.second) - (q1.second - b1.second)) / rounds;
        f.busiest_threads = busiest(threads_before, threads_after, rounds);
    }

    // `send(i)` makes the main window broadcast one `stav`.
    StavFigures measure(const std::function<void(int)>& send)
    {
        StavFigures f;
        // The first few pay for compiling their code and for the overlay's late start frames.
        for (int i = 0; i < 3; ++i) {
            send(m_sent++);
            pump_until([] { return false; }, 1s);
        }
        cpu_per(send, f);

        // In the page: the longest stretch the main thread was busy after a stav, and in the overlay the
        // time from its stav listener to the frame after it. The listener asks for a frame, so it comes only
        // after the CPU time.
        page("overlay-mapa", "window.__zvStav = []; window.__ZV__.listen('stav', () => { const t0 = performance.now();"
                             " requestAnimationFrame(() => setTimeout(() => { document.body.getBoundingClientRect();"
                             " window.__zvStav.push(performance.now() - t0); }, 0)); }); return true;");
        for (int i = 0; i < rounds; ++i) {
            probed([&] { send(m_sent++); }, &f.main_longest, f.overlay_longest);
        }
        auto received = page("overlay-mapa", "return window.__zvStav;");
        EXPECT_TRUE(received.is_array());
        EXPECT_EQ(received.size(), std::size_t(rounds)) << "one stav per send";
        if (received.is_array())
            f.to_frame = received.get<std::vector<double>>();
        return f;
    }

    void probed(const std::function<void()>& send, std::vector<double>* in_main, std::vector<double>& in_overlay)
    {
        page("main", k_probe_start);
        page("overlay-mapa", k_probe_start);
        send();
        pump_until([] { return false; }, 1s);
        auto m = page("main", k_probe_end), o = page("overlay-mapa", k_probe_end);
        if (in_main)
            in_main->push_back(m["nejdelsi"].get<double>());
        in_overlay.push_back(o["nejdelsi"].get<double>());
    }

    int m_overlay = 0;
    int m_sent = 0;
};

TEST_F(MapFigures, OneStavBroadcastWithTheBiggestMap)
{
    // The main window answers every overlay-pripraven with the whole state, changed or not.
    auto f = measure([&](int) { m_shell->handle().emitter().emit("overlay-pripraven", "\"mapa\""); });
    // The same amount of data as an event no page listens to: what the delivery alone costs.
    std::string payload = json{{"mapa", big_map()}}.dump();
    StavFigures delivery;
    cpu_per([&](int) { m_shell->handle().emitter().emit("zv-bez-posluchace", payload); }, delivery);
    std::vector<double> delivery_longest;
    for (int i = 0; i < rounds; ++i)
        probed([&] { m_shell->handle().emitter().emit("zv-bez-posluchace", payload); }, nullptr, delivery_longest);

    std::cout << "one stav with 1000 markers and a 600 kB picture in WebKitGTK, " << rounds << " broadcasts:\n";
    print(f);
    std::cout << "  the same " << payload.size() / 1000 << " kB as an event without a listener: CPU time of the "
              << "overlay's web process " << delivery.overlay_cpu << " ms (" << delivery.busiest_threads
              << "), longest stretch in the overlay " << median(delivery_longest) << ", " << maximum(delivery_longest)
              << " ms\n";
}

TEST_F(MapFigures, OwnPositionMovesOnTheBiggestMap)
{
    // A reading status with a new position on the calibrated map: the main window sends a stav in which only
    // the own position changed.
    auto move = [&](int i) {
        auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
        json s{{"bezi", true}, {"mapa", k_zone}, {"poloha", {{"x", 100 + 10 * (i % 50)}, {"y", 500}, {"z", 0}, {"cas_ms", now}}}};
        m_shell->handle().emitter().emit("boj-stav", s.dump());
    };
    move(0);
    ASSERT_TRUE(wait_for("overlay-mapa", "[data-overlay=mapa] [data-ja]"));
    auto f = measure(move);
    std::cout << "the own position moves on the map with 1000 markers and a 600 kB picture in WebKitGTK, " << rounds
              << " moves:\n";
    print(f);
}

} // namespace
} // namespace zv
