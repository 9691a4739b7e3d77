/*
 * Replaces a file through POSIX calls in a fixed order: write a temporary file, sync it, close it,
 * rename it over the target, then sync the folder. Failures up to the rename remove the temporary
 * file and throw.
 */
#include "engine/core/TextFileWriter.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace eng {

namespace fs = std::filesystem;

namespace {

std::string Reason() {
  return std::strerror(errno);
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // A signal can interrupt the call before anything is written; that is retried, not reported. A
    // short write just moves the start of the next one.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A rename is only durable once the folder that holds it is synced too.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  // Failure here is not reported: the new file is already in place.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void WriteTextFile(const fs::path& file, const std::string& text) {
  const fs::path tmp = file.string() + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw TextFileError(file.string() + ": cannot be written: " + Reason());
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  // Read before close() and remove(), which may overwrite errno.
  const std::string why = written ? std::string() : Reason();
  const bool closed = ::close(fd) == 0;
  std::error_code ec;
  if (!written || !closed) {
    fs::remove(tmp, ec);
    throw TextFileError(file.string() + ": write failed: " + (written ? Reason() : why));
  }
  fs::rename(tmp, file, ec);
  if (ec) {
    const std::string message = ec.message();
    fs::remove(tmp, ec);
    throw TextFileError(file.string() + ": cannot be replaced: " + message);
  }
  SyncFolder(file.parent_path());
}

}  // namespace eng
