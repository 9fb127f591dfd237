#include "platforma/nahodne.hpp"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <vector>

namespace zv::platforma {

Result<std::string> random_hex(std::size_t bytes)
{
    std::vector<unsigned char> buf(bytes);
    std::size_t got = 0;
    while (got < bytes) {
        ULONG piece = static_cast<ULONG>(std::min<std::size_t>(bytes - got, 1u << 20));
        NTSTATUS rc = BCryptGenRandom(nullptr, buf.data() + got, piece, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (rc < 0)
            return Error::from_os(static_cast<int>(rc), "BCryptGenRandom");
        got += piece;
    }
    static constexpr char k_hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (unsigned char c : buf) {
        out.push_back(k_hex[c >> 4]);
        out.push_back(k_hex[c & 15]);
    }
    return out;
}

} // namespace zv::platforma
