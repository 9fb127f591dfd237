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

namespace zv::platforma {

namespace {

struct ThreadJob {
    std::function<void()> body;
    ThreadEnd end = ThreadEnd::Completed;
};

unsigned __stdcall run_job(void* raw)
{
    auto* job = static_cast<ThreadJob*>(raw);
    try {
        job->body();
    } catch (...) {
        job->end = ThreadEnd::Failed;
    }
    return 0;
}

} // namespace

Result<ThreadEnd> run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> body)
{
    ThreadJob job{std::move(body)};
    // Without STACK_SIZE_PARAM_IS_A_RESERVATION the size would only be the
    // first commit, and the reservation would stay the executable's default.
    std::uintptr_t handle = _beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), run_job, &job,
        STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == 0)
        return Error::from_errno(errno);
    HANDLE thread = reinterpret_cast<HANDLE>(handle);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return job.end;
}

std::size_t current_thread_stack_size()
{
    ULONG_PTR low = 0;
    ULONG_PTR high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    return high > low ? static_cast<std::size_t>(high - low) : 0;
}

} // namespace zv::platforma
