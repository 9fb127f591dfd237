#include "platforma/knihovna_zachytu.hpp"

#include "platforma/prostredi.hpp"

namespace zv {

std::vector<std::string> capture_library_paths()
{
    // Npcap installs its wpcap.dll apart from System32 itself, so only its
    // own copy is taken, never a WinPcap one found on the search path.
    std::string windows_folder = environment_variable("SystemRoot").value_or("");
    if (windows_folder.empty())
        windows_folder = "C:\\Windows";
    return {windows_folder + "\\System32\\Npcap\\wpcap.dll"};
}

std::string capture_library_label() { return "wpcap"; }

DescriptorWait wait_for_capture_descriptor(int, int)
{
    // wpcap has no selectable descriptors; its read time-out does the waiting.
    return DescriptorWait::Failed;
}

} // namespace zv
