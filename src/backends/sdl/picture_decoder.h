// Decoding a picture file into pixels, with the checks that come before any decoding: a byte
// cap on the file, a fixed set of formats told apart by their first bytes (PNG, JPEG, SVG),
// for PNG and JPEG the dimensions from the header, so a small file that declares a huge image
// is refused before a single row is inflated, for JPEG the number of scans (each costs a pass
// over the whole picture), and for SVG its size in bytes and elements (the rasteriser's time
// grows with both, and with the square of the dashes its dash patterns could make). SVG is
// rasterised at the size it will be shown at.
//
// What the checks cannot see (a dash pattern that a long path inherits from its group) is
// bounded by where the game decodes: in a child process with a deadline (decoder_process.h).
//
// Thread-safe: touches no renderer, so the renderer's worker thread calls it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct SDL_Surface;

namespace backends::sdl {

struct PictureLimits {
  std::size_t maxFileBytes = 4u << 20;   // 4 MiB
  int maxSide = 4096;                    // pixels, either way
  int maxJpegScans = 100;                // a progressive JPEG has about ten
  std::size_t maxSvgBytes = 128 * 1024;  // the game's own are a few kilobytes
  int maxSvgElements = 1000;             // start tags
  int maxSvgDashes = 20000;              // largest coordinate over the shortest dash pattern
};

enum class PictureKind { Png, Jpeg, Svg };

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Width and height from a PNG's signature and IHDR chunk; false when `bytes` does not start
// like a PNG file.
bool ReadPngSize(std::string_view bytes, int& width, int& height);

// The checks of DecodePicture without the decoding: the kind of picture `bytes` holds, or
// std::runtime_error naming the picture and the reason.
PictureKind CheckPicture(std::string_view bytes, std::string_view name, int width, int height,
                         const PictureLimits& limits);

// Decodes `bytes` (the contents of `name`, which names it in errors) to 32-bit RGBA pixels.
// SVG is rendered to fit `width` x `height` (its aspect kept); PNG keeps its own size.
// Throws std::runtime_error naming the picture and the reason on every refusal.
SurfacePtr DecodePicture(std::string_view bytes, std::string_view name, int width, int height,
                         const PictureLimits& limits);

// Reads at most limits.maxFileBytes of `file` and decodes it; throws as above (also for a
// missing or unreadable file, or one over the cap).
SurfacePtr LoadPicture(const std::filesystem::path& file, int width, int height,
                       const PictureLimits& limits);

}  // namespace backends::sdl
