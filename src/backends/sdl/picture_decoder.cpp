#include "backends/sdl/picture_decoder.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "backends/sdl/sdl_image_library.h"
#include "engine/outside_data.h"
#include "engine/picture_header.h"

namespace backends::sdl {

// Defined here because the header only forward-declares SDL_Surface, so users of SurfacePtr need
// not include SDL.h.
void SurfaceDeleter::operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }

namespace {

// The literal also holds a terminating NUL, so comparisons pass the length 8 explicitly.
constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

[[noreturn]] void Refuse(std::string_view name, const std::string& why) {
  throw std::runtime_error("picture '" + std::string(name) + "': " + why);
}

std::uint32_t BigEndian32(std::string_view b, std::size_t at) {
  return (std::uint32_t(std::uint8_t(b[at])) << 24) |
         (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}

// An SVG document is XML text: optional byte-order mark and white space, then '<'.
bool LooksLikeSvg(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const auto first = bytes.find_first_not_of(" \t\r\n");
  // "<svg" may stand anywhere, so an XML declaration or a comment before the root element passes;
  // the decoder judges the rest.
  return first != std::string_view::npos && bytes[first] == '<' &&
         bytes.find("<svg") != std::string_view::npos;
}

// Start tags: '<' and a letter (comments, declarations and end tags are not elements).
int CountSvgElements(std::string_view bytes) {
  int count = 0;
  for (std::size_t at = bytes.find('<'); at != std::string_view::npos && at + 1 < bytes.size();
       at = bytes.find('<', at + 1)) {
    const char c = bytes[at + 1];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) ++count;
  }
  return count;
}

// The numbers of an SVG document, each handed to `f` (colours, "#123456", left out).
template <class F>
void ForEachNumber(std::string_view text, F&& f) {
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    const bool starts = (c >= '0' && c <= '9') || (c == '.' && at + 1 < text.size() &&
                                                   text[at + 1] >= '0' && text[at + 1] <= '9');
    if (!starts) {
      ++at;
      continue;
    }
    if (at > 0 && text[at - 1] == '#') {  // a colour: skip its digits (at least this one)
      ++at;
      while (at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at]))) ++at;
      continue;
    }
    char buffer[40];
    std::size_t n = 0;
    while (at + n < text.size() && n + 1 < sizeof buffer &&
           std::strchr("0123456789.eE+-", text[at + n]) != nullptr &&
           !(n > 0 && (text[at + n] == '+' || text[at + n] == '-') && text[at + n - 1] != 'e' &&
             text[at + n - 1] != 'E')) {
      buffer[n] = text[at + n];
      ++n;
    }
    buffer[n] = '\0';
    f(std::strtod(buffer, nullptr));
    at += n;
  }
}

// How many dashes an element's dash pattern could cut its outline into: twice the sum of the
// element's other numbers (a bound on the length of its path or shape) over the pattern's
// length; the largest of the document's elements, 0 without dashes. The rasteriser's time
// grows with the square of the dashes: a line of 100,000 units with a pattern of 0.001 never
// ends. (A pattern set on a group and inherited is not seen here.)
double DashesBound(std::string_view svg) {
  double most = 0;
  for (std::size_t at = svg.find("stroke-dasharray"); at != std::string_view::npos;
       at = svg.find("stroke-dasharray", at + 1)) {
    const std::size_t from = at + std::strlen("stroke-dasharray");
    const std::size_t open = svg.find_first_of("\"':", from);
    if (open == std::string_view::npos) break;
    const std::size_t end = svg.find_first_of("\"';>", open + 1);
    if (end == std::string_view::npos) break;
    double pattern = 0;
    ForEachNumber(svg.substr(from, end - from), [&](double v) { pattern += std::fabs(v); });
    if (pattern <= 0) continue;  // no dashes: drawn whole
    const std::size_t first = svg.rfind('<', at);
    const std::size_t last = svg.find('>', at);
    if (first == std::string_view::npos || last == std::string_view::npos) continue;
    double length = 0;
    ForEachNumber(svg.substr(first, last - first), [&](double v) { length += std::fabs(v); });
    most = std::max(most, 2 * std::max(length - pattern, 0.0) / pattern);
  }
  return most;
}

// SDL_image, loaded by the first decode (sdl_image_library.h); without it no picture decodes.
const SdlImageFunctions& Decoders(std::string_view name) {
  // Rethrown through Refuse so that a library that cannot be loaded is reported with the picture
  // that needed it.
  try {
    return SdlImage();
  } catch (const std::runtime_error& e) {
    Refuse(name, std::string("cannot be decoded: ") + e.what());
  }
}

