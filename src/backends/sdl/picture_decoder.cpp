#include "backends/sdl/picture_decoder.h"

#include <SDL.h>

#include <cstdint>
#include <stdexcept>

#include "engine/outside_data.h"
#include "engine/picture_header.h"
#include "backends/sdl/sdl_image_library.h"

namespace backends::sdl {

void SurfaceDeleter::operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }

namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

[[noreturn]] void Refuse(std::string_view name, const std::string& why) {
  throw std::runtime_error("picture '" + std::string(name) + "': " + why);
}

std::uint32_t BigEndian32(std::string_view b, std::size_t at) {
  return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}

// An SVG document is XML text: optional byte-order mark and white space, then '<'.
bool LooksLikeSvg(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const auto first = bytes.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && bytes[first] == '<' &&
         bytes.find("<svg") != std::string_view::npos;
}

// SDL_image, loaded by the first decode (sdl_image_library.h); without it no picture decodes.
const SdlImageFunctions& Decoders(std::string_view name) {
  try {
    return SdlImage();
  } catch (const std::runtime_error& e) {
    Refuse(name, std::string("cannot be decoded: ") + e.what());
  }
}

SurfacePtr ToRgba(SDL_Surface* decoded, std::string_view name) {
  if (!decoded) Refuse(name, std::string("cannot be decoded: ") + SDL_GetError());
  SurfacePtr owned(decoded);
  if (decoded->format->format == SDL_PIXELFORMAT_RGBA32) return owned;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
  if (!converted) Refuse(name, std::string("cannot be converted: ") + SDL_GetError());
  return SurfacePtr(converted);
}

}  // namespace

bool ReadPngSize(std::string_view bytes, int& width, int& height) {
  // Signature (8), then the IHDR chunk: length 13 (4), "IHDR" (4), width (4), height (4).
  if (bytes.size() < 24 || bytes.substr(0, 8) != std::string_view(kPngSignature, 8)) return false;
  if (BigEndian32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") return false;
  const std::uint32_t w = BigEndian32(bytes, 16), h = BigEndian32(bytes, 20);
  width = w > 0x7fffffff ? 0x7fffffff : static_cast<int>(w);
  height = h > 0x7fffffff ? 0x7fffffff : static_cast<int>(h);
  return true;
}

SurfacePtr DecodePicture(std::string_view bytes, std::string_view name, int width, int height,
                         const PictureLimits& limits) {
  if (bytes.size() > limits.maxFileBytes)
    Refuse(name, "larger than " + std::to_string(limits.maxFileBytes) + " bytes");
  if (bytes.starts_with(std::string_view(kPngSignature, 8))) {
    int w = 0, h = 0;
    if (!ReadPngSize(bytes, w, h)) Refuse(name, "PNG without a valid IHDR header");
    if (w < 1 || h < 1 || w > limits.maxSide || h > limits.maxSide)
      Refuse(name, "PNG of " + std::to_string(w) + "x" + std::to_string(h) +
                       " pixels is outside 1.." + std::to_string(limits.maxSide) + " per side");
    // The stream is closed before the result is checked: a refusal throws.
    const auto decode = Decoders(name).loadPng;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* decoded = decode(rw);
    SDL_RWclose(rw);
    return ToRgba(decoded, name);
  }
  if (const auto header = engine::ReadPictureHeader(bytes);
      header && header->format == engine::PictureFormat::Jpeg) {
    if (header->width < 1 || header->height < 1 || header->width > limits.maxSide ||
        header->height > limits.maxSide)
      Refuse(name, "JPEG of " + std::to_string(header->width) + "x" +
                       std::to_string(header->height) + " pixels is outside 1.." +
                       std::to_string(limits.maxSide) + " per side");
    const auto decode = Decoders(name).loadJpg;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* decoded = decode(rw);
    SDL_RWclose(rw);
    return ToRgba(decoded, name);
  }
  if (LooksLikeSvg(bytes)) {
    if (width < 1 || height < 1 || width > limits.maxSide || height > limits.maxSide)
      Refuse(name, "SVG asked for at " + std::to_string(width) + "x" + std::to_string(height) +
                       " pixels, outside 1.." + std::to_string(limits.maxSide) + " per side");
    const auto decode = Decoders(name).loadSizedSvg;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* decoded = decode(rw, width, height);
    SDL_RWclose(rw);
    return ToRgba(decoded, name);
  }
  Refuse(name, "neither a PNG, a JPEG nor an SVG picture");
}

SurfacePtr LoadPicture(const std::filesystem::path& file, int width, int height,
                       const PictureLimits& limits) {
  const std::string name = file.string();
  std::string bytes;
  try {
    // A regular file only (a FIFO or a device is refused, never waited on), capped.
    bytes = engine::ReadFileCapped(file, limits.maxFileBytes);
  } catch (const engine::FileError& e) {
    Refuse(name, e.fault());
  }
  return DecodePicture(bytes, name, width, height, limits);
}

}  // namespace backends::sdl
