// The account in the real shell against the pages' fake service: the sign-in
// page goes to the desktop's browser through the program's own opener, curl
// plays that browser's redirect to the program's callback server, the page's
// token call and every sync call go through the program's HTTP client under
// the service's own host name, and the token lands in the Secret Service.
// Run under scripts/with-keyring; skipped without a Secret Service.

#include "platforma/klicenka.hpp"
#include "podpora/fake_page_service.hpp"
#include "podpora/program_v_procesu.hpp"
#include "podpora/prostredi_oken.hpp"
#include "podpora/vystup_prikazu.hpp"
#include "ucet/ucet_token.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace zv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using test::store_folder;
using test::page_click;
using test::page_until;
using test::ProgramInProcess;
using test::pump_until;

constexpr const char* k_token = "zv-tok-8d41e07c2b9f5a36";

const fs::path& home()
{
    return test::window_test_environment().home();
}

// Where the stand-in browser writes each address it was asked to open.
fs::path opened_list()
{
    return home() / "otevrene-adresy.txt";
}

// The desktop's default handler of web addresses becomes a script that only writes the address down, so the
// program's opener runs for real and no browser starts.
void install_recording_browser()
{
    fs::path script = home() / "prohlizec.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened_list().string() << "'\n";
    ::chmod(script.c_str(), 0700);
    fs::create_directories(home() / ".local/share/applications");
    std::ofstream(home() / ".local/share/applications/zv-test-prohlizec.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test browser\nNoDisplay=true\nExec=" << script.string()
        << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
    std::ofstream(home() / ".config/mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/https=zv-test-prohlizec.desktop\n"
           "x-scheme-handler/http=zv-test-prohlizec.desktop\n";
    fs::remove(opened_list());
}

std::string opened_address()
{
    std::ifstream in(opened_list());
    std::string line;
    std::getline(in, line);
    return line;
}

// The token as the program's own store reads it back; "error: ..." when the store failed.
std::optional<std::string> stored_token()
{
    auto store = platform_credential_store();
    auto r = read_account_token(*store);
    if (!r)
        return "error: " + r.error().description;
    return r.value();
}

class AccountInTheShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d)
            GTEST_SKIP() << "no display";
        // The window tests' own private bus would start a locked keyring that waits for a password prompt.
        if (!std::getenv("ZV_KEYRING_INNER"))
            GTEST_SKIP() << "no private Secret Service (run under scripts/with-keyring)";
        auto store = platform_credential_store();
        ASSERT_NE(store, nullptr);
        if (auto probe = read_account_token(*store); !probe)
            GTEST_SKIP() << "no Secret Service reachable: " << probe.error().description;
        ASSERT_TRUE(delete_account_token(*store).ok());
        if (test::run_capture("command -v curl").empty())
            GTEST_SKIP() << "no curl";

        ASSERT_NE(m_service.port(), 0);
        m_service.control("/__reset");
        m_service.control("/__ucet", json{{"token", k_token}});
        // A user past the introduction, in English, in the European region.
        test::fresh_store(R"({"nastaveni":{"jazyk":"en","region":"global-eu","uvodHotovo":true,"mojeHry":["aion2"]}})");
        install_recording_browser();
    }

    void TearDown() override
    {
        m_program.reset();
        if (auto store = platform_credential_store())
            (void)delete_account_token(*store);
    }

    void start()
    {
        m_program = std::make_unique<ProgramInProcess>([&](AppContext& c) { m_service.serve(c); });
        ASSERT_TRUE(*m_program) << m_program->error();
    }

    Shell& shell() { return m_program->shell(); }

    bool open_settings()
    {
        return page_click(shell(), "main", "[data-menu=\"nastaveni\"]")
               && page_until(shell(), "main", "document.querySelector('[data-ucet-sekce]')");
    }

    // The service's record of the account once `holds` is true of it; null when it never was.
    json service_once(const std::function<bool(const json&)>& holds, std::chrono::milliseconds limit = 30s)
    {
        json record;
        bool ok = pump_until([&] {
            record = m_service.control("/__ucet");
            return record.is_object() && holds(record);
        }, limit);
        if (!ok)
            ADD_FAILURE() << "the service's account record never held: " << record.dump();
        return ok ? record : json(nullptr);
    }

    // The HTTP status curl got for `target` on the callback server.
    static std::string browser_get(int port, const std::string& target)
    {
        return test::run_capture("curl -s -o /dev/null -w '%{http_code}' --max-time 10 'http://127.0.0.1:"
                                 + std::to_string(port) + target + "'");
    }

    AppContext m_base = build_app_context(embedded_web_assets());
    test::TempFolder m_folder;
    test::FakePageService m_service{m_folder / "service", m_base};
    std::unique_ptr<ProgramInProcess> m_program;
};

