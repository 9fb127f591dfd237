/*
 * Reads the log in two independent ways: a follower emits events for what is appended after its
 * start, and a tail read returns the events near the end of the file at once. The follower's loop
 * runs a round, sleeps and repeats; a round reads chunks from the saved offset into the pending
 * bytes, and whole lines go from there through the parser to the emitter. Offset, pending bytes
 * and reference time carry over between rounds. The stop flag is checked between chunks and during
 * the sleep.
 */
#include "poe2/klient_txt_sledovani.hpp"

#include "platforma/shared_file.hpp"
#include "poe2/klient_txt_parser.hpp"
#include "spolecne/utf8.hpp"

#include <algorithm>
#include <span>
#include <system_error>
#include <thread>

namespace zv {

namespace {

// Of two possible instants the later is taken once the earlier lies before the reference. Starting
// 300 seconds back leaves room for lines stamped slightly before now.
constexpr std::int64_t initial_reference_lag_seconds = 300;
constexpr std::chrono::milliseconds stop_check_slice{20};

void emit_lines(std::string_view complete, Poe2Follower& follower, EventEmitter& emitter)
{
    // A chunk may end inside a multi-byte character, but a line feed byte never occurs within one,
    // so converting whole lines only does not split characters.
    std::string text = utf8_lossy(complete);
    for (const Poe2Event& event : parse_client_txt_lines(text, follower.reference_time))
        emitter.emit(poe2_event_name, poe2_event_json(event));
}

// Moves every complete line out of the pending bytes into events.
void consume_pending(Poe2Follower& follower, EventEmitter& emitter, const FollowOptions& options)
{
    // With "a\nb\nc" pending, "a\nb\n" is reported and "c" waits for more bytes.
    std::size_t last_newline = follower.pending.rfind('\n');
    if (last_newline != std::string::npos) {
        std::string_view complete(follower.pending.data(), last_newline + 1);
        if (follower.skipping_long_line) {
            // What comes before the first line feed is the end of the dropped line. One is sure to
            // be found, since the text ends with a line feed.
            complete.remove_prefix(complete.find('\n') + 1);
            follower.skipping_long_line = false;
        }
        emit_lines(complete, follower, emitter);
        // Erased only after the lines were emitted, because the view above points into this
        // buffer.
        follower.pending.erase(0, last_newline + 1);
    }
    // Checked once the whole lines are gone, so only the unfinished line counts. While a long line
    // goes on, its bytes are thrown away here each time they pass the limit.
    if (follower.pending.size() > options.max_pending_bytes) {
        follower.pending.clear();
        follower.skipping_long_line = true;
    }
}

// Sleeps in slices of at most 20 ms, so a stop during a 500 ms pause is noticed early. False means
// the flag was seen, true that the interval ran out.
bool sleep_unless_stopped(std::chrono::milliseconds interval, const std::atomic<bool>& stop)
{
    auto until = std::chrono::steady_clock::now() + interval;
    while (!stop.load(std::memory_order_acquire)) {
        auto now = std::chrono::steady_clock::now();
        if (now >= until)
            return true;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - now, stop_check_slice));
    }
    return false;
}

} // namespace

Result<Poe2Follower> new_poe2_follower(const std::filesystem::path& path, std::int64_t now_seconds)
{
    std::error_code ec;
    std::uintmax_t length = std::filesystem::file_size(path, ec);
    if (ec)
        return Error::from_os(ec.value(), ec.message());
    Poe2Follower follower;
    follower.path = path;
    follower.offset = length;
    follower.reference_time = now_seconds - initial_reference_lag_seconds;
    return follower;
}

void run_follow_round(Poe2Follower& follower, EventEmitter& emitter, const std::atomic<bool>& stop,
    const FollowOptions& options)
{
    // Opened anew each round, so a file put in place under the same name is picked up. A failure
    // leaves the follower untouched and the next round goes on from the same offset.
    Result<platforma::SharedReadFile> file = platforma::SharedReadFile::open(follower.path);
    if (!file)
        return;
    Result<std::uint64_t> length = file.value().length();
    if (!length)
        return;
    // The kept half line has to go too, or it would be joined to the first line of the new
    // content.
    if (length.value() < follower.offset) {
        // Truncated, or replaced by a shorter file: start over from its beginning.
        follower.pending.clear();
        follower.skipping_long_line = false;
        follower.offset = 0;
    }

    // At least one byte, since a chunk size of 0 would read nothing and the log would never
    // advance.
    std::vector<std::byte> chunk(std::max<std::size_t>(options.chunk_bytes, 1));
    while (follower.offset < length.value() && !stop.load(std::memory_order_acquire)) {
        std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>(chunk.size(), length.value() - follower.offset));
        Result<std::size_t> got = file.value().read_at(follower.offset, std::span(chunk.data(), want));
        if (!got || got.value() == 0)
            return;
        // A read may return less than asked for, so the offset moves by the bytes received.
        follower.offset += got.value();
        follower.pending.append(reinterpret_cast<const char*>(chunk.data()), got.value());
        consume_pending(follower, emitter, options);
    }
}

void follow_client_txt(Poe2Follower follower, std::shared_ptr<std::atomic<bool>> stop, EventEmitter& emitter,
    FollowOptions options)
{
    while (!stop->load(std::memory_order_acquire)) {
        run_follow_round(follower, emitter, *stop, options);
        if (!sleep_unless_stopped(options.round_interval, *stop))
            return;
    }
}

Result<std::vector<Poe2Event>> read_client_txt_tail(const std::filesystem::path& path)
{
    Result<platforma::SharedReadFile> file = platforma::SharedReadFile::open(path);
    if (!file)
        return file.error();
    Result<std::uint64_t> length = file.value().length();
    if (!length)
        return length.error();
    std::uint64_t size = length.value();
    // A file of 300000 bytes is read from 37856 on; one of up to 262144 bytes is read whole.
    std::uint64_t start = size > client_txt_tail_bytes ? size - client_txt_tail_bytes : 0;

    std::vector<std::byte> bytes(static_cast<std::size_t>(std::min(size, client_txt_tail_bytes)));
    Result<std::size_t> got = file.value().read_at(start, bytes);
    if (!got)
        return got.error();
    std::string text = utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), got.value()));
    // The cut usually falls inside a line, so everything up to the first line feed is dropped.
    // Without any line feed nothing is left.
    if (size > client_txt_tail_bytes) {
        std::size_t first_newline = text.find('\n');
        text.erase(0, first_newline == std::string::npos ? text.size() : first_newline + 1);
    }
    // With a reference of 0, the earlier instant of a repeated hour is taken until a dated line
    // raises it.
    std::int64_t reference = 0;
    return parse_client_txt_lines(text, reference);
}

} // namespace zv
