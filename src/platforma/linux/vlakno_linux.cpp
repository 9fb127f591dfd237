/*
 * Starts threads directly through pthreads in two ways. A detached start moves the body to the
 * heap and hands it to the new thread, which destroys it after the call. A start with a chosen
 * stack size keeps its job on the caller's stack and joins before returning, so the caller can
 * read how the body ended.
 */
#include "platforma/vlakno.hpp"

#include <memory>
#include <pthread.h>

namespace zv {

namespace {

void* run_body(void* arg)
{
    std::unique_ptr<ThreadBody> body(static_cast<ThreadBody*>(arg));
    (*body)();
    return nullptr;
}

} // namespace

Result<void> start_detached_thread(ThreadBody body)
{
    auto owned = std::make_unique<ThreadBody>(std::move(body));
    pthread_attr_t attr;
    if (int rc = pthread_attr_init(&attr); rc != 0)
        return Error::from_errno(rc);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, run_body, owned.get());
    pthread_attr_destroy(&attr);
    if (rc != 0)
        return Error::from_errno(rc);
    // The new thread owns the body from here and may already have deleted it; release() only
    // forgets the pointer. When the start fails, this line is not reached and the unique_ptr
    // destroys the body.
    owned.release();
    return {};
}

} // namespace zv

namespace zv::platforma {

namespace {

struct ThreadJob {
    std::function<void()> body;
    ThreadEnd end = ThreadEnd::Completed;
};

void* run_job(void* raw)
{
    auto* job = static_cast<ThreadJob*>(raw);
    try {
        job->body();
    } catch (...) {
        job->end = ThreadEnd::Failed;
    }
    return nullptr;
}

} // namespace

Result<ThreadEnd> run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> body)
{
    ThreadJob job{std::move(body)};
    pthread_attr_t attr;
    if (int rc = ::pthread_attr_init(&attr); rc != 0)
        return Error::from_errno(rc);
    // A refused size skips the creation but still passes through the destroy call below, so the
    // attributes are freed on either path.
    int rc = ::pthread_attr_setstacksize(&attr, stack_bytes);
    pthread_t thread{};
    if (rc == 0)
        rc = ::pthread_create(&thread, &attr, run_job, &job);
    ::pthread_attr_destroy(&attr);
    if (rc != 0)
        return Error::from_errno(rc);
    ::pthread_join(thread, nullptr);
    return job.end;
}

// Asks for the attributes of the running thread; glibc allocates memory for them, so they are
// destroyed even when reading the size fails.
std::size_t current_thread_stack_size()
{
    pthread_attr_t attr;
    if (::pthread_getattr_np(::pthread_self(), &attr) != 0)
        return 0;
    std::size_t size = 0;
    if (::pthread_attr_getstacksize(&attr, &size) != 0)
        size = 0;
    ::pthread_attr_destroy(&attr);
    return size;
}

} // namespace zv::platforma