// A section's version in the service's record; 0 while the service has none.
int version(const json& record, const std::string& section)
{
    return record.value(json::json_pointer("/sekce/" + section + "/verze"), 0);
}

bool has_sections(const json& record)
{
    return version(record, "checklist") > 0 && version(record, "mapy") > 0 && version(record, "postavy") > 0;
}

// The checklist's uploads the service was sent, in order.
std::vector<json> checklist_uploads(const json& record)
{
    std::vector<json> out;
    for (const auto& u : record.value("nahrano", json::array()))
        if (u.value("sekce", "") == "checklist")
            out.push_back(u);
    return out;
}

TEST_F(AccountInTheShell, SignInStoresTheTokenThenALocalTickGoesUpAndTheServicesNewerSectionComesDown)
{
    start();
    ASSERT_TRUE(open_settings());
    // The sign-in page went to the desktop's browser with the callback's port and the proof's challenge.
    ASSERT_TRUE(page_click(shell(), "main", "[data-prihlasit]:not([disabled])"));
    ASSERT_TRUE(pump_until([] { return !opened_address().empty(); }, 20s)) << "the opener was not used";
    auto parts = test::in_page(shell(), "main",
                               "const u = new URL(" + json(opened_address()).dump()
                                   + "); const q = u.searchParams; return { path: u.pathname,"
                                     " port: Number(q.get('port')), state: q.get('state'), challenge: q.get('challenge') };");
    ASSERT_TRUE(parts) << parts.error().display();
    json address = json::parse(parts.value());
    EXPECT_EQ(address["path"], "/en/aplikace/prihlasit");
    int port = address["port"].get<int>();
    ASSERT_GT(port, 0);

    // The service learns the challenge as its sign-in page would; the browser comes back with the code.
    m_service.control("/__ucet", json{{"challenge", address["challenge"]}});
    EXPECT_EQ(browser_get(port, "/zv-prihlaseni?code=kod-7&state=" + address["state"].get<std::string>()), "200");

    // The service took the proof (it refuses a verifier that does not hash to the challenge) and gave the token,
    // which the program's own store reads back from the Secret Service.
    std::optional<std::string> token;
    EXPECT_TRUE(pump_until([&] {
        token = stored_token();
        return token.has_value();
    }, 20s));
    EXPECT_EQ(token, std::optional<std::string>(k_token));
    EXPECT_TRUE(page_until(shell(), "main",
                           "document.querySelector('[data-ucet-sekce][data-stav=\"ok\"]')?.innerText.includes('Signed in as Jan Novák')"));
    // The first sync sent up every section the service lacked, with the token.
    json record = service_once(has_sections);
    ASSERT_TRUE(record.is_object());
    const int first = version(record, "checklist");
    EXPECT_TRUE(page_click(shell(), "main", "[data-menu=\"domu\"]"));
    EXPECT_TRUE(page_until(shell(), "main", "document.querySelector('[data-pohled=\"domu\"] h1')?.innerText.includes('Jan Novák')"));

    // A tick in the checklist goes up within the tick and the delay after it, based on the service's version.
    ASSERT_TRUE(page_click(shell(), "main", "[data-hra-karta=\"aion2\"]"));
    ASSERT_TRUE(page_click(shell(), "main", "[data-rychly=\"checklist\"]"));
    ASSERT_TRUE(page_click(shell(), "main", "[data-ukol=\"duty\"] input"));
    record = service_once([&](const json& r) { return version(r, "checklist") > first; });
    ASSERT_TRUE(record.is_object());
    const json upload = checklist_uploads(record).back();
    EXPECT_EQ(upload["telo"]["verze"], first);
    EXPECT_TRUE(upload["telo"]["data"]["stav"].contains("duty")) << upload.dump();

    // Another computer changed the checklist since: syncing takes its version into the checklist's store file.
    json sections = record["sekce"];
    const int newer = version(record, "checklist") + 3;
    sections["checklist"] = {
        {"data", {{"vlastni", json::array({{{"id", "u-jiny-pc"}, {"nazev", "From the other PC"}, {"typ", "denni"}, {"vlastni", true}}})},
                  {"stav", json::object()}}},
        {"verze", newer},
        {"zmeneno", "2030-01-01T00:00:00Z"}};
    m_service.control("/__ucet", json{{"sekce", sections}});
    const auto uploads_before = checklist_uploads(record).size();
    ASSERT_TRUE(open_settings());
    ASSERT_TRUE(page_click(shell(), "main", "[data-synchronizovat]:not([disabled])"));
    // Its own task arrives, and the tick it never had is gone (the two keys are saved one after the other).
    json checklist;
    EXPECT_TRUE(pump_until([&] {
        checklist = test::read_store_file("checklist.json");
        return checklist.is_object() && checklist.value("vlastni", json::array()).dump().find("u-jiny-pc") != std::string::npos
               && checklist.value("stav", json()) == json::object();
    }, 20s)) << checklist.dump();
    EXPECT_TRUE(page_until(shell(), "main", "document.querySelector('[data-ucet-sekce][data-stav=\"ok\"]')"));
    // Taking the service's version is no change of this computer's to send back.
    record = m_service.control("/__ucet");
    EXPECT_EQ(checklist_uploads(record).size(), uploads_before) << record["nahrano"].dump();
    EXPECT_EQ(record["sekce"]["checklist"]["verze"], newer);
    auto meta = test::read_store_file("ucet.json");
    EXPECT_EQ(meta["meta"]["checklist"]["verze"], newer) << meta.dump();
}

