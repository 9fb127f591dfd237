// zv-zachyt: the capture helper, the one file that holds cap_net_raw.

#include "boj/zachyt/capture_helper.hpp"

int main(int argc, char**) { return zv::run_capture_helper(argc); }
