/*
 * Opens libraries and looks up symbols through the dl functions, turning a null result into a
 * NotFound error.
 */
#include "platforma/dynamicka_knihovna.hpp"

#include <dlfcn.h>

namespace zv {
namespace {

std::string last_loader_text(const char* fallback)
{
    const char* text = ::dlerror();
    return text != nullptr ? std::string(text) : std::string(fallback);
}

} // namespace

Result<DynamicLibrary> DynamicLibrary::open(const std::string& path)
{
    // RTLD_NOW makes unresolved functions fail here instead of at their first call.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return Error::from_literal(ErrorKind::NotFound, last_loader_text("cannot be loaded"));
    return DynamicLibrary(handle);
}

void DynamicLibrary::close_native(void* handle) { ::dlclose(handle); }

Result<void*> DynamicLibrary::raw_symbol(const char* name) const
{
    ::dlerror();
    // The error state was cleared just before, so a text read after a null belongs to this lookup.
    void* address = ::dlsym(m_handle, name);
    if (address == nullptr)
        return Error::from_literal(ErrorKind::NotFound, last_loader_text("symbol not found"));
    return address;
}

} // namespace zv
