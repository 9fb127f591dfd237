/*
 * Opens the capture library at run time and collects its entry points in NpcapFunctions. The first
 * path that opens is taken, and a required entry point it lacks ends the attempt without trying
 * later paths. On success the open library and the function pointers go into one shared
 * NpcapLibrary, since the pointers are good only while the library stays loaded.
 */
#include "boj/zachyt/npcap_library.hpp"

#include "boj/zachyt/capture_error_text.hpp"
#include "platforma/knihovna_zachytu.hpp"

namespace zv {
namespace {

// Fills slot only on success; otherwise slot keeps its value and failure names the label, the
// entry point and the loader's reason.
template <typename F>
bool look_up(const DynamicLibrary& library, const char* name, F& slot, std::string_view label, std::string& failure)
{
    auto found = library.symbol<F>(name);
    if (!found) {
        failure = std::string(label) + " " + name + ": " + found.error().message;
        return false;
    }
    slot = found.value();
    return true;
}

} // namespace

Result<NpcapLibraryRef> load_npcap_library_from(const std::vector<std::string>& paths, std::string_view label)
{
    std::optional<DynamicLibrary> library;
    std::string not_loaded;
    for (const auto& path : paths) {
        auto opened = DynamicLibrary::open(path);
        if (opened) {
            library.emplace(std::move(opened.value()));
            break;
        }
        // Paths a and b that both fail give "a: ...; b: ..."; with no paths at all the detail is
        // empty.
        if (!not_loaded.empty())
            not_loaded += "; ";
        not_loaded += path + ": " + opened.error().message;
    }
    if (!library)
        return capture_text_error(error_with_detail_text(kod_npcap_chybi, not_loaded));

    NpcapFunctions f;
    std::string missing;
    // Looked up in this order; the first missing one is reported.
    bool complete = look_up(*library, "pcap_findalldevs", f.findalldevs, label, missing)
                    && look_up(*library, "pcap_freealldevs", f.freealldevs, label, missing)
                    && look_up(*library, "pcap_open_live", f.open_live, label, missing)
                    && look_up(*library, "pcap_datalink", f.datalink, label, missing)
                    && look_up(*library, "pcap_compile", f.compile, label, missing)
                    && look_up(*library, "pcap_setfilter", f.setfilter, label, missing)
                    && look_up(*library, "pcap_freecode", f.freecode, label, missing)
                    && look_up(*library, "pcap_next_ex", f.next_ex, label, missing)
                    && look_up(*library, "pcap_dispatch", f.dispatch, label, missing)
                    && look_up(*library, "pcap_close", f.close, label, missing);
    if (!complete)
        return capture_text_error(error_with_detail_text(kod_npcap_chybi, missing));
    // Set both or neither, because a reader waits on the descriptor only of a device it can make
    // non-blocking. Their absence is no error.
    auto selectable = library->symbol<decltype(f.get_selectable_fd)>("pcap_get_selectable_fd");
    auto nonblocking = library->symbol<decltype(f.setnonblock)>("pcap_setnonblock");
    if (selectable && nonblocking) {
        f.get_selectable_fd = selectable.value();
        f.setnonblock = nonblocking.value();
    }
    return NpcapLibraryRef(std::make_shared<const NpcapLibrary>(std::move(*library), f));
}

Result<NpcapLibraryRef> load_npcap_library()
{
    return load_npcap_library_from(capture_library_paths(), capture_library_label());
}

// The fallback serves only an absent value: "D:\Win" gives "D:\Win\System32\Npcap\wpcap.dll".
std::string npcap_dll_path(std::optional<std::string_view> system_root)
{
    std::string path(system_root.value_or("C:\\Windows"));
    return path + "\\System32\\Npcap\\wpcap.dll";
}

} // namespace zv
