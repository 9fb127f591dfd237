/*
 * Keeps one owner per library handle; null means nothing to close, as after a move.
 */
#include "platforma/dynamicka_knihovna.hpp"

namespace zv {

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept
{
    if (this != &other) {
        // Closed first, or the old handle would be lost.
        close();
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

DynamicLibrary::~DynamicLibrary() { close(); }

void DynamicLibrary::close()
{
    if (m_handle != nullptr)
        close_native(m_handle);
    m_handle = nullptr;
}

} // namespace zv
