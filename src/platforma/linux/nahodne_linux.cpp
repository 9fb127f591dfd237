/*
 * Fills a buffer with random bytes from getrandom, carrying on after short or interrupted calls
 * until it is full; an empty buffer succeeds at once.
 */
#include "platforma/nahodne.hpp"

#include <cerrno>
#include <sys/random.h>

namespace zv::platforma {

Result<void> fill_random(std::span<unsigned char> out)
{
    std::size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::getrandom(out.data() + got, out.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Error::from_errno(errno);
        }
        got += static_cast<std::size_t>(n);
    }
    return {};
}

} // namespace zv::platforma
