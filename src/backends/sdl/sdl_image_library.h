// SDL_image, loaded when the first picture is decoded rather than with the game. Its decoders
// bring about a dozen shared objects (libtiff, libwebp, libjpeg and theirs) that the dynamic
// loader would otherwise map and relocate before main(); the first screen draws no picture,
// so they are mapped later, by the picture worker that decodes the first one.
//
// Thread-safe: the library is loaded and initialised once, whichever thread asks first.
#pragma once

struct SDL_RWops;
struct SDL_Surface;

namespace backends::sdl {

// The soname the game binary would have linked.
inline constexpr const char* kSdlImageLibrary = "libSDL2_image-2.0.so.0";

struct SdlImageFunctions {
  SDL_Surface* (*loadPng)(SDL_RWops*);
  SDL_Surface* (*loadJpg)(SDL_RWops*);
  SDL_Surface* (*loadSizedSvg)(SDL_RWops*, int width, int height);
};

// The decoders, with PNG and JPEG support initialised. Throws std::runtime_error naming the
// library and the loader's reason when it is missing or lacks a function; the failure is
// kept, so every later call throws the same error without trying again.
const SdlImageFunctions& SdlImage();

}  // namespace backends::sdl
