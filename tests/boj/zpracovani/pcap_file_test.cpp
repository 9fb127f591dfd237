/*
 * Checks the pcap writer by its header bytes, by reading a finished file back, and by letting
 * tshark parse one. PcapFile::create opens the file, write_packet adds a record header and the
 * packet, and close or the destructor brings buffered bytes to disk, so a file is read only after
 * one of these. The fixture gives each test a random path in the temporary folder and removes it
 * afterwards.
 */
#include "boj/zpracovani/pcap_file.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace zv {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_all(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The lowest byte comes first. The cast before the last shift keeps a top byte of 0x80 or more out
// of the sign bit of int. The caller must make sure that four bytes exist at the offset.
std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// A minimal IPv4/TCP packet (raw IPv4 link type) from 10.0.0.1:7777 to 10.0.0.2:50000.
std::vector<std::uint8_t> ipv4_tcp_packet()
{
    // The length 44 is 20 bytes of IPv4 header, 20 of TCP header and 4 of payload. The ports are
    // 0x1e61, or 7777, and 0xc350, or 50000.
    std::vector<std::uint8_t> p = {
        0x45, 0, 0, 44, 0, 1, 0x40, 0, 64, 6, 0, 0, 10, 0, 0, 1, 10, 0, 0, 2,
        0x1e, 0x61, 0xc3, 0x50, 0, 0, 0, 1, 0, 0, 0, 0, 0x50, 0x18, 0xff, 0xff, 0, 0, 0, 0,
        'a', 'b', 'c', 'd'};
    return p;
}

class PcapFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = fs::temp_directory_path() / ("zv-pcap-" + std::to_string(std::random_device{}()) + ".pcap");
    }
    // Removing a path that was never created is no error, so tests that write no file can share
    // this.
    void TearDown() override { fs::remove(m_path); }
    fs::path m_path;
};

TEST(PcapHeaders, FieldsAreLittleEndian)
{
    auto g = pcap_global_header(101);
    EXPECT_EQ((std::vector<std::uint8_t>(g.begin(), g.begin() + 8)),
              (std::vector<std::uint8_t>{0xD4, 0xC3, 0xB2, 0xA1, 2, 0, 4, 0}));
    std::vector<std::uint8_t> gv(g.begin(), g.end());
    EXPECT_EQ(u32_at(gv, 16), 262'144u);
    EXPECT_EQ(u32_at(gv, 20), 101u);

    auto r = pcap_record_header(1'700'000'000'123'456, 44);
    std::vector<std::uint8_t> rv(r.begin(), r.end());
    // The time is split into seconds and the remaining microseconds: 1,700,000,000,123,456 gives
    // 1,700,000,000 and 123,456. The two lengths after it are equal because the packet is stored
    // whole.
    EXPECT_EQ(u32_at(rv, 0), 1'700'000'000u);
    EXPECT_EQ(u32_at(rv, 4), 123'456u);
    EXPECT_EQ(u32_at(rv, 8), 44u);
    EXPECT_EQ(u32_at(rv, 12), 44u);

    // The name is built from milliseconds, while the record times are microseconds.
    EXPECT_EQ(recording_file_name(1'700'000'000'000), "boj-1700000000000.pcap");
}

TEST_F(PcapFileTest, WritesRecordsAndCountsBytes)
{
    auto file = PcapFile::create(m_path, 101);
    ASSERT_TRUE(file.ok()) << file.error().display();
    auto packet = ipv4_tcp_packet();
    // More than one buffer's worth, so both the buffered and the written-through paths run.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(file.value().write_packet(1'700'000'000'000'000 + static_cast<std::uint64_t>(i), packet).ok());
    // Read before close, so the count includes bytes that are still buffered: 24 + 300 * (16 + 44)
    // = 18,024.
    EXPECT_EQ(file.value().bytes_written(), 24u + 300u * (16u + packet.size()));
    ASSERT_TRUE(file.value().close().ok());
    EXPECT_FALSE(file.value().write_packet(0, packet).ok());

    auto bytes = read_all(m_path);
    ASSERT_EQ(bytes.size(), 24u + 300u * (16u + packet.size()));
    EXPECT_EQ(u32_at(bytes, 24 + 4), 0u);
    // The first packet starts at byte 40, after the file header of 24 bytes and its record header
    // of 16.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 40, bytes.begin() + 40 + 44), packet);
}

TEST_F(PcapFileTest, CreateFailsInAMissingFolder)
{
    // Nothing was created at m_path, so the folder inside it cannot exist either.
    auto file = PcapFile::create(m_path / "missing" / "boj-1.pcap", 101);
    ASSERT_FALSE(file.ok());
    EXPECT_EQ(file.error().kind, ErrorKind::Os);
}

TEST_F(PcapFileTest, ReadableByTshark)
{
    if (std::system("command -v tshark >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tshark is not installed";
    {
        auto file = PcapFile::create(m_path, 101);
        ASSERT_TRUE(file.ok());
        ASSERT_TRUE(file.value().write_packet(1'700'000'000'123'456, ipv4_tcp_packet()).ok());
        ASSERT_TRUE(file.value().write_packet(1'700'000'001'000'000, ipv4_tcp_packet()).ok());
    } // the destructor flushes too
    auto out = m_path.string() + ".txt";
    auto cmd = "tshark -n -r '" + m_path.string() + "' -T fields -e frame.time_epoch -e tcp.srcport -e tcp.dstport > '" + out
             + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::string line1, line2;
    std::getline(in, line1);
    std::getline(in, line2);
    // Removed before the expectations, since the fixture cleans up only m_path.
    fs::remove(out);
    EXPECT_NE(line1.find("1700000000.123456"), std::string::npos) << line1;
    EXPECT_NE(line1.find("7777\t50000"), std::string::npos) << line1;
    EXPECT_NE(line2.find("1700000001.000000"), std::string::npos) << line2;
}

} // namespace
} // namespace zv
