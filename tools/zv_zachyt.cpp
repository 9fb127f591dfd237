// zv-zachyt: the capture helper, the one file that holds cap_net_raw.

#include "boj/zachyt/capture_helper.hpp"

#include <cstdlib>

// _Exit: the capture threads are detached and may still be reading while the
// process ends; no static may be torn down under them.
int main(int argc, char**) { std::_Exit(zv::run_capture_helper(argc)); }
