/*
 * Tests the store facility at three levels: which names it takes, how one file is read from disk,
 * and the commands a page sends. The command tests run over a folder inside a temporary one, send
 * JSON arguments, and check both the answer text and what lies on disk. A file is named by path
 * only in load and get_store; the other commands take the number that load answered, so load comes
 * first. Stored contents are compared as parsed JSON, where spacing and key order don't count,
 * while copies of corrupt files must match as exact text.
 */
#include "shell/facility/store.hpp"
#include "shell/facility/store_soubor.hpp"

#include "podpora/docasna_slozka.hpp"
#include "podpora/fake_facility_host.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace zv::facility {
namespace {

using nlohmann::json;
using test::call_facility;

TEST(StoreNames, OnlyPlainNamesInsideTheFolderAreTaken)
{
    struct Case {
        std::string name;
        // Whether reserved Windows device names are refused too. NUL.json is refused with true and
        // taken with false; console.json is taken even with true, because the part before the dot
        // must be the device name itself and not merely begin like one.
        bool devices;
        bool ok;
    };
    // The name with a zero byte is built with its length, 3; from the bare literal the string
    // would end after "a" and the row would test a valid name.
    const Case cases[] = {
        {"nastaveni.json", false, true},
        {"poe2-cache.json", false, true},
        {"bez-pripony", false, true},
        {"", false, false},
        {".", false, false},
        {"..", false, false},
        {"../nastaveni.json", false, false},
        {"slozka/soubor.json", false, false},
        {"/etc/passwd", false, false},
        {"..\\nastaveni.json", false, false},
        {"C:soubor.json", false, false},
        {"soubor.json:stream", false, false},
        {std::string("a\0b", 3), false, false},
        {"radek\n.json", false, false},
        {"tecka.", false, false},
        {" mezera.json", false, false},
        {"nastaveni.json.tmp", false, false},
        {"NUL.json", true, false},
        {"com1", true, false},
        {"NUL.json", false, true},
        {"console.json", true, true},
        {std::string(201, 'a'), false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check_store_name(c.name, c.devices).ok(), c.ok) << c.name << " devices=" << c.devices;
}

TEST(StoreFiles, AFileThatIsNotOneObjectIsMovedAsideOnceAndReadsAsEmpty)
{
    test::TempFolder dir;
    // Broken JSON, an array, an empty file and a bare string: two of these are valid JSON, but a
    // store file must hold an object, so they go the same way as the broken ones.
    for (std::string_view text : {"{nedokonceny", "[1, 2]", "", "\"text\""}) {
        dir.write("mapy.json", text);
        auto r = read_store_file(dir / "mapy.json");
        ASSERT_TRUE(r.ok()) << r.error().display();
        EXPECT_TRUE(r.value().object.empty());
        ASSERT_TRUE(r.value().moved_aside.has_value()) << text;
        EXPECT_FALSE(std::filesystem::exists(dir / "mapy.json"));
        EXPECT_EQ(dir.read(r.value().moved_aside->filename().string()), text);
        // Read again: nothing more is moved, the earlier copies stay.
        auto again = read_store_file(dir / "mapy.json");
        // The first read moved the file away, so this one meets a missing file, which is no error
        // and reads as empty with nothing to move.
        ASSERT_TRUE(again.ok());
        EXPECT_FALSE(again.value().moved_aside.has_value());
    }
    // Four rounds on one name leave four copies: the first gets the plain suffix and the fourth
    // ends in -4, so a later corrupt file doesn't overwrite an earlier copy.
    EXPECT_TRUE(std::filesystem::exists(dir / "mapy.json.corrupt"));
    EXPECT_TRUE(std::filesystem::exists(dir / "mapy.json.corrupt-4"));

    dir.write("ok.json", R"({"a": 1})");
    auto ok = read_store_file(dir / "ok.json");
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.value().object, json({{"a", 1}}));
    EXPECT_FALSE(ok.value().moved_aside.has_value());
}

class StoreFacilityTest : public ::testing::Test {
protected:
    // Sends one command as if from the given window. On success the answer text is JSON, so
    // callers parse it or compare it literally; on failure it is a plain message.
    CommandAnswer call(std::string command, json args, std::string window = "main")
    {
        return call_facility(*m_store, std::move(window), std::move(command), std::move(args));
    }
    // Opens a store and gives its handle, or 0 after a recorded failure. It uses EXPECT because
    // the ASSERT macros return without a value and don't compile in a function that returns one.
    std::uint64_t load(std::string name, std::string window = "main")
    {
        auto a = call("load", {{"path", name}}, std::move(window));
        EXPECT_TRUE(a.ok) << a.text;
        return a.ok ? json::parse(a.text).get<std::uint64_t>() : 0;
    }

