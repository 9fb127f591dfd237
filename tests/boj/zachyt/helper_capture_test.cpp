// The program's reader of the capture helper, against a scripted helper.

#include "boj/zachyt/helper_capture.hpp"
#include "podpora/channel_packets.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>

namespace zv {
namespace {

using namespace std::chrono_literals;

// Hands out the scripted bytes one chunk per read, then ends as told.
class ScriptedHelper final : public platforma::CaptureHelperProcess {
public:
    // The script and the record of what the reader did. It is shared because the reader owns the
    // process object and may destroy it, while the test still looks at sent and finished
    // afterwards. The mutex covers calls that come from the reader's thread.
    struct Shared {
        std::mutex mutex;
        std::deque<std::vector<std::uint8_t>> chunks;
        bool ends = true; // false: keeps running (times out) after the chunks
        // What finish() answers: {true, 9} reads as killed by signal 9, {false, 3} as exit code 3.
        platforma::HelperEnd end{};
        std::string sent;
        bool finished = false;
    };
    explicit ScriptedHelper(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

    platforma::HelperRead read(std::span<std::uint8_t> into, std::chrono::milliseconds wait) override
    {
        {
            std::lock_guard lock(m_shared->mutex);
            // Chunks go out before the end is reported, so the reader gets every scripted byte
            // even when ends is set.
            if (!m_shared->chunks.empty()) {
                auto chunk = std::move(m_shared->chunks.front());
                m_shared->chunks.pop_front();
                // A chunk is never split, so a script must keep each one within the reader's
                // buffer.
                EXPECT_LE(chunk.size(), into.size());
                std::copy(chunk.begin(), chunk.end(), into.begin());
                return {platforma::HelperRead::Kind::Data, chunk.size()};
            }
            if (m_shared->ends)
                return {platforma::HelperRead::Kind::Ended, 0};
        }
        // Sleeps after the lock is released, so send and finish are not held up, and for 10 ms at
        // most, so that a long wait does not slow the tests.
        std::this_thread::sleep_for(std::min(wait, std::chrono::milliseconds(10)));
        // The default value stands for a wait in which nothing arrived.
        return {};
    }
    Result<void> send(std::string_view text) override
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->sent += text;
        return {};
    }
    // Answers at once with the scripted end; the time allowed is not used.
    platforma::HelperEnd finish(std::chrono::milliseconds) override
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->finished = true;
        return m_shared->end;
    }
    int process_id() const override { return 1; }

private:
    std::shared_ptr<Shared> m_shared;
};

// One record in the helper's format. The number fields change meaning with the kind: in Started
// the index carries the count that the start returns, and in Dropped the time carries how many
// packets were lost.
std::vector<std::uint8_t> record(HelperRecordKind kind, std::uint32_t index, std::uint64_t time,
                                 std::vector<std::uint8_t> data = {}, std::uint32_t link = 101)
{
    std::vector<std::uint8_t> out;
    append_helper_record(out, kind, link, index, time, data);
    return out;
}

std::vector<std::uint8_t> joined(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

class HelperReader : public ::testing::Test {
protected:
    // The script in m_helper has to be ready before this call, because the start waits for the
    // helper's first answer.
    Result<std::size_t> start(const std::string& source = "vlastni")
    {
        // The lambda holds its own pointer to the script and not the fixture, so it stays valid
        // when a test puts a new script into m_helper.
        auto shared = m_helper;
        auto started = start_helper_capture_with(
            os_capture_system(),
            [shared] {
                return Result<std::unique_ptr<platforma::CaptureHelperProcess>>(
                    std::make_unique<ScriptedHelper>(shared));
            },
            HelperCaptureStart{"zv-zachyt", source, m_stop, m_channel.sender, m_dropped, m_failure});
        // Leaves the reader as the only holder of a sender, so the channel disconnects when the
        // reader ends.
        m_channel.sender.release();
        return started;
    }

    // Every packet until the channel disconnects (or 2 s pass).
    std::vector<CapturedPacket> all_packets()
    {
        std::vector<CapturedPacket> got;
        for (;;) {
            auto r = test::receive_packet(m_channel.receiver, 2s);
            if (r.status != ReceivedSlab::Status::Packets) {
                // A timeout means that the reader is still running or still holds its sender. It
                // counts as a failure, and the packets received so far are returned all the same.
                EXPECT_EQ(r.status, ReceivedSlab::Status::Disconnected);
                return got;
            }
            got.push_back(std::move(r.packet));
        }
    }

    std::shared_ptr<ScriptedHelper::Shared> m_helper = std::make_shared<ScriptedHelper::Shared>();
    StopFlag m_stop = std::make_shared<std::atomic<bool>>(false);
    DroppedCounter m_dropped = std::make_shared<std::atomic<std::uint64_t>>(0);
    SourceFailure m_failure = std::make_shared<Locked<std::optional<std::string>>>();
    PacketChannel m_channel = make_packet_channel();
};

TEST_F(HelperReader, PacketsComeThroughWholeAndAHelperThatDiesLeavesTheReason)
{
    const std::vector<std::uint8_t> first(1500, 0x45), second = {0x45, 0, 0, 20};
    auto stream = joined({record(HelperRecordKind::Started, 3, 0), record(HelperRecordKind::Packet, 0, 111, first),
                          record(HelperRecordKind::Dropped, 0, 5), record(HelperRecordKind::Packet, 2, 222, second, 1)});
    // Cut in the middle of the second packet's header: the reader keeps the piece.
    const std::size_t cut = stream.size() - second.size() - 10;
    // The cut lies 14 bytes before the end: the 4 data bytes of the second packet and the last 10
    // of its header. The first chunk therefore holds three whole records and the start of a
    // fourth, which must be joined with the second chunk.
    m_helper->chunks = {{stream.begin(), stream.begin() + static_cast<long>(cut)},
                        {stream.begin() + static_cast<long>(cut), stream.end()}};
    m_helper->end = {true, 9};

    auto started = start("npcap");
    ASSERT_TRUE(started.ok()) << started.error().message;
    EXPECT_EQ(started.value(), 3u);
    auto packets = all_packets();
    // Four records give two packets: Started is used up by the start, and Dropped only adds its 5
    // to the shared counter.
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].data, first);
    EXPECT_EQ(packets[0].capture_time, 111u);
    EXPECT_EQ(packets[0].link_type, 101u);
    EXPECT_EQ(packets[1].data, second);
    EXPECT_EQ(packets[1].source_index, 2u);
    EXPECT_EQ(packets[1].link_type, 1u);
    EXPECT_EQ(m_dropped->load(), 5u);
    EXPECT_EQ(m_failure->copy().value(), std::optional<std::string>(
                                             "kod:interni|the capture helper zv-zachyt ended (killed by signal 9)"));
    // No stop line follows, because the helper ended on its own and nobody had asked for a stop.
    EXPECT_EQ(m_helper->sent, "start npcap\n");
}

