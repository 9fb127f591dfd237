/*
 * Hands the arguments and program handlers to the start-up, whose result becomes the exit code.
 */
#include "aplikace/program.hpp"
#include "aplikace/start.hpp"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv, argv + argc);
    zv::ProcessStartEnvironment env(args, zv::program_handlers());
    return zv::start_application(args, env);
}
