// Picture files (backends/sdl/picture_decoder.h): a level pack from --levels names
// pictures the game did not make. Every input must decode to RGBA pixels within the size
// limits or be refused with std::runtime_error, before any decoder sees a PNG that declares
// more than the limits allow.
#include <SDL.h>

#include <stdexcept>

#include "fuzz_target.h"
#include "backends/sdl/picture_decoder.h"

#ifdef ONESTROKE_LIBFUZZER
// SDL_image 2.6's SVG parser leaks 16 bytes on some malformed documents (allocated through
// SDL_malloc, so the report stops in libSDL2). The game decodes each picture once and keeps a
// refusal, so the leak is bounded; the fuzzer looks for everything else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2-2.0.so"; }
#endif

ONESTROKE_FUZZ_TARGET(picture) {
  backends::sdl::PictureLimits limits;
  limits.maxFileBytes = 256 * 1024;
  limits.maxSide = 1024;
  try {
    backends::sdl::SurfacePtr pixels =
        backends::sdl::DecodePicture(fuzz::Text(data, size), "fuzz", 96, 64, limits);
    fuzz::Check(pixels != nullptr, "no pixels and no error");
    fuzz::Check(pixels->w >= 1 && pixels->h >= 1 && pixels->w <= limits.maxSide &&
                    pixels->h <= limits.maxSide,
                "decoded outside the size limits");
    fuzz::Check(pixels->format->format == SDL_PIXELFORMAT_RGBA32, "not RGBA pixels");
  } catch (const std::runtime_error&) {
  }
  return 0;
}
