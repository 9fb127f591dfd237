/*
 * Drives an Updater through check, download and install, with a local HTTPS service as the feed
 * and a small script in a temporary folder as the installed program. publish puts the new program,
 * its signature and the feed into the service's folder, and settings points an Updater at them.
 * The tests then look at the script and at the names lying beside it, to see whether it was
 * replaced whole or left alone. check has to run first, because it hands out the id that download
 * and install take.
 */
#include "shell/aktualizace/aktualizator.hpp"

#include "podpora/docasna_slozka.hpp"
#include "podpora/fake_https_service.hpp"
#include "podpora/minisign_tool.hpp"
#include "spolecne/base64.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sys/stat.h>

namespace zv::aktualizace {
namespace {

class UpdaterTest : public ::testing::Test {
protected:
    UpdaterTest()
    {
        // The app folder holds nothing but the program, while the service and the keys live
        // elsewhere in the temporary folder. A file left over by an install therefore shows up in
        // files_beside_program.
        std::filesystem::create_directories(folder / "app");
        folder.write("app/zv-app", "#!/bin/sh\necho old\n");
        std::filesystem::permissions(program(), std::filesystem::perms(0755));
    }

    std::filesystem::path program() const { return folder / "app/zv-app"; }

    // Publishes `bytes` as version `version`, signed by `signer` (another
    // file's signature when sign_other is set), and names it in the feed.
    void publish(const std::string& version, const std::string& bytes, const test::MinisignKey& signer,
                 bool sign_other = false)
    {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file. Without that, the signing below could read an incomplete one.
        std::ofstream(service.files() / "zv-app-new", std::ios::binary) << bytes;
        std::ofstream(service.files() / "decoy", std::ios::binary) << "decoy";
        // With sign_other the signature is genuine and names the right program and version in its
        // trusted comment, but it covers the decoy's bytes, so only the comparison with the
        // download can expose it.
        std::string sig = signer.sign(service.files() / (sign_other ? "decoy" : "zv-app-new"), "file:zv-app " + version);
        // The doubled braces around the platform entry matter: a list of name and value pairs
        // becomes a JSON object, while a single pair without the outer braces would become an
        // array of two elements.
        nlohmann::json feed = {{"version", version},
                               {"notes", "Better"},
                               {"pub_date", "2026-12-01T10:00:00Z"},
                               {"platforms",
                                {{platform_key(),
                                  {{"url", service.origin() + "/files/zv-app-new"}, {"signature", base64_encode(sig)}}}}}};
        // Opening the file truncates it, so a second call in one test replaces the earlier feed.
        // The loops over versions and over bad signatures rely on this.
        std::ofstream(service.files() / "latest.json") << feed.dump();
    }

    // Returns a new value on each call, so a test can spoil one setting without touching the
    // others. Published versions are measured against the current_version given here, 0.5.11.
    UpdaterSettings settings()
    {
        UpdaterSettings s;
        s.endpoints = {service.origin() + "/files/latest.json"};
        s.pubkey = base64_encode(key.public_key());
        s.current_version = "0.5.11";
        s.target.program = program();
        s.target.temporary_folder = folder.path();
        s.extra_ca_file = service.cert().string();
        return s;
    }

    // The directory order is unspecified. A test that expects more than one name must sort the
    // result before comparing it.
    std::vector<std::string> files_beside_program() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder / "app"))
            names.push_back(e.path().filename().string());
        return names;
    }

    // Members are built in the order of declaration, so the folder must stay first: the service
    // and both keys receive paths inside it. It is also destroyed last, after they are gone.
    test::TempFolder folder;
    test::FakeHttpsService service{folder / "service"};
    test::MinisignKey key{folder.path(), "release"};
    test::MinisignKey other_key{folder.path(), "stranger"};
};

