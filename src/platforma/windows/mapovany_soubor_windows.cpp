#include "platforma/mapovany_soubor.hpp"

namespace zv::platforma {

// Not offered here: the pcap reader reads its blocks instead.
Result<std::unique_ptr<MappedFile>> open_mapped_file(const std::filesystem::path&)
{
    return Error::from_literal(ErrorKind::Io, "mapped files are not offered on this system");
}

} // namespace zv::platforma
