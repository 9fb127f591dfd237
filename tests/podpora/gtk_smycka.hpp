#pragma once
// Waiting on the GTK main loop in window tests: the shell's work only happens
// while the test turns the loop.

#include "shell/gtk/gtk_shell.hpp"
#include "shell/shell.hpp"

#include <glib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace zv::test {

// Turns the loop until `pred` holds; false when `limit` passed first.
template <typename Pred>
bool pump_until(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Runs an async function body in a window's page and waits for its JSON result.
inline Result<std::string> in_page(Shell& shell, std::string_view label, std::string body)
{
    std::optional<Result<std::string>> out;
    run_page_script(shell, label, std::move(body), [&](Result<std::string> r) { out.emplace(std::move(r)); });
    if (!pump_until([&] { return out.has_value(); }))
        return Error::from_literal(ErrorKind::Internal, "the page did not answer");
    return std::move(*out);
}

// True once window `label`'s page, with the bridge loaded, holds an element
// matching the CSS `selector`; false without a failure when `limit` passed
// first, so that a test can also expect the element to stay away.
inline bool page_has(Shell& shell, std::string_view label, std::string_view selector,
                     std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    const std::string body = "return !!window.__ZV__ && document.querySelector("
                             + nlohmann::json(std::string(selector)).dump() + ") !== null;";
    return pump_until([&] { return in_page(shell, label, body).value_or("") == "true"; }, limit);
}

} // namespace zv::test
