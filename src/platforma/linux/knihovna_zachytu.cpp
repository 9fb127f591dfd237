#include "platforma/knihovna_zachytu.hpp"

namespace zv {

std::vector<std::string> capture_library_paths()
{
    // The soname first; Debian and its kin still ship the old one.
    return {"libpcap.so.1", "libpcap.so.0.8"};
}

std::string capture_library_label() { return "libpcap"; }

} // namespace zv
