/*
 * Runs the helper process from its first checks to its exit code. One control line picks the
 * source, whose capture threads send into a packet channel; stream_packets turns the slabs into
 * records on the calling thread, while a second thread watches the input for the end. All of them
 * share one stop flag. Standard output carries records, the answer to the start before the
 * packets, and messages for people go to standard error.
 */
#include "boj/zachyt/capture_helper.hpp"

#include "boj/zachyt/helper_control.hpp"
#include "boj/zachyt/helper_framing.hpp"
#include "boj/zachyt/npcap_capture.hpp"
#include "boj/zachyt/raw_socket_capture.hpp"
#include "platforma/pomocnik_zachytu.hpp"

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zv {
namespace {

void say(std::string_view text) { std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data()); }

// Lines of standard input, at most helper_control_line_limit bytes each.
class ControlLines {
public:
    enum class Kind { Line, End, TooLong };
    struct Next {
        Kind kind = Kind::End;
        std::string line;
    };

    // Bytes after the newline stay in m_pending for the next call. If one read brings "start
    // npcap\nstop\n", the first call returns "start npcap" and the watching thread later gets
    // "stop" without reading again.
    Next next()
    {
        for (;;) {
            auto newline = m_pending.find('\n');
            if (newline != std::string::npos) {
                Next got{Kind::Line, m_pending.substr(0, newline)};
                m_pending.erase(0, newline + 1);
                return got;
            }
            if (m_pending.size() > helper_control_line_limit)
                return {Kind::TooLong, {}};
            std::uint8_t chunk[helper_control_line_limit];
            auto n = platforma::read_standard_input(chunk);
            // A failed read counts as the end of input. A cut-off line, such as "stop" with no
            // newline, gives TooLong instead of End, so it is refused and not obeyed.
            if (!n || n.value() == 0)
                return {m_pending.empty() ? Kind::End : Kind::TooLong, {}};
            m_pending.append(reinterpret_cast<const char*>(chunk), n.value());
        }
    }

private:
    std::string m_pending;
};

std::optional<HelperControl> control_of(const ControlLines::Next& next)
{
    if (next.kind != ControlLines::Kind::Line)
        return std::nullopt;
    return parse_helper_control(next.line);
}

// Empties the batch even when the write fails, so the caller can reuse it but cannot retry the
// same bytes.
bool write_out(std::vector<std::uint8_t>& batch)
{
    bool written = platforma::write_standard_output(batch).ok();
    batch.clear();
    return written;
}

// Drains the channel into batches until every capture thread ended or the
// program stopped reading; a stop ends the threads within their read time.
void stream_packets(PacketReceiver& receiver, const StopFlag& stop, const DroppedCounter& dropped)
{
    std::vector<std::uint8_t> batch;
    // A starting size, not a cap: a slab is appended whole before its size is checked, so the
    // batch may grow past it.
    batch.reserve(helper_write_batch_bytes + helper_record_header_bytes + helper_record_max_length);
    std::uint64_t dropped_told = 0;
    for (;;) {
        ReceivedSlab received = receiver.receive_for(std::chrono::milliseconds(100));
        if (received.status == ReceivedSlab::Status::Disconnected)
            break;
        while (received.status == ReceivedSlab::Status::Packets) {
            for (std::size_t i = 0; i < received.slab.size(); ++i) {
                const PacketView p = received.slab[i];
                append_helper_record(batch, HelperRecordKind::Packet, p.link_type,
                                     static_cast<std::uint32_t>(p.source_index), p.capture_time, p.data);
            }
            if (batch.size() >= helper_write_batch_bytes)
                break;
            // The deadline is long past, so this takes what already waits without sleeping. Small
            // slabs thus share one write, and a quiet channel does not delay the packets already
            // gathered.
            received = receiver.receive_until(std::chrono::steady_clock::time_point{});
        }
        const std::uint64_t dropped_now = dropped->load();
        // Sends the increase since the last report, because the reader adds the numbers up: a
        // counter at 5 and later at 12 gives records of 5 and 7. The number travels in the capture
        // time field.
        if (dropped_now != dropped_told) {
            append_helper_record(batch, HelperRecordKind::Dropped, 0, 0, dropped_now - dropped_told, {});
            dropped_told = dropped_now;
        }
        if (!batch.empty() && !write_out(batch))
            break;
    }
    // Also reached when a write failed while the capture threads still run; without it they would
    // go on capturing for nobody.
    stop->store(true);
}

} // namespace

int run_capture_helper(int argc)
{
    if (argc > 1) {
        say(helper_arguments_text);
        return helper_exit_refused;
    }
    // Comes before the first read, so input is parsed only by a process that has already
    // restricted itself.
    if (auto restricted = platforma::restrict_capture_helper(); !restricted) {
        say("zv-zachyt: cannot restrict itself: " + failed_step_text(restricted.error()));
        return helper_exit_restrict_failed;
    }
    if (!platforma::holds_capture_capability()) {
        say(helper_no_rights_text);
        return helper_exit_no_rights;
    }

    auto lines = std::make_shared<ControlLines>();
    auto first = lines->next();
    if (first.kind == ControlLines::Kind::End)
        return helper_exit_ended;
    auto control = control_of(first);
    if (!control) {
        say(helper_control_text);
        return helper_exit_refused;
    }
    if (control->kind == HelperControl::Kind::Stop)
        return helper_exit_ended;

    StopFlag stop = std::make_shared<std::atomic<bool>>(false);
    DroppedCounter dropped = std::make_shared<std::atomic<std::uint64_t>>(0);
    PacketChannel channel = make_packet_channel();
    auto started = control->source == "npcap" ? start_npcap_capture(stop, channel.sender, dropped)
                                              : start_raw_socket_capture(stop, channel.sender, dropped);
    // This function's own sender has to go, or the receiver would not see the channel disconnect
    // after the last capture thread ends, and stream_packets would not return.
    channel.sender.release();
    std::vector<std::uint8_t> answer;
    if (!started) {
        stop->store(true);
        append_helper_failure(answer, started.error().message);
        (void)write_out(answer);
        return helper_exit_start_failed;
    }
    // The source index field holds the number of threads started. This record must be written
    // before streaming begins, since the program takes the first record as the answer.
    append_helper_record(answer, HelperRecordKind::Started, 0, static_cast<std::uint32_t>(started.value()), 0, {});
    if (!write_out(answer)) {
        stop->store(true);
        return helper_exit_ended;
    }

    // After the start only "stop" may come; the end of the input means the same.
    auto refused = std::make_shared<std::atomic<bool>>(false);
    // The thread is detached and may still be blocked in a read when this function returns, so it
    // shares ownership of the reader and both flags instead of referring to locals.
    auto watching = start_named_thread("zachyt-vstup", [lines, stop, refused] {
        auto next = lines->next();
        if (next.kind != ControlLines::Kind::End) {
            auto control = control_of(next);
            if (!control || control->kind != HelperControl::Kind::Stop) {
                say(helper_control_text);
                refused->store(true);
            }
        }
        // Set after refused: once the stop has ended the stream, the exit code below already sees
        // the refusal.
        stop->store(true);
    });
    if (!watching) {
        stop->store(true);
        say("zv-zachyt: cannot watch its input: " + failed_step_text(watching.error()));
        return helper_exit_restrict_failed;
    }

    stream_packets(channel.receiver, stop, dropped);
    channel.receiver.release();
    return refused->load() ? helper_exit_refused : helper_exit_ended;
}

} // namespace zv
