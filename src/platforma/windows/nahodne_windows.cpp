/*
 * Fills a span from the system's preferred random generator in pieces of at most 1 MiB, so each
 * length fits a ULONG.
 */
#include "platforma/nahodne.hpp"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>

namespace zv::platforma {

Result<void> fill_random(std::span<unsigned char> out)
{
    std::size_t got = 0;
    while (got < out.size()) {
        ULONG piece = static_cast<ULONG>(std::min<std::size_t>(out.size() - got, 1u << 20));
        NTSTATUS rc = BCryptGenRandom(nullptr, out.data() + got, piece, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        // On failure the earlier pieces stay filled, so the buffer must not be used.
        if (rc < 0)
            return Error::from_os(static_cast<int>(rc), "BCryptGenRandom");
        got += piece;
    }
    return {};
}

} // namespace zv::platforma
