/*
 * Gives each handle one owner: a move leaves closed_handle behind, which close() skips.
 */
#include "platforma/shared_file.hpp"

namespace zv::platforma {

SharedReadFile::SharedReadFile(SharedReadFile&& other) noexcept
    : m_handle(other.m_handle)
{
    other.m_handle = closed_handle;
}

SharedReadFile& SharedReadFile::operator=(SharedReadFile&& other) noexcept
{
    if (this != &other) {
        // The file held so far is closed before its handle is overwritten; without the self-move
        // check this would close the handle being moved.
        close();
        m_handle = other.m_handle;
        other.m_handle = closed_handle;
    }
    return *this;
}

SharedReadFile::~SharedReadFile()
{
    close();
}

void SharedReadFile::close()
{
    if (m_handle != closed_handle)
        close_native(m_handle);
    m_handle = closed_handle;
}

} // namespace zv::platforma
