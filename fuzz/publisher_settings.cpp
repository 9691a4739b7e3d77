// publisher.json: any file loads as settings with its problems listed; nothing throws.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fuzz/FuzzSupport.h"
#include "publisher/PublisherSettings.h"

namespace {

// Creates one uniquely named folder on first use and returns it for every later input. mkdtemp
// fills in the X's in place, hence the writable string.
const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "fuzz-publisher-XXXXXX").string();
    return std::filesystem::path(mkdtemp(pattern.data()));
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Prepare();
  {
    // Each input replaces the last one's file; the enclosing block closes the stream so everything
    // is written before Load reads it.
    std::ofstream out(Folder() / Larkspur::PublisherSettings::kFileName,
                      std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Larkspur::PublisherSettings::Load(Folder(), Folder() / "no-data-folder");
  return 0;
}
