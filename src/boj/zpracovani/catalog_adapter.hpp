#pragma once
// The decoders' catalog questions answered from the compiled-in catalogs.

#include "boj/zpravy/katalog_dotazy.hpp"

namespace zv {

const CatalogLookups& compiled_catalog_lookups();

} // namespace zv
