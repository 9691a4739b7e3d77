/*
 * Learns a PNG's width and height from its first 24 bytes and keeps them with the file's location,
 * throwing AssetError when the file cannot be read, is no PNG or has an unacceptable size.
 */
#include "engine/render/Texture.h"

#include <array>
#include <cstdint>
#include <fstream>

#include "engine/core/Resources.h"

namespace eng {

namespace {

// PNG stores numbers with the highest byte first: 00 00 02 80 gives 2 * 256 + 128 = 640.
uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace

Texture::Texture(std::string resourcePath, std::filesystem::path file, int width, int height)
    : resourcePath_(std::move(resourcePath)),
      file_(std::move(file)),
      width_(width),
      height_(height) {}

std::shared_ptr<Texture> Texture::LoadAsset(const std::filesystem::path& file,
                                            std::string_view resourcePath) {
  // The size sits in the IHDR chunk, which a PNG must start with.
  constexpr std::array<unsigned char, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 8 bytes of signature, 4 of chunk length, 4 of chunk type, then 4 each for width and height.
  std::array<unsigned char, 24> head{};
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AssetError(file.string() + ": cannot be read");
  in.read(reinterpret_cast<char*>(head.data()), head.size());
  if (in.gcount() != static_cast<std::streamsize>(head.size()) ||
      !std::equal(kSignature.begin(), kSignature.end(), head.begin()) ||
      std::string_view(reinterpret_cast<const char*>(head.data() + 12), 4) != "IHDR")
    throw AssetError(file.string() + ": not a PNG image");
  const uint32_t w = BigEndian32(head.data() + 16);
  const uint32_t h = BigEndian32(head.data() + 20);
  // 65536 itself still passes; the limit also lets both values fit an int.
  if (w == 0 || h == 0 || w > 1u << 16 || h > 1u << 16)
    throw AssetError(file.string() + ": PNG size " + std::to_string(w) + " x " + std::to_string(h) +
                     " is out of range");
  return std::make_shared<Texture>(std::string(resourcePath), file, static_cast<int>(w),
                                   static_cast<int>(h));
}

}  // namespace eng
