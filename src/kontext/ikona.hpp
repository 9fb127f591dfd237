#pragma once
// The program's default window icon, drawn from constants: Linux executables
// carry no icon resource, and the tray needs the same image.

#include "kontext/kontext.hpp"

namespace zv {

// 32 x 32, RGBA, rows top to bottom.
WindowIcon default_window_icon();

} // namespace zv
