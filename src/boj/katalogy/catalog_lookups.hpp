#pragma once
// The fight context's catalog lookups answered from the compiled-in catalogs.

#include "boj/zpravy/katalog_dotazy.hpp"

namespace zv {

// One process-wide instance; the catalogs behind it are built on first use.
const CatalogLookups& compiled_catalog_lookups();

} // namespace zv
