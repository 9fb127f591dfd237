/*
 * Names the calling thread through pthread_setname_np, which refuses more than 15 bytes plus the
 * terminator, hence the cut.
 */
#include "platforma/thread_name.hpp"

#include <pthread.h>
#include <string>

namespace zv::platforma {

void name_current_thread(std::string_view name)
{
    constexpr std::size_t max_length = 15;
    std::string text(name.substr(0, max_length));
    pthread_setname_np(pthread_self(), text.c_str());
}

} // namespace zv::platforma
