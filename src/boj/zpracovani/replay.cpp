/*
 * Feeds the packets of a pcap file into a capture run and prints what comes out as lines of JSON.
 * In fast mode run_replay() pushes whole slabs into the channel itself; otherwise ReplayClock
 * hands over one packet at a time from inside the loop's own receive call, so that capture time
 * drives the ticks. Either way the caller waits until the running flag drops, and only then do the
 * status and the reader's error decide the exit code.
 */
#include "boj/zpracovani/replay.hpp"

#include "boj/zpracovani/capture_run.hpp"
#include "boj/zpracovani/pcap_reader.hpp"
#include "prikazy/prikazy_boj.hpp"
#include "spolecne/json_zapis.hpp"
#include "stav/boj.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace zv {

namespace {

class PrintingEmitter final : public EventEmitter {
public:
    explicit PrintingEmitter(std::FILE* out) : m_out(out) {}

    void emit(std::string_view event, std::string json_payload) override
    {
        JsonWriter w;
        // The payload is JSON text already, so it goes in as a value and not as a quoted string.
        w.begin_object().member("udalost", event).key("data").raw(json_payload).end_object();
        line(w.take());
    }

    void message(const TimedMessageView& item)
    {
        static constexpr char digits[] = "0123456789abcdef";
        std::string hex;
        hex.reserve(item.message.payload.size() * 2);
        for (std::uint8_t b : item.message.payload) {
            // High half first: the byte 0x2f becomes "2", then "f".
            hex.push_back(digits[b >> 4]);
            hex.push_back(digits[b & 15]);
        }
        JsonWriter w;
        w.begin_object().key("zprava").begin_object();
        w.member("cas", item.capture_ms).member("kod", item.message.code).member("data", hex);
        w.end_object().end_object();
        line(w.take());
    }

private:
    void line(const std::string& text)
    {
        // Held over both writes, so that a line and its newline stay together if several threads
        // print.
        std::lock_guard guard(m_mutex);
        std::fwrite(text.data(), 1, text.size(), m_out);
        std::fputc('\n', m_out);
    }

    std::mutex m_mutex;
    std::FILE* m_out;
};

// Time that follows the capture: a packet arrives at its capture time, the
// waits in between pass at once. After the last packet a minute goes by in
// ticks, then the capture is stopped as boj_zastav does. Once the loop says
// that nothing waits on time any more, a quiet stretch is crossed in one
// step instead of tick by tick (a gap of years would print for hours).
class ReplayClock final : public ProcessingClock {
public:
    ReplayClock(PcapReader& reader, PacketSender sender, Boj& boj)
        : m_reader(reader), m_sender(std::move(sender)), m_boj(boj)
    {
        // Reads one packet ahead, so the clock can start at the first capture time instead of 0.
        // Dividing capture_time by 1000 gives milliseconds.
        fetch();
        m_now = m_next ? m_next->capture_time / 1000 : 0;
    }

    std::uint64_t now_ms() override { return m_now; }

    // Delivers the next packet if it is due by the deadline, else moves time to the deadline and
    // returns nothing, so the loop can tick. Unsettled at 10,000 with a packet at 10,700, a
    // deadline of 10,500 only moves the clock there; a following deadline of 11,000 delivers the
    // packet at 10,700.
    ReceivedSlab receive(PacketReceiver& receiver, std::uint64_t deadline_ms) override
    {
        if (m_next) {
            // Packets out of order in the file must not turn the clock back.
            std::uint64_t arrival = std::max(m_now, m_next->capture_time / 1000);
            if (arrival <= deadline_ms || m_settled) {
                m_now = arrival;
                // The packet may start something that waits on time, so the next jump needs a new
                // word from the loop's tick.
                m_settled = false;
                (void)m_sender.try_send(*m_next);
                m_next.reset();
                // Must follow the send, because the view just sent points into the block that this
                // read may replace.
                fetch();
                // These five seconds are real time and do not move m_now.
                return receiver.receive_for(std::chrono::seconds(5));
            }
            m_now = deadline_ms;
            return {};
        }
        // Fixed at the first call without a packet: with m_now at 500,000 the end is 560,000, and
        // later calls approach it deadline by deadline.
        if (!m_end)
            m_end = m_now + replay_quiet_tail_ms;
        m_now = m_settled ? std::max(m_now, *m_end) : std::min(deadline_ms, *m_end);
        if (m_now >= *m_end)
            stop_capture(m_boj);
        return {};
    }

    void settled(bool settled) override { m_settled = settled; }

    const std::optional<Error>& failure() const { return m_failure; }

private:
    void fetch()
    {
        // After a read error m_next stays empty, so the replay still runs through its quiet tail
        // and run_replay() reports the damage afterwards.
        if (m_failure)
            return;
        auto next = m_reader.next();
        if (!next.ok())
            m_failure = next.error();
        else
            m_next = std::move(next.value());
    }

