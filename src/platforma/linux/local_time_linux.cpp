#include "platforma/local_time.hpp"

#include <ctime>

namespace zv::platforma {

std::optional<std::int32_t> local_utc_offset_at(std::int64_t unix_seconds)
{
    // localtime_r does not re-read TZ by itself; tzset is cheap when nothing changed.
    tzset();
    std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr)
        return std::nullopt;
    return static_cast<std::int32_t>(local.tm_gmtoff);
}

} // namespace zv::platforma