    // The order of these three members matters: the folder path is made from the temporary folder
    // and the store from that path. Destruction runs backwards, so the store is gone before its
    // folder is removed.
    test::TempFolder m_dir;
    std::filesystem::path m_folder = m_dir / "cz.brindlemoor.app";
    std::unique_ptr<Facility> m_store = make_store_facility_in(m_folder);
};

TEST_F(StoreFacilityTest, OneHandlePerFileIsSharedByEveryWindowAndEveryChangeIsInTheFile)
{
    auto main_rid = load("nastaveni.json");
    auto overlay_rid = load("nastaveni.json", "overlay-boj");
    EXPECT_EQ(main_rid, overlay_rid);
    EXPECT_NE(load("mapy.json"), main_rid);
    EXPECT_EQ(json::parse(call("get_store", {{"path", "nastaveni.json"}}).text), main_rid);
    // get_store only looks up a store that is already open; for a name not loaded before it
    // answers null instead of opening it.
    EXPECT_EQ(call("get_store", {{"path", "checklist.json"}}).text, "null");

    // get answers a pair, the value and whether the key exists, so a missing key [null,false] can
    // be told from a key that holds null.
    EXPECT_EQ(call("get", {{"rid", main_rid}, {"key", "nastaveni"}}).text, R"([null,false])");
    ASSERT_TRUE(call("set", {{"rid", main_rid}, {"key", "nastaveni"}, {"value", {{"jazyk", "de"}}}}).ok);
    ASSERT_TRUE(call("set", {{"rid", main_rid}, {"key", "pocetEventu"}, {"value", 6}}).ok);
    EXPECT_EQ(json::parse(call("get", {{"rid", overlay_rid}, {"key", "nastaveni"}}, "overlay-boj").text),
              json::parse(R"([{"jazyk":"de"},true])"));
    // No save was called: with the default options each of the two set calls has already reached
    // the file.
    EXPECT_EQ(json::parse(m_dir.read("cz.brindlemoor.app/nastaveni.json")),
              json::parse(R"({"nastaveni":{"jazyk":"de"},"pocetEventu":6})"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "nastaveni.json.tmp"));

    EXPECT_EQ(call("length", {{"rid", main_rid}}).text, "2");
    EXPECT_EQ(json::parse(call("keys", {{"rid", main_rid}}).text), json::parse(R"(["nastaveni","pocetEventu"])"));
    EXPECT_EQ(json::parse(call("entries", {{"rid", main_rid}}).text),
              json::parse(R"([["nastaveni",{"jazyk":"de"}],["pocetEventu",6]])"));
    EXPECT_EQ(call("has", {{"rid", main_rid}, {"key", "pocetEventu"}}).text, "true");
    // The answer tells whether the key was there, so deleting the same key twice gives true and
    // then false, and neither is an error.
    EXPECT_EQ(call("delete", {{"rid", main_rid}, {"key", "pocetEventu"}}).text, "true");
    EXPECT_EQ(call("delete", {{"rid", main_rid}, {"key", "pocetEventu"}}).text, "false");
    EXPECT_EQ(json::parse(m_dir.read("cz.brindlemoor.app/nastaveni.json")), json::parse(R"({"nastaveni":{"jazyk":"de"}})"));

    // A change made outside while open comes back with reload; clear empties the file too.
    m_dir.write("cz.brindlemoor.app/nastaveni.json", R"({"venku":1})");
    ASSERT_TRUE(call("reload", {{"rid", main_rid}}).ok);
    EXPECT_EQ(json::parse(call("values", {{"rid", main_rid}}).text), json::parse("[1]"));
    ASSERT_TRUE(call("clear", {{"rid", main_rid}}).ok);
    EXPECT_EQ(json::parse(m_dir.read("cz.brindlemoor.app/nastaveni.json")), json::object());
}

TEST_F(StoreFacilityTest, DefaultsFillANewFileAndResetBringsThemBack)
{
    auto a = call("load", {{"path", "cache.json"}, {"options", {{"defaults", {{"kdy", 0}}}, {"autoSave", false}}}});
    ASSERT_TRUE(a.ok) << a.text;
    auto rid = json::parse(a.text);
    // A default counts as an existing key, hence true, although no file has been written yet.
    EXPECT_EQ(call("get", {{"rid", rid}, {"key", "kdy"}}).text, "[0,true]");
    ASSERT_TRUE(call("set", {{"rid", rid}, {"key", "kdy"}, {"value", 5}}).ok);
    // Without saving on change, only save writes.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "cache.json"));
    ASSERT_TRUE(call("save", {{"rid", rid}}).ok);
    EXPECT_EQ(json::parse(m_dir.read("cz.brindlemoor.app/cache.json")), json({{"kdy", 5}}));
    ASSERT_TRUE(call("reset", {{"rid", rid}}).ok);
    // The value went from the default 0 to 5 by set, 5 was saved, and reset brings back the 0
    // given to load, not the 5 in the file.
    EXPECT_EQ(call("get", {{"rid", rid}, {"key", "kdy"}}).text, "[0,true]");
}

TEST_F(StoreFacilityTest, ACorruptFileIsKeptAsideAndNotOverwrittenSilently)
{
    std::filesystem::create_directories(m_folder);
    m_dir.write("cz.brindlemoor.app/ucet.json", "{\"jmeno\": ");
    auto rid = load("ucet.json");
    EXPECT_EQ(call("get", {{"rid", rid}, {"key", "jmeno"}}).text, "[null,false]");
    ASSERT_TRUE(call("set", {{"rid", rid}, {"key", "jmeno"}, {"value", "Kael"}}).ok);
    // The broken text survives beside the new file: it was set aside before the set wrote to
    // ucet.json, so the user's data can still be recovered by hand.
    EXPECT_EQ(m_dir.read("cz.brindlemoor.app/ucet.json.corrupt"), "{\"jmeno\": ");
    EXPECT_EQ(json::parse(m_dir.read("cz.brindlemoor.app/ucet.json")), json({{"jmeno", "Kael"}}));
}

TEST_F(StoreFacilityTest, NamesOutsideTheFolderAndUnknownHandlesAreRefused)
{
    for (const char* name : {"../venku.json", "/tmp/venku.json", "a/b.json", "..", ""}) {
        auto a = call("load", {{"path", name}});
        EXPECT_FALSE(a.ok) << name;
        // The message must speak of the store name, which shows that the name itself was refused
        // and not that opening some file failed.
        EXPECT_NE(a.text.find("store name"), std::string::npos) << a.text;
    }
    // From the store folder, ../venku.json would land directly in the temporary folder, so that is
    // where a file that got out would show.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "venku.json"));
    EXPECT_FALSE(call("load", json::object()).ok);
    // The loads above were refused, so no store is open in this test and 99 can't be a handle.
    auto unknown = call("get", {{"rid", 99}, {"key", "x"}});
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.text, "no open store with the handle 99");
    auto rid = load("a.json");
    auto no_key = call("set", {{"rid", rid}, {"value", 1}});
    EXPECT_FALSE(no_key.ok);
    EXPECT_EQ(no_key.text, "invalid args `key` for command `set`: expected a text");
}

