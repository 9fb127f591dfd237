/*
 * Scripted sockets, firewall tool, threads and clock for driving capture code without the real
 * system. FakeRawSocket moves its script into the caller's sink. FakeCaptureSystem passes sockets
 * and tool runs to the callbacks a test sets, runs thread bodies on real threads, and counts time
 * in an atomic that sleep_for advances. Its mutex guards the thread and tool records; the public
 * settings are not guarded, so set them before threads start.
 */
#include "podpora/fake_capture_system.hpp"

#include <algorithm>
#include <cerrno>

namespace zv::test {

bool FakeRawSocket::receive_batch(RawDatagramSink& sink)
{
    if (m_script.empty()) {
        if (m_fail_when_done)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }
    bool handed = false;
    for (std::size_t i = 0; i < m_batch && !m_script.empty(); ++i) {
        ScriptedReceive next = std::move(m_script.front());
        m_script.pop_front();
        if (next.kind == RawReceive::Kind::Failed)
            return false;
        if (next.kind == RawReceive::Kind::Nothing)
            break;
        // The entry has already left the script, so a datagram the sink has no room for is dropped
        // and not offered again.
        std::span<std::uint8_t> room = sink.room(raw_datagram_max_bytes);
        if (room.empty())
            break;
        // A datagram larger than the room is cut to fit, and only the copied length is kept.
        std::size_t n = std::min(next.bytes.size(), room.size());
        std::copy_n(next.bytes.begin(), n, room.begin());
        sink.keep(n, next.capture_time_us);
        handed = true;
    }
    if (handed)
        ++m_batches;
    return true;
}

std::vector<std::uint8_t> ipv4_datagram(Ipv4Address source, Ipv4Address destination, std::uint8_t protocol,
                                        std::size_t payload)
{
    std::vector<std::uint8_t> d(20 + payload, 0);
    // Version 4 and a header of five 32-bit words, which is 20 bytes.
    d[0] = 0x45;
    // The total length is big-endian: a payload of 8 gives 28, written as 0x00 0x1C. The header
    // checksum stays zero.
    d[2] = static_cast<std::uint8_t>(d.size() >> 8);
    d[3] = static_cast<std::uint8_t>(d.size());
    d[8] = 64;
    d[9] = protocol;
    std::copy(source.begin(), source.end(), d.begin() + 12);
    std::copy(destination.begin(), destination.end(), d.begin() + 16);
    for (std::size_t i = 20; i < d.size(); ++i)
        d[i] = static_cast<std::uint8_t>(i);
    return d;
}

// Thread bodies may still use this object, and destroying a joinable std::thread ends the program,
// so the joins come before the members go.
FakeCaptureSystem::~FakeCaptureSystem() { join_threads(); }

Result<std::unique_ptr<RawSocket>> FakeCaptureSystem::open_raw_socket(const Ipv4Address& address)
{
    if (open_socket)
        return open_socket(address);
    return Error::from_os(99, "bind");
}

Result<void> FakeCaptureSystem::start_thread(std::string name, std::function<void()> body)
{
    std::lock_guard guard(m_mutex);
    // The counter advances only while failing_thread_start is set. With 1, the first call compares
    // 0 and passes, the second fails, and later ones pass again.
    if (failing_thread_start && *failing_thread_start == m_thread_starts++)
        return Error::from_errno(EAGAIN);
    m_thread_names.push_back(std::move(name));
    m_threads.emplace_back(std::move(body));
    return {};
}

Result<CommandOutput> FakeCaptureSystem::run_firewall_tool(const std::vector<std::string>& arguments)
{
    {
        // The lock ends before `tool` is called, so the callback can itself use tool_runs without
        // a deadlock.
        std::lock_guard guard(m_mutex);
        m_tool_runs.push_back(arguments);
    }
    if (tool)
        return tool(arguments);
    return CommandOutput{};
}

std::chrono::steady_clock::time_point FakeCaptureSystem::now()
{
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(m_elapsed_ms.load()));
}

void FakeCaptureSystem::sleep_for(std::chrono::milliseconds duration)
{
    // fetch_add returns the old value, so adding the duration gives the time this sleep reached
    // even if other threads sleep too: 200 plus 50 reports 250. No real time passes.
    auto elapsed = m_elapsed_ms.fetch_add(duration.count()) + duration.count();
    if (after_sleep)
        after_sleep(std::chrono::milliseconds(elapsed));
}

std::vector<std::string> FakeCaptureSystem::thread_names()
{
    std::lock_guard guard(m_mutex);
    return m_thread_names;
}

std::vector<std::vector<std::string>> FakeCaptureSystem::tool_runs()
{
    std::lock_guard guard(m_mutex);
    return m_tool_runs;
}

void FakeCaptureSystem::join_threads()
{
    // The threads are taken out under the lock but joined without it, since a running body may
    // need the mutex to finish. A repeated call does not join them twice.
    std::vector<std::thread> threads;
    {
        std::lock_guard guard(m_mutex);
        threads.swap(m_threads);
    }
    for (auto& t : threads)
        t.join();
}

} // namespace zv::test