    PcapReader& m_reader;
    PacketSender m_sender;
    Boj& m_boj;
    std::optional<PacketView> m_next; // in the reader's block until the next fetch
    std::uint64_t m_now = 0;
    std::optional<std::uint64_t> m_end;
    bool m_settled = false;
    std::optional<Error> m_failure;
};

void wait_for_end(Boj& boj)
{
    while (boj.running->load())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

} // namespace

ReplayArguments parse_replay_arguments(const std::vector<std::string>& args)
{
    ReplayOptions o;
    bool have_file = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= args.size())
                return std::nullopt;
            (void)name;
            // Moves the loop's own index on, so the value is not parsed again as an option or a
            // file. It is taken as it stands, even when it starts with two dashes.
            return args[++i];
        };
        if (a == "--vse")
            o.all_fights = true;
        else if (a == "--zpravy")
            o.print_messages = true;
        else if (a == "--rychle")
            o.fast = true;
        else if (a == "--data" || a == "--region" || a == "--postava") {
            auto v = value(a.c_str());
            if (!v)
                return {std::nullopt, a + " needs a value"};
            if (a == "--data")
                o.data_folder = *v;
            else if (a == "--region")
                o.region = *v;
            else
                o.character = *v;
        } else if (a.starts_with("--"))
            return {std::nullopt, "unknown option " + a};
        else if (have_file)
            return {std::nullopt, "only one file can be replayed"};
        else {
            o.file = a;
            have_file = true;
        }
    }
    if (!have_file)
        return {std::nullopt, "no pcap file given"};
    return {o, {}};
}

int run_replay(const ReplayOptions& options, std::FILE* out, std::FILE* err)
{
    auto reader = PcapReader::open(options.file);
    if (!reader.ok()) {
        std::fprintf(err, "zv-prehraj: cannot read %s: %s\n", options.file.string().c_str(),
                     reader.error().display().c_str());
        return 2;
    }

    std::filesystem::path data = options.data_folder.empty() ? std::filesystem::path(".") : options.data_folder;
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    Boj boj(BojSetup{data / "nahravky-boje", data / "historie-boje.json", std::nullopt, std::nullopt});
    auto emitter = std::make_shared<PrintingEmitter>(out);

    // The mode, region and character are set before the launch, so they are in place when the
    // processing starts.
    prikazy::boj_rezim(boj, !options.all_fights);
    if (options.region)
        prikazy::boj_region(boj, *options.region);
    if (options.character)
        prikazy::boj_moje_postava(boj, options.character);

    // Set before the launch, so that wait_for_end() cannot find the flag still false and return
    // too early.
    boj.running->store(true);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto dropped = std::make_shared<std::atomic<std::uint64_t>>(0);
    PacketChannel channel = make_packet_channel();

    std::shared_ptr<ReplayClock> replay_clock;
    if (!options.fast)
        replay_clock = std::make_shared<ReplayClock>(reader.value(), channel.sender, boj);
    auto adjust = [&](CaptureConsumerStart& start) {
        if (replay_clock)
            start.clock = replay_clock;
        if (options.print_messages)
            start.message_observer = [emitter](const TimedMessageView& item) { emitter->message(item); };
        if (options.adjust_start)
            options.adjust_start(start);
    };
    PacketSender sender = channel.sender;
    // The clock and the local sender hold their own copies by now; the channel's one would
    // otherwise stay as a further open sender.
    channel.sender.release();
    if (auto failure = launch_capture_run(boj, "soubor", 1, std::move(channel.receiver), stop, dropped, nullptr, emitter,
                                          adjust)) {
        std::fprintf(err, "zv-prehraj: %s\n", failure->c_str());
        return 2;
    }

    std::optional<Error> failure;
    if (options.fast) {
        // This thread is the source: it fills whole slabs from the file.
        PacketSlab slab = sender.take_slab();
        for (;;) {
            auto filled = reader.value().fill(slab);
            if (!filled.ok()) {
                failure = filled.error();
                break;
            }
            // An empty slab after a good fill means the end of the file.
            if (slab.empty())
                break;
            SendOutcome outcome;
            // A full channel is waited out: a replay must not lose packets.
            while ((outcome = sender.try_send(slab)) == SendOutcome::Full)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            // The receiver is gone, so feeding on is pointless; if the run failed, the status read
            // below has the reason.
            if (outcome == SendOutcome::Disconnected)
                break;
        }
        // Nothing calls stop_capture() in fast mode, so letting go of the sender is what tells the
        // run that the file is over. It has to come before the wait.
        sender.release();
        wait_for_end(boj);
    } else {
        sender.release();
        wait_for_end(boj);
        // Read only after the run has ended, since the clock sets it during the loop's receive
        // calls.
        failure = replay_clock->failure();
    }
    std::fflush(out);
    auto status = boj.status->copy();
    // A failed run outranks a damaged file: with both, the result is 1.
    if (status && status->chyba) {
        std::fprintf(err, "zv-prehraj: the replay stopped: %s\n", status->chyba->c_str());
        return 1;
    }
    if (failure) {
        std::fprintf(err, "zv-prehraj: %s is damaged: %s\n", options.file.string().c_str(), failure->display().c_str());
        return 2;
    }
    return 0;
}

} // namespace zv
