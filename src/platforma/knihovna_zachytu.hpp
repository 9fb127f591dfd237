#pragma once
// Where this system keeps the libpcap-compatible capture library.

#include <string>
#include <vector>

namespace zv {

// The paths or names to try, in order.
std::vector<std::string> capture_library_paths();

// The library's short name for error texts ("wpcap", "libpcap").
std::string capture_library_label();

} // namespace zv
