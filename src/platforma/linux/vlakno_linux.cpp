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
    owned.release();
    return {};
}

} // namespace zv