TEST_F(UpdaterTest, ANewerSignedVersionReplacesTheProgramInOneStep)
{
    publish("0.5.12", "#!/bin/sh\necho new\n", key);
    Updater updater(settings());
    auto found = updater.check({});
    ASSERT_TRUE(found.ok()) << found.error().message;
    ASSERT_TRUE(found.value().has_value());
    EXPECT_EQ(found.value()->version, "0.5.12");
    EXPECT_EQ(found.value()->current_version, "0.5.11");
    EXPECT_EQ(found.value()->notes, "Better");
    EXPECT_EQ(found.value()->date, "2026-12-01T10:00:00Z");

    // A reader of the old program keeps the old file: it is replaced by a rename, not rewritten.
    std::ifstream old_reader(program(), std::ios::binary);
    // Taken before the install, for comparing inode numbers later. The word struct is needed
    // because a function of the same name hides the type.
    struct stat before{};
    ::stat(program().c_str(), &before);

    // The callback's last call must report the full length: 10 bytes for the first line and 9 for
    // the second, 19 in all.
    std::size_t last_received = 0;
    auto installed = updater.download_and_install(found.value()->id, [&](std::size_t received, auto) {
        last_received = received;
    });
    ASSERT_TRUE(installed.ok()) << installed.error().message;
    EXPECT_FALSE(installed.value().program_must_exit);
    EXPECT_EQ(last_received, std::string("#!/bin/sh\necho new\n").size());
    EXPECT_EQ(folder.read("app/zv-app"), "#!/bin/sh\necho new\n");
    // Nothing was read from old_reader before this point, so the text comes through a file opened
    // before the replacement. A rewrite in place would show the new text here.
    std::string old_text((std::istreambuf_iterator<char>(old_reader)), {});
    EXPECT_EQ(old_text, "#!/bin/sh\necho old\n");

    struct stat after{};
    ::stat(program().c_str(), &after);
    // The old file is still held open, so its inode number cannot have been reused, and a replaced
    // file must show a different one.
    EXPECT_NE(before.st_ino, after.st_ino);
    // The mask drops the file type bits. The new file has to end up with the old one's mode, or
    // the program could no longer be started.
    EXPECT_EQ(after.st_mode & 0777, 0755u);
    EXPECT_EQ(files_beside_program(), std::vector<std::string>{"zv-app"});
}

// A real program is tens of MiB, more than any data file the project reads.
TEST_F(UpdaterTest, AProgramOfManyMegabytesIsInstalledWhole)
{
    // 40 shifted left by 20 is 40 * 1,048,576 = 41,943,040 bytes. The script line then replaces
    // exactly 10 characters, so the size stays the same.
    std::string big(40u << 20, 'z');
    big.replace(0, 10, "#!/bin/sh\n");
    publish("0.6.0", big, key);
    Updater updater(settings());
    auto found = updater.check({});
    ASSERT_TRUE(found.ok() && found.value().has_value());
    auto installed = updater.download_and_install(found.value()->id);
    ASSERT_TRUE(installed.ok()) << installed.error().message;
    EXPECT_EQ(std::filesystem::file_size(program()), big.size());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 40 MiB strings on a failure.
    EXPECT_TRUE(folder.read("app/zv-app") == big);
}

TEST_F(UpdaterTest, TheSameOrAnOlderVersionIsNoUpdate)
{
    // 0.5.9 is older although 9 sorts after 11 as text, and a pre-release ranks below its release.
    // The answer is a success holding no value, not an error.
    for (const char* version : {"0.5.11", "0.5.9", "0.5.11-rc.1"}) {
        publish(version, "x", key);
        Updater updater(settings());
        auto found = updater.check({});
        ASSERT_TRUE(found.ok()) << found.error().message;
        EXPECT_FALSE(found.value().has_value()) << version;
    }
}

