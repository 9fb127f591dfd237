#pragma once
// Whether the process holds the rights that raw capture needs.

namespace zv {

// Windows: an administrator. Linux: root, or the effective capability CAP_NET_RAW.
bool is_elevated();

} // namespace zv
