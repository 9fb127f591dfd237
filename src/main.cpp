#include "aplikace/sestaveni.hpp"
#include "aplikace/start.hpp"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv, argv + argc);
    // The command dispatcher, the managed states and the recordings pruning
    // plug in here through the handlers; left empty, the shell answers every
    // program command as unknown.
    zv::ProgramHandlers handlers;
    zv::ProcessStartEnvironment env(args, std::move(handlers));
    return zv::start_application(args, env);
}
