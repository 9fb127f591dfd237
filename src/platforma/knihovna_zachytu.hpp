#pragma once
// Where this system keeps the libpcap-compatible capture library.

#include <string>
#include <vector>

namespace zv {

// The paths or names to try, in order.
std::vector<std::string> capture_library_paths();

// The library's short name for error texts ("wpcap", "libpcap").
std::string capture_library_label();

enum class DescriptorWait { Ready, TimedOut, Failed };

// Waits until a capture device's selectable descriptor has something to read
// (or an error to report), at most timeout_ms.
DescriptorWait wait_for_capture_descriptor(int descriptor, int timeout_ms);

} // namespace zv
