#pragma once
// A shared library opened at run time; closed when the handle goes.

#include "spolecne/vysledek.hpp"

#include <string>
#include <utility>

namespace zv {

class DynamicLibrary {
public:
    // The error's message is the loader's own text.
    static Result<DynamicLibrary> open(const std::string& path);

    DynamicLibrary(DynamicLibrary&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    ~DynamicLibrary();

    // The address of an exported symbol; the error's message is the loader's text.
    Result<void*> raw_symbol(const char* name) const;

    template <typename F>
    Result<F> symbol(const char* name) const
    {
        auto address = raw_symbol(name);
        if (!address)
            return address.error();
        return reinterpret_cast<F>(address.value());
    }

private:
    explicit DynamicLibrary(void* handle) : m_handle(handle) {}
    void close();
    // The loader's own close, the one part that differs per platform.
    static void close_native(void* handle);

    void* m_handle = nullptr;
};

} // namespace zv
