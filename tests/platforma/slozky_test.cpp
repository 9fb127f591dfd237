/*
 * Checks which folders a user's data and temporary files get on a POSIX system, and that private
 * folders are made and repaired. Lookups are steered through environment variables, which are
 * shared by the whole process, so a scope guard sets them and puts the old values back. The tests
 * that touch the disk work under a fresh folder from mkdtemp.
 */
#include "platforma/slozky.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::platforma {
namespace {

class EnvVar {
public:
    EnvVar(const char* name, const char* value) : m_name(name)
    {
        // getenv points into the environment, which the next call may change, so the old text is
        // copied first.
        if (const char* old = std::getenv(name))
            m_old = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~EnvVar() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

private:
    // Only the pointer is kept, so the name must outlive the guard; the callers pass literals.
    const char* m_name;
    // Empty when the variable was unset. That differs from an empty string, which the destructor
    // sets again instead of unsetting the name.
    std::optional<std::string> m_old;
};

TEST(LocalDataFolder, FollowsXdgDataHomeOnlyWhenAbsolute)
{
    struct Case {
        const char* xdg;
        const char* home;
        std::optional<std::string> want;
    };
    // A relative or empty XDG_DATA_HOME counts as unset: "relative/x" with HOME=/home/u gives
    // /home/u/.local/share. Without an absolute HOME to fall back on, the call fails.
    const Case cases[] = {
        {"/data/x", "/home/u", "/data/x"},
        {"relative/x", "/home/u", "/home/u/.local/share"},
        {"", "/home/u", "/home/u/.local/share"},
        {nullptr, "/home/u", "/home/u/.local/share"},
        {nullptr, nullptr, std::nullopt},
        {nullptr, "not/absolute", std::nullopt},
    };
    for (const auto& c : cases) {
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EnvVar home("HOME", c.home);
        auto r = local_data_folder();
        ASSERT_EQ(r.ok(), c.want.has_value()) << (c.xdg ? c.xdg : "(unset)");
        if (c.want) {
            EXPECT_EQ(r.value(), std::filesystem::path(*c.want));
        }
    }
}

TEST(PrivateTempFolder, IsMadeForTheUserAloneAndRepairedWhenOpen)
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/zv-tmp-XXXXXX";
    std::filesystem::path base = ::mkdtemp(tmpl);
    EnvVar tmp("TMPDIR", base.c_str());
    auto first = private_temp_folder();
    ASSERT_TRUE(first.ok()) << first.error().display();
    EXPECT_EQ(first.value().parent_path(), base);
    struct stat st{};
    ASSERT_EQ(::stat(first.value().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());

    ::chmod(first.value().c_str(), 0777);
    auto again = private_temp_folder();
    ASSERT_TRUE(again.ok());
    ASSERT_EQ(::stat(again.value().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A file (or a link) in its place is not a folder we can trust.
    std::filesystem::remove_all(first.value());
    // The link leads to an existing directory, so a check that followed links would see a folder
    // here.
    std::filesystem::create_symlink("/", first.value());
    EXPECT_FALSE(private_temp_folder().ok());
    // remove_all does not follow links: the link goes, the root folder it points to stays.
    std::filesystem::remove_all(base);
}

TEST(CreatePrivateFolder, MakesMissingParents)
{
    char tmpl[] = "/tmp/zv-mk-XXXXXX";
    std::filesystem::path base = ::mkdtemp(tmpl);
    auto deep = base / "a" / "b" / "cz.brindlemoor.app";
    ASSERT_TRUE(create_private_folder(deep).ok());
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_TRUE(create_private_folder(deep).ok());
    std::filesystem::remove_all(base);
}

} // namespace
} // namespace zv::platforma
