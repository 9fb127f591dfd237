#pragma once

#include <string_view>

namespace zv {

// Names the calling thread as the system shows it (Linux keeps 15 bytes).
void set_current_thread_name(std::string_view name);

} // namespace zv
