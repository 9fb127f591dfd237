#include "platforma/knihovna_zachytu.hpp"

#include <cerrno>

#include <poll.h>

namespace zv {

std::vector<std::string> capture_library_paths()
{
    // The soname first; Debian and its kin still ship the old one.
    return {"libpcap.so.1", "libpcap.so.0.8"};
}

std::string capture_library_label() { return "libpcap"; }

DescriptorWait wait_for_capture_descriptor(int descriptor, int timeout_ms)
{
    pollfd watched{descriptor, POLLIN, 0};
    int n = ::poll(&watched, 1, timeout_ms);
    if (n == 0 || (n < 0 && errno == EINTR))
        return DescriptorWait::TimedOut;
    // An error or hang-up is left for the library's next read to report.
    return n > 0 ? DescriptorWait::Ready : DescriptorWait::Failed;
}

} // namespace zv