TEST_F(UpdaterTest, BadlySignedDownloadsAreNeverWritten)
{
    // The first case has the right bytes under the wrong key, the second the right key over the
    // wrong bytes.
    struct Case {
        const char* what;
        const test::MinisignKey* signer;
        bool sign_other;
    } cases[] = {{"signed by another key", &other_key, false}, {"signature of another file", &key, true}};
    for (const auto& c : cases) {
        publish("0.5.12", "#!/bin/sh\necho evil\n", *c.signer, c.sign_other);
        Updater updater(settings());
        auto found = updater.check({});
        // check still reports the update: the signature is refused only once download_and_install
        // has the bytes to hold it against.
        ASSERT_TRUE(found.ok() && found.value().has_value()) << c.what;
        auto installed = updater.download_and_install(found.value()->id);
        ASSERT_FALSE(installed.ok()) << c.what;
        EXPECT_EQ(folder.read("app/zv-app"), "#!/bin/sh\necho old\n") << c.what;
        EXPECT_EQ(files_beside_program(), std::vector<std::string>{"zv-app"}) << c.what;
        // Nor can the refused download be installed afterwards.
        EXPECT_FALSE(updater.install(found.value()->id).ok()) << c.what;
    }
}

TEST_F(UpdaterTest, FeedFaultsAreErrorsAndNotUpdates)
{
    // One good feed serves all the blocks below, so each failure comes from the one setting its
    // block changes.
    publish("0.5.12", "x", key);
    {
        UpdaterSettings s = settings();
        s.pubkey.clear();
        EXPECT_FALSE(Updater(s).check({}).ok());
    }
    {
        UpdaterSettings s = settings();
        s.endpoints = {service.origin() + "/files/missing.json"};
        auto found = Updater(s).check({});
        ASSERT_FALSE(found.ok());
        EXPECT_NE(found.error().message.find("HTTP 404"), std::string::npos) << found.error().message;
    }
    {
        UpdaterSettings s = settings();
        // The feed lists only the platform of the running test. A platform it doesn't list is an
        // error, not the answer that no update exists.
        s.platform = "plan9-mips";
        EXPECT_FALSE(Updater(s).check({}).ok());
    }
    {
        // Plain HTTP is refused before any connection.
        UpdaterSettings s = settings();
        s.endpoints = {"http://127.0.0.1:" + std::to_string(service.port()) + "/files/latest.json"};
        EXPECT_FALSE(Updater(s).check({}).ok());
    }
    Updater updater(settings());
    // No check has run on this Updater, so it has handed out no id. Further down the id is known
    // but its download is missing, which has a message of its own.
    EXPECT_FALSE(updater.install(99).ok());
    auto found = updater.check({});
    ASSERT_TRUE(found.ok() && found.value().has_value());
    auto early = updater.install(found.value()->id);
    ASSERT_FALSE(early.ok());
    EXPECT_NE(early.error().message.find("not been downloaded"), std::string::npos);
}

// A rename that fails (here the target is a folder) removes the file written
// beside it and leaves the target alone.
TEST_F(UpdaterTest, AFailedReplaceLeavesNothingBehind)
{
    publish("0.5.12", "#!/bin/sh\necho new\n", key);
    // A regular file cannot be renamed over a folder. The file inside shows that the folder was
    // not emptied to make room.
    std::filesystem::create_directories(folder / "app/busy");
    folder.write("app/busy/inside", "kept");
    UpdaterSettings s = settings();
    s.target.program = folder / "app/busy";
    Updater updater(s);
    auto found = updater.check({});
    ASSERT_TRUE(found.ok() && found.value().has_value());
    // Download and install are separate calls here, so the failure is known to come from the
    // replacement and not from the network or the signature.
    ASSERT_TRUE(updater.download(found.value()->id).ok());
    EXPECT_FALSE(updater.install(found.value()->id).ok());
    EXPECT_EQ(folder.read("app/busy/inside"), "kept");
    auto names = files_beside_program();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"busy", "zv-app"}));
}

} // namespace
} // namespace zv::aktualizace
