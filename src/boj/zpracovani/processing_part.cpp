/*
 * Keeps one byte counter per connection, whichever way its packets flow. Endpoints are first put
 * in a fixed order by canonical_connection; the hash depends on that order, so keys must be built
 * there.
 */
#include "boj/zpracovani/processing_part.hpp"

namespace zv {

namespace {

std::uint32_t address_value(const Endpoint& e)
{
    return std::uint32_t{e.address[0]} << 24 | std::uint32_t{e.address[1]} << 16 | std::uint32_t{e.address[2]} << 8
         | std::uint32_t{e.address[3]};
}

} // namespace

CanonicalConnection canonical_connection(const Endpoint& a, const Endpoint& b)
{
    auto av = address_value(a);
    auto bv = address_value(b);
    if (av < bv || (av == bv && a.port <= b.port))
        return {a, b};
    return {b, a};
}

std::size_t CanonicalConnectionHash::operator()(const CanonicalConnection& c) const noexcept
{
    std::uint64_t k = (std::uint64_t{address_value(c.low)} << 32 | address_value(c.high)) * 0x9e3779b97f4a7c15ULL;
    k ^= (std::uint64_t{c.low.port} << 16 | c.high.port) + 0x7f4a7c159e3779b9ULL + (k << 6) + (k >> 2);
    return static_cast<std::size_t>(k);
}

std::uint64_t* find_connection_counter(ConnectionByteCounters& counters, const CanonicalConnection& key)
{
    // A plain find, so asking about an unknown connection adds no entry.
    auto it = counters.find(key);
    return it == counters.end() ? nullptr : &it->second;
}

std::uint64_t& insert_connection_counter(ConnectionByteCounters& counters, const CanonicalConnection& key)
{
    // An existing count is kept; a new one starts at 0.
    return counters.try_emplace(key, 0).first->second;
}

} // namespace zv
