/*
 * Keeps the device id in a small text file. The first request reads that file and checks the id's
 * form; if that fails, a new random id is made and stored. Later requests are answered from the
 * copy in memory. Requests for an advertising id are refused at once, without using the handler.
 */
#include "engine/platform/DeviceIdsDesktop.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "engine/core/TextFileWriter.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

constexpr size_t kIdDigits = 32;

bool IsValidId(const std::string& id) {
  return id.size() == kIdDigits && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::string NewId() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device device;
  std::string id;
  // The remainder picks one of the 16 digits: a draw of 27 gives 27 % 16 = 11, which is 'b'.
  for (size_t i = 0; i < kIdDigits; ++i) id += kHex[device() % 16];
  return id;
}

std::string ReadId(const fs::path& file) {
  std::ifstream in(file);
  std::string id;
  in >> id;
  // Still empty when the file cannot be opened or holds only blanks; IsValidId then rejects it.
  return id;
}

// Written atomically: a crash or a full disk leaves the old file (or none), never half an
// id, and no temporary file behind.
bool WriteId(const fs::path& file, const std::string& id, std::string& error) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  try {
    WriteTextFile(file, id + "\n");
  } catch (const TextFileError& e) {
    error = e.what();
    return false;
  }
  return true;
}

}  // namespace

DeviceIdsDesktop::DeviceIdsDesktop(fs::path dataDir, std::string packageIdentifier)
    : dataDir_(std::move(dataDir)), packageIdentifier_(std::move(packageIdentifier)) {}

bool DeviceIdsDesktop::RequestAdvertisingId(AdvertisingIdHandler) {
  return false;
}

std::string DeviceIdsDesktop::DeviceUniqueIdentifier() const {
  // Empty means not loaded yet. The cached copy also keeps the id steady for this object when it
  // could not be stored.
  if (deviceId_.empty()) deviceId_ = LoadOrCreateId();
  return deviceId_;
}

std::string DeviceIdsDesktop::LoadOrCreateId() const {
  const fs::path file = dataDir_ / kIdFileName;
  std::error_code ec;
  if (fs::exists(file, ec)) {
    std::string id = ReadId(file);
    if (IsValidId(id)) return id;
    spdlog::warn("device id file {} does not hold a device id; a new one replaces it",
                 file.string());
  }
  std::string id = NewId();
  std::string error;
  if (!WriteId(file, id, error))
    spdlog::warn("device id could not be stored ({}); it will change at the next start", error);
  return id;
}

}  // namespace eng
