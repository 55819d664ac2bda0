#include "backends/sdl/sdl_image_library.h"

#include <SDL_image.h>
#include <dlfcn.h>

#include <mutex>
#include <stdexcept>
#include <string>

namespace backends::sdl {

namespace {

struct Loaded {
  SdlImageFunctions functions{};
  std::string error;  // set when the library cannot be used
};

template <class F>
bool Find(void* library, const char* name, F& function, std::string& error) {
  function = reinterpret_cast<F>(dlsym(library, name));
  if (!function) error = std::string("it has no ") + name;
  return function != nullptr;
}

Loaded Load() {
  Loaded loaded;
  // Never closed: the decoders it brings stay in use until the process ends.
  void* library = dlopen(kSdlImageLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    loaded.error = why ? why : "unknown reason";
  } else {
    int (*init)(int) = nullptr;
    auto& f = loaded.functions;
    if (Find(library, "IMG_Init", init, loaded.error) &&
        Find(library, "IMG_LoadPNG_RW", f.loadPng, loaded.error) &&
        Find(library, "IMG_LoadJPG_RW", f.loadJpg, loaded.error) &&
        Find(library, "IMG_LoadSizedSVG_RW", f.loadSizedSvg, loaded.error)) {
      // The loaders that SDL_image would bring up on first use (not thread-safe) are brought
      // up here, once.
      init(IMG_INIT_PNG | IMG_INIT_JPG);
    }
  }
  if (!loaded.error.empty())
    loaded.error = std::string("SDL_image (") + kSdlImageLibrary + ") cannot be loaded: " + loaded.error;
  return loaded;
}

}  // namespace

const SdlImageFunctions& SdlImage() {
  static std::once_flag once;
  static Loaded loaded;
  std::call_once(once, [] { loaded = Load(); });
  if (!loaded.error.empty()) throw std::runtime_error(loaded.error);
  return loaded.functions;
}

}  // namespace backends::sdl
