#pragma once
// The page the browser shows after the sign-in callback.

#include "platforma/tcp.hpp"

#include <string>

namespace zv {

enum class LoginVerdict { Accepted, Rejected };

// The whole HTTP answer, head and body: 200 for an accepted callback, 400 otherwise.
std::string login_answer_http(LoginVerdict verdict);

// Writes the whole answer; a browser that went away is no concern of ours.
void write_login_answer(TcpSocket& connection, LoginVerdict verdict);

} // namespace zv
