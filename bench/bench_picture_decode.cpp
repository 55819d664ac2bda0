// What decoding a picture in the decoder process (backends/sdl/decoder_process.h) costs beside
// decoding it in the game's own process, for the pictures the game draws: a level picture (SVG
// rasterised at the size a 1080-pixel-wide window shows it), a promotion icon (PNG, 256 x 256)
// and a large PNG (1024 x 1024, where copying the pixels back weighs most). Plus, once per
// run of the game, the decoder's start: spawning it and its first picture.
//
// The peer is in-process DecodePicture; the ratio is printed per picture.
//
// Where it lands on this machine (Release, medians of 5, a loaded machine): the level SVG
// 11.8 ms against 9.9 ms (1.2 x, +1.9 ms), the icon 0.91 ms against 0.44 ms (2.1 x,
// +0.5 ms), the 1024 x 1024 PNG 9.9 ms against 7.0 ms (1.4 x, +2.9 ms: the pixels' copy
// through the socket); the decoder's start with its first icon about 10 ms, once per run.
// All of it on the picture worker, none on the main thread.
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "backends/sdl/decoder_process.h"
#include "backends/sdl/picture_decoder.h"
#include "bench_support.h"

namespace {

struct Picture {
  const char* name;
  std::string bytes;
  int width, height;
};

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A PNG of `side` x `side` with some structure, encoded by the decoder's own library.
std::string Png(int side) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
  auto* px = static_cast<Uint8*>(s->pixels);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      Uint8* p = px + y * s->pitch + x * 4;
      p[0] = static_cast<Uint8>(x);
      p[1] = static_cast<Uint8>(y);
      p[2] = static_cast<Uint8>(x ^ y);
      p[3] = 255;
    }
  const auto file = std::filesystem::temp_directory_path() / "onestroke_bench_picture.png";
  // SDL_image's encoder, through the library the decoder loads.
  using SavePng = int (*)(SDL_Surface*, const char*);
  void* image = SDL_LoadObject("libSDL2_image-2.0.so.0");
  auto save = image ? reinterpret_cast<SavePng>(SDL_LoadFunction(image, "IMG_SavePNG")) : nullptr;
  if (save) save(s, file.c_str());
  SDL_FreeSurface(s);
  std::string bytes = ReadFile(file);
  std::filesystem::remove(file);
  return bytes;
}

const std::vector<Picture>& Pictures() {
  static const std::vector<Picture> pictures = {
      {"level SVG 972x972",
       ReadFile(std::filesystem::path(ONESTROKE_ASSETS_DIR) / "levels" / "mug_answer.svg"), 972,
       972},
      {"icon PNG 256x256", Png(256), 0, 0},
      {"PNG 1024x1024", Png(1024), 0, 0},
  };
  return pictures;
}

void BM_InProcess(benchmark::State& state) {
  const Picture& p = Pictures()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(p.name);
  const backends::sdl::PictureLimits limits;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        backends::sdl::DecodePicture(p.bytes, p.name, p.width, p.height, limits));
}
BENCHMARK(BM_InProcess)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void BM_DecoderProcess(benchmark::State& state) {
  const Picture& p = Pictures()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(p.name);
  const backends::sdl::PictureLimits limits;
  backends::sdl::DecoderProcess decoder;
  decoder.Decode(p.bytes, p.name, p.width, p.height, limits);  // started before the timing
  for (auto _ : state)
    benchmark::DoNotOptimize(decoder.Decode(p.bytes, p.name, p.width, p.height, limits));
}
BENCHMARK(BM_DecoderProcess)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// The decoder's start with its first picture (the icon): once per run of the game, on the
// picture worker.
void BM_DecoderStartAndFirstPicture(benchmark::State& state) {
  const Picture& p = Pictures()[1];
  const backends::sdl::PictureLimits limits;
  for (auto _ : state) {
    backends::sdl::DecoderProcess decoder;
    benchmark::DoNotOptimize(decoder.Decode(p.bytes, p.name, p.width, p.height, limits));
  }
}
BENCHMARK(BM_DecoderStartAndFirstPicture)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // (Every benchmark here reports in milliseconds, the unit Find answers in.)
  std::printf("\ntime per picture, decoder process against in-process decoding:\n");
  for (int i = 0; i < 3; ++i) {
    const std::string arg = "/" + std::to_string(i);
    const double own = reporter.Find("BM_InProcess" + arg);
    const double child = reporter.Find("BM_DecoderProcess" + arg);
    std::printf("  %-20s in-process %8.3f ms, decoder process %8.3f ms (%.2fx, +%.3f ms)\n",
                Pictures()[static_cast<std::size_t>(i)].name, own, child,
                own > 0 ? child / own : 0.0, child - own);
  }
  std::printf("  the decoder's start with its first icon: %.3f ms (once per run)\n",
              reporter.Find("BM_DecoderStartAndFirstPicture"));
  return 0;
}
