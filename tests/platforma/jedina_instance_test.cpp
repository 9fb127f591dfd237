/*
 * Runs claim_single_instance against real Unix sockets in a fresh folder for each test. The first
 * claim on a path gets a listener; a later one gets none and passes its arguments and working
 * directory to the first. The listener's life decides who is first, so the tests hold the claim or
 * let it go out of scope on purpose.
 */
#include "platforma/jedina_instance.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zv::platforma {
namespace {

// Declared first in each test, so it is destroyed last and the folder outlives any listener whose
// socket lies in it.
class TempDir {
public:
    TempDir()
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/zv-instance-XXXXXX";
        m_path = ::mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Polls every 10 ms, so 3000 gives up to 300 tries; below 10 there is no try at all and the answer
// is empty.
std::optional<SecondInstanceMessage> accept_within(InstanceListener& l, int ms)
{
    for (int i = 0; i < ms / 10; ++i) {
        if (auto m = l.accept_one())
            return m;
        ::usleep(10000);
    }
    return std::nullopt;
}

TEST(SingleInstance, ALaterCopyHandsItsArgumentsToTheFirst)
{
    TempDir dir;
    auto sock = dir.path() / "app.instance";
    auto first = claim_single_instance(sock, {{"zv-app"}, "/"});
    ASSERT_TRUE(first.ok()) << first.error().display();
    ASSERT_TRUE(first.value().listener);

    // The later copy blocks until the first has taken the message, so it runs beside the accept.
    std::optional<Result<InstanceClaim>> second;
    std::thread later([&] { second.emplace(claim_single_instance(sock, {{"zv-app", "--skryte", "a b", ""}, "/home/x"})); });
    auto got = accept_within(*first.value().listener, 3000);
    // The join comes before any ASSERT on the results: an early return with the thread still
    // joinable would end the whole program, and second may be read only once the thread is done.
    later.join();

    ASSERT_TRUE(second && second->ok());
    EXPECT_FALSE(second->value().listener);
    ASSERT_TRUE(got);
    // The argument with a space and the empty one arrive as separate, unchanged entries.
    EXPECT_EQ(got->args, (std::vector<std::string>{"zv-app", "--skryte", "a b", ""}));
    EXPECT_EQ(got->cwd, "/home/x");
}

TEST(SingleInstance, AStaleSocketFileOfACrashedCopyIsTakenOver)
{
    TempDir dir;
    auto sock = dir.path() / "app.instance";
    {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, sock.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd); // bound, never listened: the file stays, nobody answers
    }
    ASSERT_TRUE(std::filesystem::exists(sock));
    auto claim = claim_single_instance(sock, {{"zv-app"}, "/"});
    ASSERT_TRUE(claim.ok()) << claim.error().display();
    EXPECT_TRUE(claim.value().listener);
}

TEST(SingleInstance, TheSocketGoesWithTheFirstCopy)
{
    TempDir dir;
    auto sock = dir.path() / "app.instance";
    {
        auto claim = claim_single_instance(sock, {{"zv-app"}, "/"});
        ASSERT_TRUE(claim.ok() && claim.value().listener);
        EXPECT_TRUE(std::filesystem::exists(sock));
    }
    // Leaving the block destroyed the claim and its listener, which takes the socket file along.
    EXPECT_FALSE(std::filesystem::exists(sock));
    auto again = claim_single_instance(sock, {{"zv-app"}, "/"});
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again.value().listener);
}

TEST(SingleInstance, GarbageFromAPeerIsIgnored)
{
    TempDir dir;
    auto sock = dir.path() / "app.instance";
    auto claim = claim_single_instance(sock, {{"zv-app"}, "/"});
    ASSERT_TRUE(claim.ok() && claim.value().listener);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, sock.c_str());
    // Connecting succeeds before anyone accepts, as the kernel queues the connection, so one
    // thread is enough here.
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Well-formed JSON of the wrong shape: args is a number where a list belongs.
    const char junk[] = "{\"args\": 5}";
    // The minus one leaves out the closing zero byte; the shutdown after it marks the end of the
    // message while the socket stays open.
    ASSERT_GT(::write(fd, junk, sizeof junk - 1), 0);
    ::shutdown(fd, SHUT_WR);
    EXPECT_FALSE(accept_within(*claim.value().listener, 300));
    ::close(fd);
}

} // namespace
} // namespace zv::platforma
