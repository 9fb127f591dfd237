/*
 * Checks where the game's log is looked for on a Linux host and which of those places count.
 * Search roots come from HOME and WINEPREFIX; a Steam folder can name more libraries in its
 * libraryfolders.vdf, and Windows paths found under a Wine prefix are turned into host paths. The
 * candidates keep the order in which they are tried, and the finder keeps those that are existing
 * files, each once. The fixture replaces both variables, and its tests build the folders they
 * need.
 */
#include "poe2/klient_txt_hledani.hpp"

#include "poe2/pomocne.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

using Paths = std::vector<std::filesystem::path>;

std::filesystem::path game_log(const std::filesystem::path& library)
{
    return library / "steamapps/common/Path of Exile 2/logs/Client.txt";
}

// Paths go in as given, so Windows paths must arrive with their backslashes already doubled, the
// way the format escapes them. The other keys are there for the parser to skip.
std::string vdf_with_paths(const std::vector<std::string>& paths)
{
    std::string text = "\"libraryfolders\"\r\n{\r\n";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        text += "\t\"" + std::to_string(i) + "\"\r\n\t{\r\n";
        text += "\t\t\"path\"\t\t\"" + paths[i] + "\"\r\n";
        text += "\t\t\"label\"\t\t\"\"\r\n\t\t\"apps\"\r\n\t\t{\r\n\t\t\t\"2694490\"\t\t\"4512\"\r\n\t\t}\r\n\t}\r\n";
    }
    return text + "}\r\n";
}

TEST(LibraryFoldersVdf, TakesEveryPathLineInFileOrder)
{
    // The key must be exactly path in lower case: Path, paths and a label whose value is path add
    // nothing. Surrounding quotes are stripped even when there are several, doubled backslashes
    // become single, and a path key without a value yields an empty string.
    std::string text = vdf_with_paths({"C:\\\\Program Files (x86)\\\\Steam", "D:\\\\SteamLibrary"})
        + "\"Path\"  \"E:\\\\Upper\"\n"
        + "\"paths\" \"E:\\\\Plural\"\n"
        + "  \"path\"   \"\"\"/home/u/.local/share/Steam\"\"  \n"
        + "\"path\" \"\\\\\\\\server\\\\share\"\n"
        + "\"label\" \"path\"\n"
        + "\"path\"";
    std::vector<std::string> expected = {
        "C:\\Program Files (x86)\\Steam",
        "D:\\SteamLibrary",
        "/home/u/.local/share/Steam",
        "\\\\server\\share",
        "",
    };
    EXPECT_EQ(parse_library_folders_vdf(text), expected);
    EXPECT_TRUE(parse_library_folders_vdf("").empty());
}

TEST(WinePaths, DrivesLeadThroughThePrefix)
{
    test::TempFolder prefix;
    // While the prefix has no dosdevices entry for it, C: falls back to drive_c, so this check has
    // to run before the link below is made.
    EXPECT_EQ(wine_host_path(prefix.path(), "C:\\Program Files (x86)\\Steam"),
        prefix / "drive_c" / "Program Files (x86)" / "Steam");
    std::filesystem::create_directories(prefix / "dosdevices");
    std::filesystem::create_directories(prefix / "drive_c");
    std::filesystem::create_directory_symlink("../drive_c", prefix / "dosdevices/c:");
    EXPECT_EQ(wine_host_path(prefix.path(), "c:\\Games"), prefix / "dosdevices/c:/Games");
    // D: has no such fallback: it maps to dosdevices in lower case although no such link exists.
    // Mixed separators are accepted and the trailing one is dropped.
    EXPECT_EQ(wine_host_path(prefix.path(), "D:/Steam\\\\Library\\"), prefix / "dosdevices/d:/Steam/Library");
    EXPECT_EQ(wine_host_path(prefix.path(), "E:"), prefix / "dosdevices/e:");
    // A usable path needs one letter, a colon, and then a separator or the end. That rules out
    // network shares, host paths, two-letter drives and C:x, which Windows reads relative to the
    // drive's current folder.
    for (std::string_view text : {"", "C", "\\\\server\\share", "/home/u/Steam", "CD:\\x", "C:x", "1:\\x"})
        EXPECT_FALSE(wine_host_path(prefix.path(), text).has_value()) << text;
}

class FakeHome : public ::testing::Test {
protected:
    std::filesystem::path home() const { return m_home.path(); }
    std::filesystem::path native() const { return home() / ".local/share/Steam"; }

    // Declared ahead of the environment members: members are initialised in order, and m_home_env
    // needs the path of m_home.
    test::TempFolder m_home;
    test::TempFolder m_elsewhere;
    test::ScopedEnv m_home_env{"HOME", m_home.path().string()};
    // With WINEPREFIX unset the search falls back to .wine in the home folder.
    test::ScopedEnv m_prefix_env{"WINEPREFIX", std::nullopt};
};

