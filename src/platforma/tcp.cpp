/*
 * Passes a socket between owners through release(), which leaves invalid behind, so close() does
 * nothing on an object that was moved from, released or already closed.
 */
#include "platforma/tcp.hpp"

namespace zv {

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept
{
    if (this != &other) {
        close();
        m_socket = other.release();
    }
    return *this;
}

NativeSocket TcpSocket::release()
{
    NativeSocket s = m_socket;
    m_socket = invalid;
    return s;
}

void TcpSocket::close()
{
    if (m_socket != invalid) {
        close_native(m_socket);
        m_socket = invalid;
    }
}

} // namespace zv
