#pragma once
// The one-shot loopback server that receives the browser's sign-in callback
// and hands `code` and `state` to the pages as `ucet-prihlaseni`.

#include "platforma/tcp.hpp"
#include "spolecne/udalosti.hpp"

#include <chrono>
#include <cstddef>
#include <functional>

namespace zv {

struct LoginServerTiming {
    std::chrono::milliseconds lifetime{300'000};
    std::chrono::milliseconds accept_poll{100};
    std::chrono::milliseconds receive_timeout{5'000};
    // The monotonic clock; tests move it by hand.
    std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
};

constexpr std::size_t login_request_limit = 4096;

// Serves `listener` (non-blocking, bound) until one valid callback arrived, the
// lifetime ran out or accepting failed; closes it before returning. `events`
// must outlive the call.
void login_callback_server(TcpSocket listener, EventEmitter& events, const LoginServerTiming& timing = {});

} // namespace zv
