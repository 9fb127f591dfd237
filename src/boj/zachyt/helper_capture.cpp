/*
 * Starts the helper on a new thread, which sends the start line, waits for the first record and
 * hands the answer to the waiting caller through a promise. The same thread then reads the pipe
 * into a RecordBuffer, cuts whole records and passes packets through HelperPacketSink into the
 * channel. It ends on a stop, a lost receiver, a broken stream or the helper's end; the last two
 * leave a reason in the failure slot unless a stop was already asked for.
 */
#include "boj/zachyt/helper_capture.hpp"

#include "boj/zachyt/capture_error_text.hpp"
#include "boj/zachyt/capture_helper.hpp"
#include "boj/zachyt/capture_threads.hpp"
#include "boj/zachyt/helper_control.hpp"
#include "platforma/pomocnik_zachytu.hpp"

#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace zv {
namespace {

using platforma::CaptureHelperProcess;
using platforma::HelperRead;

// Bytes read from the helper and not yet cut into records.
class RecordBuffer {
public:
    // The bytes from m_start to m_end are read but not yet cut, and those from m_end on are free.
    // The vector keeps its size, so filled must not be given more than free_space offered.
    RecordBuffer() : m_bytes(helper_read_buffer_bytes) {}

    std::span<std::uint8_t> free_space() { return std::span(m_bytes).subspan(m_end); }
    void filled(std::size_t n) { m_end += n; }

    HelperRecordCut next()
    {
        auto cut = cut_helper_record(std::span<const std::uint8_t>(m_bytes).subspan(m_start, m_end - m_start));
        // Moves on past a whole record only; after NeedMore or Malformed the position stays where
        // it was.
        if (cut.status == HelperRecordCut::Status::Record)
            m_start += cut.consumed;
        return cut;
    }

