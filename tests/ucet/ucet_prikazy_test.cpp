/*
 * Checks the account commands for storing, reading and deleting a token, for the device name, and
 * for starting a login server. Each command returns an answer with a flag and a text: JSON on
 * success, or "kod:interni|" followed by the error description on failure. The token tests run
 * against a fake store whose secrets and errors are set directly, so both the answer and what
 * stayed stored can be compared. The login tests open real ports and wait for events that other
 * threads deliver to a shared emitter.
 */
#include "ucet/ucet_prikazy.hpp"

#include "podpora/fake_credential_store.hpp"
#include "podpora/recording_emitter.hpp"
#include "podpora/tcp_klient.hpp"
#include "spolecne/json_zapis.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <filesystem>
#include <thread>

namespace zv {
namespace {

using namespace std::chrono_literals;
using test::FakeCredentialStore;

const FakeCredentialStore::Key token_key{"cz.brindlemoor.app", "zv-ucet-token"};

TEST(UcetToken, StoreReadDeleteRoundTrip)
{
    FakeCredentialStore store;
    // Reading without an entry succeeds with JSON null, and deleting one that is not there
    // succeeds as well.
    EXPECT_EQ(ucet_nacti_token(store).text, "null");
    auto del = ucet_smaz_token(store);
    EXPECT_TRUE(del.ok);
    EXPECT_EQ(del.text, "null");

    // Quotes, a backslash, a newline, a control character and text beyond ASCII all have to
    // survive JSON escaping. The answer is parsed before it is compared, because one string can be
    // escaped in several valid ways.
    const std::string token = "první \"token\" \\ 🐎\n\u0001";
    EXPECT_EQ(ucet_uloz_token(store, "old").text, "null");
    auto stored = ucet_uloz_token(store, token);
    EXPECT_TRUE(stored.ok);
    EXPECT_EQ(stored.text, "null");
    // Still one entry after two stores, so the second replaced "old" instead of adding to it.
    ASSERT_EQ(store.secrets.size(), 1u);
    EXPECT_EQ(store.secrets.at(token_key), token);

    auto read = ucet_nacti_token(store);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(nlohmann::json::parse(read.text), nlohmann::json(token));

    EXPECT_TRUE(ucet_smaz_token(store).ok);
    EXPECT_TRUE(store.secrets.empty());
    EXPECT_EQ(ucet_nacti_token(store).text, "null");
}

TEST(UcetToken, RefusesATokenLongerThan2560BytesAsUtf16AndKeepsTheOldOne)
{
    const std::string horse = "\U0001F40E"; // two UTF-16 units
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    struct Case {
        const char* why;
        std::string token;
        bool fits;
    };
    // The limit counts UTF-16 bytes, two per unit: 1280 units make 2560 bytes and fit, 1281 make
    // 2562 and do not. "é" takes two bytes in UTF-8 but one unit here, so 1280 of them fit. A
    // horse takes two units, so 640 of them fill the limit and one more "a" breaks it.
    const Case cases[] = {
        {"1280 ASCII", std::string(1280, 'a'), true},
        {"1281 ASCII", std::string(1281, 'a'), false},
        {"1280 two-byte letters", repeat("é", 1280), true},
        {"1281 two-byte letters", repeat("é", 1281), false},
        {"640 surrogate pairs", repeat(horse, 640), true},
        {"640 surrogate pairs and one more", repeat(horse, 640) + "a", false},
        {"empty", "", true},
    };
    for (const auto& c : cases) {
        FakeCredentialStore store;
        // An earlier secret is put in place so that a refused store can be seen to leave it
        // untouched.
        store.secrets[token_key] = "previous";
        auto answer = ucet_uloz_token(store, c.token);
        EXPECT_EQ(answer.ok, c.fits) << c.why;
        if (c.fits) {
            EXPECT_EQ(store.secrets.at(token_key), c.token) << c.why;
        } else {
            EXPECT_EQ(answer.text,
                "kod:interni|Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars")
                << c.why;
            EXPECT_EQ(store.secrets.at(token_key), "previous") << c.why;
        }
    }
}

TEST(UcetToken, StoreErrorsBecomeInternalErrorTexts)
{
    const CredentialError errors[] = {
        CredentialError::no_access("Cannot autolaunch D-Bus without X11 $DISPLAY"),
        CredentialError::store_failed("No such secret collection at path: /"),
        CredentialError::bad_encoding(),
        CredentialError::ambiguous(2, "/a, /b"),
        CredentialError::invalid("user", "empty"),
    };
    using Command = std::function<CommandAnswer(FakeCredentialStore&)>;
    const std::pair<const char*, Command> commands[] = {
        {"uloz", [](FakeCredentialStore& s) { return ucet_uloz_token(s, "t"); }},
        {"nacti", [](FakeCredentialStore& s) { return ucet_nacti_token(s); }},
        {"smaz", [](FakeCredentialStore& s) { return ucet_smaz_token(s); }},
    };
    for (const auto& error : errors) {
        for (const auto& [name, run] : commands) {
            // Each error is tried in two places, when the entry is obtained and when the operation
            // on it runs. Five errors, three commands and two places give 30 runs, each with a
            // fresh store.
            for (bool at_entry : {true, false}) {
                FakeCredentialStore store;
                store.secrets[token_key] = "kept";
                (at_entry ? store.entry_error : store.operation_error) = error;
                auto answer = run(store);
                EXPECT_FALSE(answer.ok) << name;
                // This shows only that the description is passed on behind the prefix, and would
                // hold for any wording. The literal comparisons after the loop pin the wording
                // itself.
                EXPECT_EQ(answer.text, "kod:interni|" + error.description) << name;
                EXPECT_EQ(store.secrets.at(token_key), "kept") << name;
            }
        }
    }
    // The texts themselves, as the pages show them.
    EXPECT_EQ(errors[0].description, "Couldn't access platform secure storage: Cannot autolaunch D-Bus without X11 $DISPLAY");
    EXPECT_EQ(errors[1].description, "Platform secure storage failure: No such secret collection at path: /");
    EXPECT_EQ(errors[2].description, "Data is not UTF-8 encoded");
    EXPECT_EQ(errors[3].description, "Entry is matched by 2 credentials: /a, /b");
    EXPECT_EQ(errors[4].description, "Attribute user is invalid: empty");

    // A missing entry is no failure for reading or deleting, but storing that fails so is.
    FakeCredentialStore store;
    store.operation_error = CredentialError::no_entry();
    EXPECT_EQ(ucet_nacti_token(store).text, "null");
    EXPECT_EQ(ucet_smaz_token(store).text, "null");
    EXPECT_EQ(ucet_uloz_token(store, "t").text, "kod:interni|No matching entry found in secure storage");
}

TEST(UcetNazevPc, ComputerNameUnlessUnsetInvalidOrBlank)
{
    // Blank covers Unicode spaces such as U+3000 and U+00A0 as well as ASCII ones, and bytes that
    // are not UTF-8 also fall back to "PC". A name with visible characters comes back unchanged,
    // so "  herní pc " keeps its outer spaces.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "PC"},
        {"", "PC"},
        {"   ", "PC"},
        {" \t\r\n", "PC"},
        {"\u3000\u00a0", "PC"},
        {"\xff\xfe", "PC"},
        {"HERNI-PC", "HERNI-PC"},
        {"  herní pc ", "  herní pc "},
        {"Počítač", "Počítač"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(device_name_from(value), expected) << value.value_or("<unset>");

    // The real name differs from machine to machine, so only the form is checked: a JSON string.
    auto answer = ucet_nazev_pc();
    ASSERT_TRUE(answer.ok);
    EXPECT_TRUE(nlohmann::json::parse(answer.text).is_string()) << answer.text;
}

// Counts the entries of Linux's /proc/self/fd. The descriptor opened for the listing is counted
// too, but equally in every call, so two results can be compared.
std::size_t open_descriptors()
{
    std::size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// Events arrive from another thread, so this polls for up to five seconds of real time and then
// reports whether enough have come.
bool wait_for_events(const test::RecordingEmitter& events, std::size_t count)
{
    auto until = std::chrono::steady_clock::now() + 5s;
    while (events.events().size() < count && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    return events.events().size() >= count;
}

TEST(UcetCekejNaPrihlaseni, EachCallServesItsOwnPort)
{
    auto shared = std::make_shared<test::RecordingEmitter>();
    test::RecordingEmitter& events = *shared;
    auto first = ucet_cekej_na_prihlaseni(shared);
    auto second = ucet_cekej_na_prihlaseni(shared);
    ASSERT_TRUE(first.ok) << first.text;
    ASSERT_TRUE(second.ok) << second.text;

    // The number is read as 32 bits and checked against 1 to 65535 before it is narrowed, since
    // the cast would silently wrap a larger value into a plausible port.
    auto port_of = [](const CommandAnswer& a) {
        auto j = nlohmann::json::parse(a.text);
        EXPECT_TRUE(j.is_number_unsigned()) << a.text;
        auto p = j.get<std::uint32_t>();
        EXPECT_GE(p, 1u);
        EXPECT_LE(p, 65535u);
        return static_cast<std::uint16_t>(p);
    };
    std::uint16_t p1 = port_of(first), p2 = port_of(second);
    EXPECT_NE(p1, p2);

    // The second port is asked first, which is why c2 is expected ahead of c1 in the events. It
    // also shows that neither server waits for the other.
    EXPECT_EQ(test::status_line(test::http_exchange(p2, "GET /zv-prihlaseni?code=c2&state=s2 HTTP/1.1\r\n\r\n")),
        "HTTP/1.1 200 OK");
    // The refused POST must leave this server listening, or the GET to the same port would fail.
    EXPECT_EQ(test::status_line(test::http_exchange(p1, "POST /zv-prihlaseni?code=c1&state=s1 HTTP/1.1\r\n\r\n")),
        "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(test::status_line(test::http_exchange(p1, "GET /zv-prihlaseni?code=c1&state=s1 HTTP/1.1\r\n\r\n")),
        "HTTP/1.1 200 OK");

    // Both threads must be done with the emitter before it goes.
    ASSERT_TRUE(wait_for_events(events, 2));
    auto got = events.events();
    EXPECT_EQ(got[0].payload, R"({"code":"c2","state":"s2"})");
    EXPECT_EQ(got[1].payload, R"({"code":"c1","state":"s1"})");
}

TEST(UcetCekejNaPrihlaseni, ThreadThatCannotStartClosesTheListenerAndAnswersTheError)
{
    auto events = std::make_shared<test::RecordingEmitter>();
    // Taken before the command opens its listener, so an equal count at the end means that the
    // failed start left no descriptor open.
    const std::size_t before = open_descriptors();
    bool asked = false;
    // The thread starter is replaced by one that drops the body and reports EAGAIN, the error a
    // system gives when it cannot create another thread. The flag proves that the command got as
    // far as asking for one.
    auto answer = ucet_cekej_na_prihlaseni(
        events,
        [&](ThreadBody) -> Result<void> {
            asked = true;
            return Error::from_errno(EAGAIN);
        },
        LoginServerTiming{});
    EXPECT_TRUE(asked);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.text, "kod:interni|" + Error::from_errno(EAGAIN).display());
    EXPECT_EQ(open_descriptors(), before);
}

} // namespace
} // namespace zv