TEST_F(StoreFacilityTest, AFolderInTheFilesPlaceIsAnErrorAndIsLeftAlone)
{
    // The inner folder makes it visible if the outer one were moved, emptied or replaced.
    std::filesystem::create_directories(m_folder / "mapy.json" / "uvnitr");
    auto a = call("load", {{"path", "mapy.json"}});
    EXPECT_FALSE(a.ok);
    EXPECT_NE(a.text.find("is not a file"), std::string::npos) << a.text;
    EXPECT_TRUE(std::filesystem::is_directory(m_folder / "mapy.json" / "uvnitr"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "mapy.json.corrupt"));
}

TEST_F(StoreFacilityTest, AFileThatCannotBeReadIsAnErrorAndIsLeftAlone)
{
    std::filesystem::create_directories(m_folder);
    m_dir.write("cz.brindlemoor.app/zamceny.json", R"({"a":1})");
    std::filesystem::permissions(m_folder / "zamceny.json", std::filesystem::perms::none);
    // A user such as root can read the file despite its permissions, and then the error can't be
    // provoked. The permissions are given back before the skip as well.
    if (std::ifstream(m_folder / "zamceny.json").is_open()) {
        std::filesystem::permissions(m_folder / "zamceny.json", std::filesystem::perms::owner_all);
        GTEST_SKIP() << "this user reads every file";
    }
    // EXPECT and not ASSERT, so that a failure still goes on to the next line, which restores the
    // permissions; the final comparison needs them to read the file.
    EXPECT_FALSE(call("load", {{"path", "zamceny.json"}}).ok);
    std::filesystem::permissions(m_folder / "zamceny.json", std::filesystem::perms::owner_all);
    EXPECT_EQ(m_dir.read("cz.brindlemoor.app/zamceny.json"), R"({"a":1})");
}

} // namespace
} // namespace zv::facility
