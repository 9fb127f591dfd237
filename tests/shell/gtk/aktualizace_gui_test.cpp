// An update through the pages in the real shell: the mandatory update screen
// installs from a loopback HTTPS feed signed with a test key, replacing the
// file the shell names as the program and asking for a new copy; a package
// whose signature does not match leaves the file alone and the page says so.

#include "aplikace/start.hpp" // k_wait_option
#include "kontext/kontext.hpp"
#include "platforma/proces.hpp"
#include "podpora/docasna_slozka.hpp"
#include "podpora/fake_https_service.hpp"
#include "podpora/gtk_smycka.hpp"
#include "podpora/minisign_tool.hpp"
#include "shell/aktualizace/kanal.hpp"
#include "shell/facility/store.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/shell.hpp"
#include "spolecne/base64.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>

namespace zv {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::in_page;
using test::pump_until;

struct StartRequest {
    std::filesystem::path program;
    std::vector<std::string> args;
};

class UpdateThroughThePages : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d)
            GTEST_SKIP() << "no display";
        ASSERT_NE(service.port(), 0);
        std::filesystem::create_directories(folder / "app");
        folder.write("app/zv-app", "old");
        std::filesystem::permissions(folder / "app/zv-app", std::filesystem::perms::owner_all);
        // A user past the introduction, in Czech, so that the page's texts are known.
        auto store = facility::store_folder();
        ASSERT_TRUE(store.ok());
        std::filesystem::remove_all(store.value());
        std::filesystem::create_directories(store.value());
        std::ofstream(store.value() / "nastaveni.json")
            << json{{"nastaveni", {{"jazyk", "cs"}, {"region", "global-eu"}, {"uvodHotovo", true}, {"mojeHry", {"aion2"}}}}}
                   .dump();
    }

    // The feed names 0.5.12 with `served` as its file, signed over `signed_bytes`.
    void publish(const std::string& served, const std::string& signed_bytes)
    {
        std::ofstream(folder / "signed", std::ios::binary) << signed_bytes;
        std::string sig = key.sign(folder / "signed", "file:zv-app");
        std::ofstream(service.files() / "zv-app-0.5.12", std::ios::binary) << served;
        json feed = {{"version", "0.5.12"},
                     {"platforms",
                      {{aktualizace::platform_key(),
                        {{"url", service.origin() + "/files/zv-app-0.5.12"}, {"signature", base64_encode(sig)}}}}}};
        std::ofstream(service.files() / "latest.json") << feed.dump();
    }

    void start()
    {
        m_context = build_app_context(embedded_web_assets());
        m_context.test_trust_anchors = service.cert().string();
        m_context.updater.endpoints = {service.origin() + "/files/latest.json"};
        m_context.updater.pubkey = base64_encode(key.public_key());
        ShellHooks hooks;
        hooks.command = [](AppHandle&, CommandCall call) {
            // Game reading is off: the install need not wait for it.
            if (call.name != "boj_stav")
                return false;
            call.answer({true, R"({"bezi":false,"npcap":true,"paketu":0})"});
            return true;
        };
        hooks.start_program = [this](const std::filesystem::path& program, const std::vector<std::string>& args) {
            m_started.push_back({program, args});
            return Result<void>{};
        };
        ShellOptions options;
        options.args = {"zv-app"};
        options.program = folder / "app/zv-app";
        auto shell = create_shell(m_context, std::move(hooks), std::move(options));
        ASSERT_TRUE(shell.ok()) << shell.error().display();
        m_shell = std::move(shell.value());
    }

    bool wait_for(std::string_view selector, std::chrono::milliseconds limit = 30s)
    {
        return test::page_has(*m_shell, "main", selector, limit);
    }

    std::string page(const std::string& body) { return in_page(*m_shell, "main", body).value_or("<no answer>"); }

    test::TempFolder folder;
    test::FakeHttpsService service{folder / "service"};
    test::MinisignKey key{folder.path(), "release"};
    AppContext m_context;
    std::unique_ptr<Shell> m_shell;
    std::vector<StartRequest> m_started;
};

TEST_F(UpdateThroughThePages, ASignedUpdateReplacesTheProgramFileAndStartsItAgain)
{
    publish("new program", "new program");
    start();
    // The start check finds the newer version; the screen waits for the user.
    ASSERT_TRUE(wait_for("[data-pohled=povinna] [data-instalovat]"));
    EXPECT_EQ(folder.read("app/zv-app"), "old");
    page("document.querySelector('[data-instalovat]').click(); return true;");
    ASSERT_TRUE(pump_until([&] { return !m_started.empty(); }, 30s));

    EXPECT_EQ(folder.read("app/zv-app"), "new program");
    EXPECT_EQ(std::filesystem::status(folder / "app/zv-app").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    ASSERT_EQ(m_started.size(), 1u);
    // The new copy is the replaced file, and it waits for this one to end.
    EXPECT_EQ(m_started[0].program, folder / "app/zv-app");
    ASSERT_EQ(m_started[0].args.size(), 2u);
    EXPECT_EQ(m_started[0].args[0], k_wait_option);
    EXPECT_EQ(m_started[0].args[1], std::to_string(platforma::current_process_id()));
    EXPECT_FALSE(wait_for("[data-selhalo]", 1s));
}

TEST_F(UpdateThroughThePages, AFileThatIsNotTheSignedOneIsNotInstalledAndThePageSaysSo)
{
    publish("tampered program", "new program");
    start();
    ASSERT_TRUE(wait_for("[data-pohled=povinna] [data-instalovat]"));
    page("document.querySelector('[data-instalovat]').click(); return true;");
    ASSERT_TRUE(wait_for("[data-selhalo]"));

    EXPECT_EQ(page("return document.querySelector('[data-selhalo]').textContent.trim();"),
              json("Aktualizace se nepovedla.").dump());
    EXPECT_TRUE(wait_for("[data-rucne]")) << "the download by hand is offered";
    EXPECT_EQ(folder.read("app/zv-app"), "old");
    EXPECT_TRUE(m_started.empty());
    for (const auto& entry : std::filesystem::directory_iterator(folder / "app"))
        EXPECT_EQ(entry.path().filename(), "zv-app") << "nothing written beside the program is left";
}

} // namespace
} // namespace zv
