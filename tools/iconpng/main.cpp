// onestroke-iconpng SVG PNG SIZE: renders the game's icon to a square PNG of SIZE pixels (the
// build makes the installed 256 and 48 px icons from packaging/onestroke.svg with it).
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: onestroke-iconpng SVG PNG SIZE\n");
    return 2;
  }
  const int size = std::atoi(argv[3]);
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "onestroke-iconpng: SIZE must be 16..1024, got '%s'\n", argv[3]);
    return 2;
  }
  SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
  if (!in) {
    std::fprintf(stderr, "onestroke-iconpng: %s: %s\n", argv[1], SDL_GetError());
    return 1;
  }
  SDL_Surface* picture = IMG_LoadSizedSVG_RW(in, size, size);
  SDL_RWclose(in);
  if (!picture || picture->w != size || picture->h != size) {
    std::fprintf(stderr, "onestroke-iconpng: %s: not drawn at %dx%d: %s\n", argv[1], size, size,
                 picture ? "wrong size" : IMG_GetError());
    if (picture) SDL_FreeSurface(picture);
    return 1;
  }
  const std::string temp = std::string(argv[2]) + ".part";
  const bool saved = IMG_SavePNG(picture, temp.c_str()) == 0;
  SDL_FreeSurface(picture);
  if (!saved || std::rename(temp.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "onestroke-iconpng: %s cannot be written: %s\n", argv[2], IMG_GetError());
    std::remove(temp.c_str());
    return 1;
  }
  return 0;
}
