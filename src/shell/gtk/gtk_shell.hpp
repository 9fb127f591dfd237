#pragma once
// The shell on GTK 3 + WebKitGTK: one GtkWindow with one WebKitWebView per
// window label, all on the main thread.

#include "shell/shell.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace zv {

class GtkShell;

// Runs `body` as an async function in the page of window `label` and hands
// over its result as JSON (an error text when it throws or there is no such
// window). For tools and tests that drive the pages.
void run_page_script(Shell& shell, std::string_view label, std::string body,
                     std::function<void(Result<std::string>)> done);

} // namespace zv