TEST_F(FakeHome, EverySteamAndTheWinePrefixInOrderEachFileOnce)
{
    std::filesystem::path library = m_elsewhere / "Library1";
    std::filesystem::path wine_d = m_elsewhere / "WineD";
    std::filesystem::path wine = home() / ".wine";

    test::write_file(game_log(native()), "n");
    test::write_file(game_log(library), "l");
    // The library list names the Steam folder itself and one library twice.
    test::write_file(native() / "steamapps/libraryfolders.vdf",
        vdf_with_paths({native().string(), library.string(), library.string() + "/"}));
    std::filesystem::create_directories(home() / ".steam");
    // This link makes the native log reachable by a second path, so it has to be reported once,
    // under the path tried first.
    std::filesystem::create_directory_symlink(native(), home() / ".steam/steam");

    std::filesystem::path flatpak = home() / ".var/app/com.valvesoftware.Steam/.local/share/Steam";
    test::write_file(game_log(flatpak), "f");
    // A folder where the log should be is no log.
    std::filesystem::create_directories(game_log(home() / "snap/steam/common/.local/share/Steam"));

    // This log lies outside the prefix and is reached through the d: link. The result keeps the
    // path through the link, not wine_d.
    test::write_file(game_log(wine_d / "Games/Steam"), "w");
    std::filesystem::create_directories(wine / "dosdevices");
    std::filesystem::create_directory_symlink(wine_d, wine / "dosdevices/d:");
    test::write_file(wine / "drive_c/Program Files (x86)/Steam/steamapps/libraryfolders.vdf",
        vdf_with_paths({"C:\\\\Program Files (x86)\\\\Steam", "D:\\\\Games\\\\Steam"}));
    std::filesystem::path wine_default = wine / "drive_c/Program Files (x86)/Grinding Gear Games/Path of Exile 2/logs/Client.txt";
    test::write_file(wine_default, "d");

    Paths expected = {
        game_log(native()),
        game_log(library),
        game_log(flatpak),
        game_log(wine / "dosdevices/d:/Games/Steam"),
        wine_default,
    };
    EXPECT_EQ(find_client_txt_files(platforma::game_search_roots()), expected);
}

TEST_F(FakeHome, CandidatesComeInTheOrderTheyAreTriedAndABadListAddsNone)
{
    std::filesystem::path prefix = m_elsewhere / "prefix";
    // Replaces the fixture's unset value, so .wine is not among the expected places.
    test::ScopedEnv prefix_env("WINEPREFIX", prefix.string());
    std::filesystem::path library = m_elsewhere / "Lib";
    test::write_file(native() / "steamapps/libraryfolders.vdf", vdf_with_paths({library.string()}));
    // Not UTF-8: the whole list is ignored.
    std::filesystem::path flatpak = home() / ".var/app/com.valvesoftware.Steam/.local/share/Steam";
    test::write_file(flatpak / "steamapps/libraryfolders.vdf", vdf_with_paths({"/mnt/lib"}) + "\xFF");

    // Candidates need not exist: none of these logs is written, so the finder returns nothing
    // below. A library comes directly after the Steam folder whose list names it. The flatpak
    // folder itself stays a candidate, while /mnt/lib from its rejected list does not appear.
    Paths expected = {
        game_log(native()),
        game_log(library),
        game_log(home() / ".steam/steam"),
        game_log(flatpak),
        game_log(home() / "snap/steam/common/.local/share/Steam"),
        game_log(prefix / "drive_c/Program Files (x86)/Steam"),
        prefix / "drive_c/Program Files (x86)/Grinding Gear Games/Path of Exile 2/logs/Client.txt",
    };
    EXPECT_EQ(client_txt_candidates(platforma::game_search_roots()), expected);
    EXPECT_TRUE(find_client_txt_files(platforma::game_search_roots()).empty());
}

TEST(GameSearchRoots, NoHomeAndNoPrefixMeansNoPlaces)
{
    test::ScopedEnv home("HOME", std::nullopt);
    test::ScopedEnv prefix("WINEPREFIX", std::nullopt);
    // The default prefix lies in the home folder, so without either variable nothing is left to
    // search. A path relative to the current folder must not slip in instead.
    platforma::GameSearchRoots roots = platforma::game_search_roots();
    EXPECT_TRUE(roots.steam_folders.empty());
    EXPECT_TRUE(roots.program_folders.empty());
    EXPECT_TRUE(find_client_txt_files(roots).empty());
}

} // namespace
} // namespace zv
