// Pictures decoded in the decoder process: what a header tells is refused before decoding,
// a decoder that spins is killed at its deadline, one that balloons stops at its budget, and
// nothing that waits for a decoder outlasts a quit.
#include "backends/sdl/decoder_process.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "backends/desktop/desktop_test_util.h"
#include "backends/sdl/hostile_pictures.h"
#include "backends/sdl/picture_cache.h"
#include "backends/sdl/sdl_test_util.h"
#include "engine/picture_header.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

namespace {

using desktoptest::SecondsSince;
using Clock = std::chrono::steady_clock;

std::string PngOf(int w, int h, const desktoptest::TempDir& dir) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 200, 30, 255));
  const auto file = dir.path() / "p.png";
  EXPECT_EQ(IMG_SavePNG(s, file.string().c_str()), 0);
  SDL_FreeSurface(s);
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string ErrorOf(backends::sdl::DecoderProcess& decoder, const std::string& bytes,
                    const backends::sdl::PictureLimits& limits, int w = 64, int h = 64) {
  try {
    decoder.Decode(bytes, "hostile", w, h, limits);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return {};
}

// The two pictures that froze the game and hung its exit, and the one that took ten seconds,
// are refused from what their headers and sizes tell, before any decoder sees them.
TEST(PictureChecks, RefuseJpegsOfManyScansAndLargeSvgsBeforeDecoding) {
  const std::string jpeg = sdltest::ProgressiveJpeg(1024, 21663);
  EXPECT_NEAR(static_cast<double>(jpeg.size()), 256 * 1024, 16 * 1024);
  const auto header = engine::ReadPictureHeader(jpeg);
  ASSERT_TRUE(header);
  EXPECT_TRUE(header->progressive);
  EXPECT_EQ(header->scans, 21663 + 2);
  EXPECT_EQ(header->width, 1024);

  const std::string circles = sdltest::ManyCirclesSvg(13060);
  EXPECT_GT(circles.size(), 900'000u);
  const backends::sdl::PictureLimits limits;
  const struct {
    const char* what;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"JPEG of 21,663 refinement scans", jpeg, "JPEG of 21665 scans is refused (at most 100)"},
      {"SVG of 13,060 circles", circles, "bytes is refused (at most 131072)"},
      {"the endless dashes", sdltest::EndlessDashesSvg(),
       "SVG whose dash patterns could cut a line into 200044000 dashes is refused"},
      {"dashes in a style",
       "<svg><path style='stroke-dasharray: 0.5 0.5' d='M0 0 L90000 0'/></svg>",
       "into 180000 dashes"},
      {"a long path of short dashed strokes",
       [] {
         std::string d = "M0 10";
         for (int i = 0; i < 400; ++i) d += i % 2 ? " L0 10" : " L1000 10";
         return "<svg><path d='" + d + "' stroke-dasharray='1'/></svg>";
       }(),
       "dashes is refused (at most 20000)"},
      {"a colour's mark before a number (found by the fuzzer: the check itself spun)",
       "<svg><path stroke-dasharray='#.001e-d0.001+' d='M0 0 L10 0'/></svg>", ""},
      {"the game's own dashes",
       "<svg viewBox='0 0 512 512' fill='#123456'><rect width='400' "
       "stroke-dasharray=\"18 12\"/></svg>",
       ""},
  };
  for (const auto& c : cases) {
    const auto start = Clock::now();
    try {
      backends::sdl::CheckPicture(c.bytes, "hostile.pic", 64, 64, limits);
      if (*c.error) ADD_FAILURE() << c.what << ": accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos)
          << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("hostile.pic"), std::string::npos) << e.what();
    }
    EXPECT_LT(SecondsSince(start), 1.0) << c.what << ": the check itself is slow";
  }
  std::string elements = "<svg>";
  for (int i = 0; i < 1001; ++i) elements += "<g/>";
  EXPECT_THROW(backends::sdl::CheckPicture(elements + "</svg>", "g.svg", 64, 64, limits),
               std::runtime_error);
  // Every picture the game ships passes.
  for (const char* folder : {"levels", "ui"})
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(ONESTROKE_ASSETS_DIR) / folder))
      if (entry.path().extension() == ".svg") {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string svg{std::istreambuf_iterator<char>(in), {}};
        EXPECT_NO_THROW(backends::sdl::CheckPicture(svg, entry.path().string(), 972, 972, limits))
            << entry.path();
      }
  // An ordinary progressive JPEG passes, and decodes.
  backends::sdl::DecoderProcess decoder;
  backends::sdl::SurfacePtr ordinary =
      decoder.Decode(sdltest::ProgressiveJpeg(256, 8), "ordinary.jpg", 0, 0, limits);
  EXPECT_EQ(ordinary->w, 256);
}

