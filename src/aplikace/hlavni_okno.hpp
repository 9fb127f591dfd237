#pragma once

#include "prikazy/app_handle.hpp"

#include <string>
#include <vector>

namespace zv {

// Brings the window `main` to the front: unminimised, shown, focused; each
// request's failure is ignored, and without the window nothing happens.
void show_main_window(AppHandle& app);

// A later copy was started: its arguments do not matter, the window comes forward.
void on_second_instance(AppHandle& app, const std::vector<std::string>& args, const std::string& cwd);

} // namespace zv
