/*
 * Turns a verdict into a complete HTTP answer in memory and sends it with one call; the page is
 * fixed text in three languages, so nothing from the request appears in it.
 */
#include "ucet/login_odpoved.hpp"

#include <span>

namespace zv {

std::string login_answer_http(LoginVerdict verdict)
{
    bool accepted = verdict == LoginVerdict::Accepted;
    std::string text = accepted
        ? "Hotovo – vrať se do aplikace ZV. / Done – return to the ZV app. / Fertig – zurück zur ZV-App."
        : "Neplatný požadavek. / Invalid request. / Ungültige Anfrage.";
    std::string body = "<!doctype html><meta charset=utf-8><title>ZV App</title>"
                       "<body style=\"font-family:sans-serif;background:#0b1020;color:#e8ecf5;padding:3em\"><h1>"
        + text + "</h1></body>";
    // The head is built after the body because Content-Length needs its size. That size counts
    // UTF-8 bytes, not characters: "ü" adds two.
    std::string head = std::string("HTTP/1.1 ") + (accepted ? "200 OK" : "400 Bad Request") + "\r\n"
        + "Content-Type: text/html; charset=utf-8\r\n"
        + "Content-Length: " + std::to_string(body.size()) + "\r\n"
        + "Cache-Control: no-store\r\n"
        + "Referrer-Policy: no-referrer\r\n"
        + "Connection: close\r\n"
        + "\r\n";
    return head + body;
}

void write_login_answer(TcpSocket& connection, LoginVerdict verdict)
{
    std::string answer = login_answer_http(verdict);
    (void)tcp_send_all(connection, std::as_bytes(std::span(answer.data(), answer.size())));
}

} // namespace zv