    // Moves an unfinished record to the front, so the next read can complete it.
    void compact()
    {
        if (m_start == 0)
            return;
        // The ranges can overlap, hence memmove. With m_start 1000 and m_end 1500, the 500
        // unfinished bytes move to 0 and m_end becomes 500.
        std::memmove(m_bytes.data(), m_bytes.data() + m_start, m_end - m_start);
        m_end -= m_start;
        m_start = 0;
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_start = 0;
    std::size_t m_end = 0;
};

enum class Reading { Going, HelperGone, StreamBroken, ReceiverGone };

// Cuts every whole record in the buffer into the channel.
Reading take_records(RecordBuffer& buffer, const HelperCaptureStart& start, HelperPacketSink& sink)
{
    for (;;) {
        auto cut = buffer.next();
        if (cut.status == HelperRecordCut::Status::NeedMore)
            break;
        if (cut.status == HelperRecordCut::Status::Malformed)
            return Reading::StreamBroken;
        const HelperRecord& record = cut.record;
        if (record.kind == HelperRecordKind::Dropped) {
            // For this kind the capture time field carries the number of packets lost inside the
            // helper since its last report; it joins the losses counted on this side.
            start.dropped->fetch_add(record.capture_time);
            continue;
        }
        // A second "started" or a late "failed" breaks the stream. The packets cut before it are
        // still flushed, and a missing receiver takes precedence over the broken stream.
        if (record.kind != HelperRecordKind::Packet)
            return sink.flush() ? Reading::StreamBroken : Reading::ReceiverGone;
        if (!sink.add(record))
            return Reading::ReceiverGone;
    }
    buffer.compact();
    return sink.flush() ? Reading::Going : Reading::ReceiverGone;
}

// Reads until the first record: "started" or "failed".
Result<std::size_t> await_start(CaptureHelperProcess& helper, RecordBuffer& buffer, const StopFlag& stop)
{
    const auto deadline = std::chrono::steady_clock::now() + helper_start_wait;
    // Each read waits at most 100 ms, so a stop is noticed long before the 10 s are over. A stop
    // leaves by the same path as a timeout, with the "no answer" error.
    while (std::chrono::steady_clock::now() < deadline && !stop->load()) {
        auto read = helper.read(buffer.free_space(), helper_read_wait);
        if (read.kind == HelperRead::Kind::TimedOut)
            continue;
        if (read.kind != HelperRead::Kind::Data) {
            auto end = helper.finish(helper_end_grace);
            return capture_text_error(helper_end_text(end.signalled, end.code));
        }
        buffer.filled(read.length);
        auto cut = buffer.next();
        // Nothing has been cut yet, so the record still begins at 0 and the next read appends to
        // it without a compact.
        if (cut.status == HelperRecordCut::Status::NeedMore)
            continue;
        // The source index field carries the helper's thread count. Packets that came in the same
        // read stay in the buffer for read_helper.
        if (cut.status == HelperRecordCut::Status::Record && cut.record.kind == HelperRecordKind::Started)
            return static_cast<std::size_t>(cut.record.source_index);
        if (cut.status == HelperRecordCut::Status::Record && cut.record.kind == HelperRecordKind::Failed) {
            std::string text(reinterpret_cast<const char*>(cut.record.data.data()), cut.record.data.size());
            (void)helper.finish(helper_end_grace);
            return capture_text_error(utf8_lossy(text));
        }
        break;
    }
    (void)helper.finish(helper_end_grace);
    return capture_text_error(error_with_detail_text(kod_interni, "zv-zachyt gave no answer to the start"));
}

void read_helper(CaptureHelperProcess& helper, RecordBuffer& buffer, HelperCaptureStart& start)
{
    HelperPacketSink sink(start.sender, start.dropped);
    // Runs before the first read, because packets may have arrived together with the "started"
    // record; otherwise they would wait for the next data.
    Reading state = take_records(buffer, start, sink);
    while (state == Reading::Going && !start.stop->load()) {
        auto read = helper.read(buffer.free_space(), helper_read_wait);
        if (read.kind == HelperRead::Kind::TimedOut)
            continue;
        if (read.kind != HelperRead::Kind::Data) {
            state = Reading::HelperGone;
            break;
        }
        buffer.filled(read.length);
        state = take_records(buffer, start, sink);
    }
    // Going here means that the loop ended on the stop flag. In both cases this side ends the run,
    // so the helper is asked to stop and no failure is recorded.
    if (state == Reading::Going || state == Reading::ReceiverGone) {
        (void)helper.send(helper_stop_line);
        (void)helper.finish(helper_end_grace);
    } else if (!start.stop->load()) {
        auto end = helper.finish(helper_end_grace);
        std::string why = state == Reading::StreamBroken
                              ? error_with_detail_text(kod_interni, "zv-zachyt wrote something that is not a record")
                              : helper_end_text(end.signalled, end.code);
        start.failure->with([&](std::optional<std::string>& slot) { slot = std::move(why); });
    }
    // Comes after the failure text is stored, so the reason is in place before this sender leaves
    // the channel.
    start.sender.release();
}

} // namespace

std::string helper_end_text(bool signalled, int code)
{
    std::string how = signalled ? "killed by signal " + std::to_string(code) : "exit code " + std::to_string(code);
    // The code is compared only for a normal exit: exit code 3 gets the added words, while signal
    // 3 reads "killed by signal 3".
    if (!signalled && code == helper_exit_no_rights)
        how += ", no capture rights";
    return error_with_detail_text(kod_interni, "the capture helper zv-zachyt ended (" + how + ")");
}

bool HelperPacketSink::add(const HelperRecord& record)
{
    // Fails when the packet does not fit in what is left of the slab. The full slab is then sent
    // first, which keeps the packets in order.
    if (m_slab.append(record.data, record.source_index, record.capture_time, record.link_type))
        return true;
    if (!flush())
        return false;
    // An empty slab takes a packet of any size.
    return m_slab.append(record.data, record.source_index, record.capture_time, record.link_type);
}

bool HelperPacketSink::flush() { return m_sender.send_or_drop(m_slab, *m_dropped); }

Result<std::size_t> start_helper_capture(CaptureSystem& system, HelperCaptureStart start)
{
    // Copied before the call, since start is moved in the same argument list and the order of
    // evaluation there is not fixed.
    auto program = start.helper;
    return start_helper_capture_with(
        system, [program] { return platforma::start_capture_helper(program); }, std::move(start));
}

Result<std::size_t> start_helper_capture_with(CaptureSystem& system, HelperLauncher launch, HelperCaptureStart start)
{
    // The helper dies with the thread that started it, so the reading thread starts it.
    auto answer = std::make_shared<std::promise<Result<std::size_t>>>();
    auto answered = answer->get_future();
    // Must be read before start is moved into the thread's body below.
    std::string name = start.source == "npcap" ? npcap_capture_thread_name(0) : raw_capture_thread_name(0);
    auto started = system.start_thread(std::move(name), [answer, launch = std::move(launch),
                                                         start = std::move(start)]() mutable {
        auto helper = launch();
        if (!helper) {
            answer->set_value(capture_text_error(error_with_detail_text(
                kod_interni, "cannot start " + start.helper.string() + ": " + helper.error().display())));
            return;
        }
        if (auto sent = helper.value()->send(helper_start_line(start.source)); !sent) {
            (void)helper.value()->finish(helper_end_grace);
            answer->set_value(capture_text_error(error_with_detail_text(kod_interni, "zv-zachyt: " + sent.error().display())));
            return;
        }
        auto buffer = std::make_unique<RecordBuffer>();
        auto threads = await_start(*helper.value(), *buffer, start.stop);
        const bool running = threads.ok();
        // Frees the caller as soon as the start is decided, while this thread goes on reading. The
        // outcome is saved in running first, because threads is moved from here.
        answer->set_value(std::move(threads));
        if (running)
            read_helper(*helper.value(), *buffer, start);
    });
    if (!started)
        return capture_text_error(io_error_text(started.error()));
    // Blocks until the thread has answered, which includes launching the helper and waiting for
    // its first record.
    return answered.get();
}

} // namespace zv
