#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace eng {

// A text file that could not be written; the message names the file and the reason.
class TextFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes atomically: the text goes to a temporary file beside the target, reaches the
// disk, and is renamed over the target, so a failed write or a crash leaves either the
// old file or the new one, never a half-written one, and no temporary file behind.
// Throws TextFileError naming the file.
void WriteTextFile(const std::filesystem::path& file, const std::string& text);

}  // namespace eng