TEST_F(HelperReader, TheStartAnswers)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> first_bytes;
        platforma::HelperEnd end;
        std::string error;
    };
    std::vector<std::uint8_t> failed;
    append_helper_failure(failed, "kod:adapter_nepustil|zva: socket 1");
    // The start succeeds only on a Started record. A failure record is handed up word for word, an
    // end without any bytes is described by its exit code, with extra words for 3 but not for 2,
    // and another kind of record counts as no answer.
    const Case cases[] = {
        {"the source's failure, unchanged", failed, {}, "kod:adapter_nepustil|zva: socket 1"},
        {"no rights", {}, {false, 3}, "kod:interni|the capture helper zv-zachyt ended (exit code 3, no capture rights)"},
        {"refused", {}, {false, 2}, "kod:interni|the capture helper zv-zachyt ended (exit code 2)"},
        {"a packet before the answer", record(HelperRecordKind::Packet, 0, 1, {1, 2}), {},
         "kod:interni|zv-zachyt gave no answer to the start"},
    };
    for (const auto& c : cases) {
        // Each case needs a new script and channel: the start before it used up the chunks, set
        // finished and gave up the sender.
        m_helper = std::make_shared<ScriptedHelper::Shared>();
        if (!c.first_bytes.empty())
            m_helper->chunks = {c.first_bytes};
        m_helper->end = c.end;
        m_channel = make_packet_channel();
        auto started = start();
        ASSERT_FALSE(started.ok()) << c.what;
        EXPECT_EQ(started.error().message, c.error) << c.what;
        // A failed start must also finish the process, so that no helper is left running behind an
        // error.
        EXPECT_TRUE(m_helper->finished) << c.what;
    }
}

TEST_F(HelperReader, AStopAsksTheHelperToStopAndIsNoFailure)
{
    m_helper->chunks = {record(HelperRecordKind::Started, 1, 0)};
    // The scripted helper keeps running, so only the stop flag can bring the reader to an end.
    m_helper->ends = false;
    ASSERT_TRUE(start().ok());
    m_stop->store(true);
    // This waits for the disconnect and so has to come before the checks below: by then the reader
    // has sent its stop line and finished the helper.
    EXPECT_TRUE(all_packets().empty());
    EXPECT_EQ(m_helper->sent, "start vlastni\nstop\n");
    EXPECT_TRUE(m_helper->finished);
    EXPECT_FALSE(m_failure->copy().value());
}

TEST_F(HelperReader, BytesThatAreNotRecordsEndTheRunWithAnError)
{
    std::vector<std::uint8_t> junk(40, 'x');
    // The junk follows a valid Started in the same chunk, so the start itself succeeds and the
    // reader meets the bad bytes afterwards. As ends is false, the error can come only from those
    // bytes and not from the helper's end.
    m_helper->chunks = {joined({record(HelperRecordKind::Started, 1, 0), junk})};
    m_helper->ends = false;
    ASSERT_TRUE(start().ok());
    EXPECT_TRUE(all_packets().empty());
    EXPECT_EQ(m_failure->copy().value(),
              std::optional<std::string>("kod:interni|zv-zachyt wrote something that is not a record"));
}

} // namespace
} // namespace zv
