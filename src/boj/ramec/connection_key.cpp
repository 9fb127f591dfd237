#include "boj/ramec/connection_key.hpp"

namespace zv {
namespace {

std::uint64_t mix(std::uint64_t x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

std::uint64_t packed(const Endpoint& e)
{
    return (std::uint64_t{e.address[0]} << 40) | (std::uint64_t{e.address[1]} << 32) | (std::uint64_t{e.address[2]} << 24) |
        (std::uint64_t{e.address[3]} << 16) | e.port;
}

} // namespace

std::string format_connection(const ConnectionKey& key)
{
    return format_endpoint(key.source) + " \u2192 " + format_endpoint(key.destination);
}

// The table never holds more than 64 keys, so even chosen collisions cost little;
// the mixing only keeps ordinary keys spread.
std::size_t ConnectionKeyHash::operator()(const ConnectionKey& key) const noexcept
{
    std::uint64_t h = mix(key.source_index ^ 0x9e3779b97f4a7c15ULL);
    h = mix(h ^ packed(key.source));
    h = mix(h ^ (packed(key.destination) * 0x9e3779b97f4a7c15ULL));
    return static_cast<std::size_t>(h);
}

} // namespace zv
