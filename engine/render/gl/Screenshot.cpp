/*
 * Checks a picture held in memory and writes it as a PNG, reporting failure through a message.
 */
#include <cerrno>
#include <cstring>

#include "engine/render/gl/GlRenderer.h"

// Static, so another part of the program may carry its own copy of the writer.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace eng::gl {

bool WritePng(const std::filesystem::path& file, int w, int h,
              const std::vector<unsigned char>& rgba, std::string& error) {
  // Widening before multiplying keeps large sizes from overflowing int. A 100x50 picture needs
  // 20000 bytes.
  if (w <= 0 || h <= 0 || rgba.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
    error = "screenshot " + file.string() + ": " + std::to_string(rgba.size()) +
            " bytes are not a " + std::to_string(w) + "x" + std::to_string(h) + " RGBA picture";
    return false;
  }
  // A failure here is not reported on its own; it shows up when the write fails.
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // Cleared so that an older error is not blamed.
  errno = 0;
  if (!stbi_write_png(file.string().c_str(), w, h, 4, rgba.data(), w * 4)) {
    error = "screenshot " + file.string() + " could not be written" +
            (errno ? std::string(": ") + std::strerror(errno) : std::string());
    return false;
  }
  return true;
}

}  // namespace eng::gl