// What the checks cannot see is bounded by the deadline: the decoder is killed, the picture
// fails naming itself, and the next picture gets a new decoder.
TEST(DecoderProcess, APictureThatMissesItsDeadlineIsAbandonedAndTheNextOneDecodes) {
  desktoptest::TempDir dir;
  backends::sdl::DecodeBudget budget;
  budget.seconds = 0.5;
  backends::sdl::DecoderProcess decoder({}, budget);
  backends::sdl::PictureLimits limits;
  limits.maxJpegScans = 1'000'000;  // let the slow JPEG through, to the deadline
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a long dashed path", sdltest::LongDashedPathSvg(400)},
      {"a JPEG of many scans", sdltest::ProgressiveJpeg(1024, 21663)},
  };
  for (const auto& c : cases) {
    const auto start = Clock::now();
    const std::string error = ErrorOf(decoder, c.bytes, limits, 512, 512);
    EXPECT_NE(error.find("picture 'hostile': not decoded within 0.5 s; abandoned"),
              std::string::npos)
        << c.what << ": " << error;
    EXPECT_LT(SecondsSince(start), 5.0) << c.what;
    EXPECT_EQ(decoder.pid(), 0) << "the stuck decoder is gone";
    backends::sdl::SurfacePtr next = decoder.Decode(PngOf(30, 20, dir), "next.png", 0, 0, limits);
    EXPECT_EQ(next->w, 30);
    const auto* px = static_cast<const Uint8*>(next->pixels);
    EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}), (std::vector<int>{10, 200, 30, 255}));
  }
  EXPECT_EQ(decoder.starts(), 3) << "one decoder, then one after each kill";
}

TEST(DecoderProcess, APictureOverTheMemoryBudgetFailsAndRefusalsNameThePicture) {
  desktoptest::TempDir dir;
  backends::sdl::PictureLimits limits;
  {
    backends::sdl::DecoderProcess decoder;
    const std::string error = ErrorOf(decoder, "just text", limits);
    EXPECT_NE(error.find("picture 'hostile': neither a PNG"), std::string::npos) << error;
    EXPECT_EQ(decoder.starts(), 0) << "refused here, before any decoder was started";
    const std::string broken = PngOf(30, 20, dir).substr(0, 60);
    EXPECT_NE(ErrorOf(decoder, broken, limits).find("picture 'hostile': cannot be decoded"),
              std::string::npos);
  }
  if (kSanitized) GTEST_SKIP() << "no address-space limit under a sanitizer";
  backends::sdl::DecodeBudget budget;
  budget.memoryBytes = 16u << 20;
  backends::sdl::DecoderProcess decoder({}, budget);
  // 4096 x 4096 pixels are 64 MiB decoded, from a file of a few hundred kilobytes.
  const std::string error = ErrorOf(decoder, PngOf(4096, 4096, dir), limits);
  EXPECT_NE(error.find("picture 'hostile': cannot be decoded"), std::string::npos) << error;
  EXPECT_NO_THROW(decoder.Decode(PngOf(30, 20, dir), "small.png", 0, 0, limits));
}

TEST(DecoderProcess, AMissingDecoderFailsEachPictureNamingIt) {
  backends::sdl::DecoderProcess decoder("/nonexistent/onestroke-picture-decoder");
  desktoptest::TempDir dir;
  const std::string error = ErrorOf(decoder, PngOf(4, 4, dir), {});
  EXPECT_NE(error.find("\"/nonexistent/onestroke-picture-decoder\" cannot be started"),
            std::string::npos)
      << error;
}

// What hung the exit: the picture cache goes while its worker waits on a decoder that spins
// for minutes, and neither the cache nor the decoder outlives it.
TEST(ThreadedPictureCache, GoesAtOnceWhileADecoderSpinsAndKeepsNoDecoderAlive) {
  desktoptest::TempDir dir;
  const auto file = dir.path() / "question.svg";
  std::ofstream(file) << sdltest::LongDashedPathSvg(400);  // passes the checks
  sdltest::Canvas canvas(64, 64);
  backends::sdl::DecodeBudget budget;
  budget.seconds = 600;  // the quit must not wait for it
  const backends::sdl::PictureLimits limits;
  std::optional<backends::sdl::PictureCache> cache;
  cache.emplace(canvas.renderer(), limits, true, std::filesystem::path{}, budget);
  EXPECT_FALSE(cache->Get(file, 512, 512).texture);
  std::vector<pid_t> decoders;
  for (int i = 0; i < 500 && decoders.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    decoders = sdltest::PictureDecodersOf(::getpid());
  }
  ASSERT_EQ(decoders.size(), 1u) << "no decoder process was started";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(cache->pending(), 1u) << "still decoding";
  const auto start = Clock::now();
  cache.reset();
  EXPECT_LT(SecondsSince(start), 5.0) << "the cache waited for its decoder";
  EXPECT_FALSE(sdltest::ProcessRuns(decoders[0])) << "the decoder outlived the cache";
}

}  // namespace