// Takes over `decoded`, null included. When a conversion is needed, `owned` frees the source on
// return and also when Refuse throws.
SurfacePtr ToRgba(SDL_Surface* decoded, std::string_view name) {
  if (!decoded) Refuse(name, std::string("cannot be decoded: ") + SDL_GetError());
  SurfacePtr owned(decoded);
  if (decoded->format->format == SDL_PIXELFORMAT_RGBA32) return owned;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
  if (!converted) Refuse(name, std::string("cannot be converted: ") + SDL_GetError());
  return SurfacePtr(converted);
}

}  // namespace

// Leaves `width` and `height` untouched when it returns false.
bool ReadPngSize(std::string_view bytes, int& width, int& height) {
  // Signature (8), then the IHDR chunk: length 13 (4), "IHDR" (4), width (4), height (4).
  if (bytes.size() < 24 || bytes.substr(0, 8) != std::string_view(kPngSignature, 8)) return false;
  if (BigEndian32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") return false;
  const std::uint32_t w = BigEndian32(bytes, 16), h = BigEndian32(bytes, 20);
  // 0x80000000 does not fit an int; it is held at 2147483647, so the caller's side limit sees a
  // huge size and not a negative one.
  width = w > 0x7fffffff ? 0x7fffffff : static_cast<int>(w);
  height = h > 0x7fffffff ? 0x7fffffff : static_cast<int>(h);
  return true;
}

PictureKind CheckPicture(std::string_view bytes, std::string_view name, int width, int height,
                         const PictureLimits& limits) {
  if (bytes.size() > limits.maxFileBytes)
    Refuse(name, "larger than " + std::to_string(limits.maxFileBytes) + " bytes");
  const std::string sides = "1.." + std::to_string(limits.maxSide) + " per side";
  if (bytes.starts_with(std::string_view(kPngSignature, 8))) {
    int w = 0, h = 0;
    if (!ReadPngSize(bytes, w, h)) Refuse(name, "PNG without a valid IHDR header");
    if (w < 1 || h < 1 || w > limits.maxSide || h > limits.maxSide)
      Refuse(name, "PNG of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is outside " +
                       sides);
    return PictureKind::Png;
  }
  if (const auto header = engine::ReadPictureHeader(bytes);
      header && header->format == engine::PictureFormat::Jpeg) {
    if (header->width < 1 || header->height < 1 || header->width > limits.maxSide ||
        header->height > limits.maxSide)
      Refuse(name, "JPEG of " + std::to_string(header->width) + "x" +
                       std::to_string(header->height) + " pixels is outside " + sides);
    if (header->scans > limits.maxJpegScans)
      Refuse(name, "JPEG of " + std::to_string(header->scans) + " scans is refused (at most " +
                       std::to_string(limits.maxJpegScans) + ")");
    return PictureKind::Jpeg;
  }
  if (LooksLikeSvg(bytes)) {
    if (width < 1 || height < 1 || width > limits.maxSide || height > limits.maxSide)
      Refuse(name, "SVG asked for at " + std::to_string(width) + "x" + std::to_string(height) +
                       " pixels, outside " + sides);
    if (bytes.size() > limits.maxSvgBytes)
      Refuse(name, "SVG of " + std::to_string(bytes.size()) + " bytes is refused (at most " +
                       std::to_string(limits.maxSvgBytes) + ")");
    if (const double dashes = DashesBound(bytes); dashes > limits.maxSvgDashes)
      Refuse(name, "SVG whose dash patterns could cut a line into " +
                       std::to_string(static_cast<long long>(std::min(dashes, 1e18))) +
                       " dashes is refused (at most " + std::to_string(limits.maxSvgDashes) + ")");
    if (const int elements = CountSvgElements(bytes); elements > limits.maxSvgElements)
      Refuse(name, "SVG of " + std::to_string(elements) + " elements is refused (at most " +
                       std::to_string(limits.maxSvgElements) + ")");
    return PictureKind::Svg;
  }
  Refuse(name, "neither a PNG, a JPEG nor an SVG picture");
}

SurfacePtr DecodePicture(std::string_view bytes, std::string_view name, int width, int height,
                         const PictureLimits& limits) {
  const PictureKind kind = CheckPicture(bytes, name, width, height, limits);
  const SdlImageFunctions& decoders = Decoders(name);
  // The stream is closed before the result is checked: a refusal throws.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* decoded = kind == PictureKind::Png    ? decoders.loadPng(rw)
                         : kind == PictureKind::Jpeg ? decoders.loadJpg(rw)
                                                     : decoders.loadSizedSvg(rw, width, height);
  SDL_RWclose(rw);
  return ToRgba(decoded, name);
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
