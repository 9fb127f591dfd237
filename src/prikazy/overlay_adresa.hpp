#pragma once
// The address of an overlay page: the main page's origin with the route
// "/overlay" and the overlay's id in the query.

#include "spolecne/vysledek.hpp"

#include <string>
#include <string_view>

namespace zv {

// `base` with its path and query replaced by `path` and `query` (URL
// resolution of "<path>?<query>"): the characters of the query that a URL
// cannot hold are percent-encoded. An error for a base without an authority.
Result<std::string> resolve_path_and_query(std::string_view base, std::string_view path, std::string_view query);

} // namespace zv
