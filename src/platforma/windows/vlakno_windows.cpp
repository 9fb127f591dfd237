#include "platforma/vlakno.hpp"

#include <cerrno>
#include <memory>
#include <process.h>
#include <windows.h>

namespace zv {

namespace {

unsigned __stdcall run_body(void* arg)
{
    std::unique_ptr<ThreadBody> body(static_cast<ThreadBody*>(arg));
    (*body)();
    return 0;
}

} // namespace

Result<void> start_detached_thread(ThreadBody body)
{
    auto owned = std::make_unique<ThreadBody>(std::move(body));
    // The C runtime's starter, so the runtime's per-thread data is set up.
    std::uintptr_t handle = _beginthreadex(nullptr, 0, run_body, owned.get(), 0, nullptr);
    if (handle == 0)
        return Error::from_errno(errno);
    owned.release();
    CloseHandle(reinterpret_cast<HANDLE>(handle));
    return {};
}

} // namespace zv
