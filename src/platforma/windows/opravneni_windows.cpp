/*
 * Asks the shell whether the process runs with administrator rights.
 */
#include "platforma/opravneni.hpp"

#include <windows.h>
#include <shlobj.h>

namespace zv {

bool is_elevated() { return IsUserAnAdmin() != FALSE; }

} // namespace zv
