// Picture files (backends/sdl/picture_decoder.h): a level pack from --levels names
// pictures the game did not make, and promotion icons come from the network. Every input must
// decode to RGBA pixels within the size limits or be refused with std::runtime_error, before
// any decoder sees a PNG that declares more than the limits allow.
//
// The decoding runs here, in this process, so that the fuzzer sees the decoders' coverage
// (the game decodes in its decoder process). scripts/fuzz.sh runs this target with a time
// limit per input (-timeout=2) under the game's deadline of 3 s: a picture that passes the
// checks and is still that slow is a finding, as the JPEG of thousands of refinement scans
// and the SVG line cut into endless dashes were before the checks refused them (both are
// seeds).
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
