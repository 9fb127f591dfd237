/*
 * Names the calling thread, cut to 15 bytes because Linux refuses longer names.
 */
#include "platforma/nazev_vlakna.hpp"

#include <string>

#include <pthread.h>

namespace zv {

void set_current_thread_name(std::string_view name)
{
    std::string kept(name.substr(0, 15));
    (void)::pthread_setname_np(::pthread_self(), kept.c_str());
}

} // namespace zv