TEST_F(AccountInTheShell, ServiceAnswering401ForgetsTheSignIn)
{
    // Signed in on an earlier run: the token in the Secret Service, the name in the account's store file.
    {
        auto store = platform_credential_store();
        ASSERT_TRUE(store_account_token(*store, k_token).ok());
    }
    std::ofstream(store_folder() / "ucet.json") << R"({"jmeno":"Jan Novák"})";
    start();
    // The first tick syncs with the stored token.
    ASSERT_TRUE(service_once(has_sections).is_object());
    ASSERT_TRUE(open_settings());
    ASSERT_TRUE(page_until(shell(), "main", "document.querySelector('[data-ucet-sekce][data-stav=\"ok\"] [data-odhlasit]')"));

    // The service no longer takes the token.
    m_service.control("/__ucet", json{{"stav401", true}});
    ASSERT_TRUE(page_click(shell(), "main", "[data-synchronizovat]:not([disabled])"));
    EXPECT_TRUE(page_until(shell(), "main",
                           "document.querySelector('[data-ucet-sekce][data-stav=\"odhlasen\"] [data-prihlasit]:not([disabled])')"));
    std::optional<std::string> token = "not read";
    EXPECT_TRUE(pump_until([&] {
        token = stored_token();
        return !token.has_value();
    }, 10s)) << *token;
    json account;
    EXPECT_TRUE(pump_until([&] {
        account = test::read_store_file("ucet.json");
        return account.is_object() && account["jmeno"].is_null() && account["meta"].is_null();
    }, 10s)) << account.dump();
    // The home screen greets nobody by name any more.
    EXPECT_TRUE(page_click(shell(), "main", "[data-menu=\"domu\"]"));
    EXPECT_TRUE(page_until(shell(), "main",
                           "document.querySelector('[data-pohled=\"domu\"] h1') && !document.querySelector('[data-pohled=\"domu\"] h1').innerText.includes('Jan')"));
}

} // namespace
} // namespace zv
