#pragma once
// How a capture source starts its threads: one for each of its parts (a
// socket per address, a device per adapter) that opens.

#include "boj/zachyt/capture_system.hpp"

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <variant>

namespace zv {

// An opened part's thread, ready to start.
struct SourceThread {
    std::string name;
    std::function<void()> body;
};

// The part's thread, or why the part did not open.
using OpenedPart = std::variant<SourceThread, std::string>;

// Opens parts 0 to count - 1 with open(i) and starts a thread for each that
// opens; answers how many started. None opening fails with
// "kod:adapter_nepustil|<first part's failure>". A thread that cannot start
// fails the whole at once, after setting source_stop so that the threads
// started before it end: the caller may start another source on the same
// channel.
Result<std::size_t> start_source_threads(CaptureSystem& system, std::size_t count, std::atomic<bool>& source_stop,
                                         const std::function<OpenedPart(std::size_t)>& open);

} // namespace zv
