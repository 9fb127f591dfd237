/*
 * Answers the capture-rights question by whether this process itself is elevated.
 */
#include "platforma/proces.hpp"

#include "platforma/opravneni.hpp"

namespace zv::platforma {

bool has_capture_rights() { return zv::is_elevated(); }

} // namespace zv::platforma
