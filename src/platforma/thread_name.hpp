#pragma once
// Names the calling thread for debuggers and process listings.

#include <string_view>

namespace zv::platforma {

// Names longer than the system allows are cut (15 bytes on Linux). A refusal
// only costs the label, so nothing is reported.
void name_current_thread(std::string_view name);

} // namespace zv::platforma
