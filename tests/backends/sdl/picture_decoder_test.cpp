// Picture decoding: what is refused before any decoding, and what decodes.
#include "backends/sdl/picture_decoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "backends/desktop/desktop_test_util.h"

namespace {

// A PNG signature and an IHDR chunk declaring `w` x `h`, then `tail`.
std::string PngHeader(std::uint32_t w, std::uint32_t h, std::string tail = {}) {
  // The length is passed because the helper builds bytes, not text; the lambda below appends each
  // number highest byte first, the order PNG uses, so 20000 becomes 00 00 4E 20.
  std::string b("\x89PNG\r\n\x1a\n", 8);
  auto be32 = [&b](std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<char>((v >> s) & 0xff));
  };
  // The chunk length counts the data alone: 4 bytes of width, 4 of height and the 5 bytes added
  // further down, not the chunk's name or CRC.
  be32(13);
  b += "IHDR";
  be32(w);
  be32(h);
  // Without the explicit 5 the string would end at its first zero byte and the header would be
  // three bytes short.
  b += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
  be32(0);                                       // CRC (never reached)
  return b + tail;
}

// A file that cannot be opened gives an empty string rather than an error, so a caller sees the
// failure through its own checks.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const char* kWideSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100' viewBox='0 0 200 100'>"
    "<rect width='200' height='100' fill='#ff0000'/></svg>";

// Both caps are far below the cases that break them, and each case names the refusal it expects.
// The 5000 bytes of '<' must fail on size, not on their kind, which fixes the order of the two
// checks.
TEST(PictureDecoder, RefusalsComeBeforeDecodingAndSayWhy) {
  backends::sdl::PictureLimits limits;
  limits.maxFileBytes = 4096;
  limits.maxSide = 2048;
  const struct {
    const char* what;
    std::string bytes;
    int width, height;
    const char* error;
  } cases[] = {
      {"a small file declaring a huge PNG", PngHeader(20000, 20000, std::string(100, '\0')), 64,
       64, "20000x20000 pixels is outside 1..2048"},
      {"a PNG without rows", PngHeader(0, 10), 64, 64, "0x10"},
      {"a PNG with a broken header", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage garbage..",
       64, 64, "without a valid IHDR"},
      {"a PNG cut short", PngHeader(10, 10), 64, 64, "cannot be decoded"},
      {"over the byte cap", std::string(5000, '<'), 64, 64, "larger than 4096 bytes"},
      {"plain text", "just some notes", 64, 64, "neither a PNG, a JPEG nor an SVG"},
      {"an SVG asked for at no size", kWideSvg, 0, 10, "outside 1..2048"},
      {"an SVG asked for too large", kWideSvg, 4000, 10, "outside 1..2048"},
  };
  // Text named art.png must still be refused as no known format, so the bytes decide the kind and
  // the name serves the message. An accepted case is recorded without stopping the ones after it.
  for (const auto& c : cases) {
    try {
      backends::sdl::DecodePicture(c.bytes, "art.png", c.width, c.height, limits);
      ADD_FAILURE() << c.what << ": decoded";
    } catch (const std::runtime_error& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.error), std::string::npos) << c.what << ": " << message;
      EXPECT_NE(message.find("art.png"), std::string::npos) << c.what << ": " << message;
    }
  }
}

// The PNG is 30 x 20 rather than square so that swapped sides would show, and its three colour
// values differ so that swapped channels would too.
TEST(PictureDecoder, PngKeepsItsSizeAndSvgFitsTheSizeAskedFor) {
  desktoptest::TempDir dir;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, 30, 20, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(source, nullptr, SDL_MapRGBA(source->format, 10, 200, 30, 255));
  const auto file = dir.path() / "tile.png";
  ASSERT_EQ(IMG_SavePNG(source, file.string().c_str()), 0);
  SDL_FreeSurface(source);
  int w = 0, h = 0;
  // The size is read from the encoded bytes and returned through the two references.
  ASSERT_TRUE(backends::sdl::ReadPngSize(ReadFile(file), w, h));
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 20);

  const backends::sdl::PictureLimits limits;
  // The 300 x 300 asked for here must not enlarge the PNG; that size matters for an SVG, as the
  // second half shows.
  backends::sdl::SurfacePtr png = backends::sdl::LoadPicture(file, 300, 300, limits);
  EXPECT_EQ(png->w, 30);
  EXPECT_EQ(png->h, 20);
  EXPECT_EQ(png->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
  // RGBA32 puts red, green, blue and alpha in memory in that order on any byte order, so the first
  // four bytes can be compared directly.
  const auto* px = static_cast<const Uint8*>(png->pixels);
  EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}), (std::vector<int>{10, 200, 30, 255}));

  // The smaller of 100/200 and 100/100 wins, so the drawing is scaled by 0.5 and comes out 100 x
  // 50.
  backends::sdl::SurfacePtr svg =
      backends::sdl::DecodePicture(kWideSvg, "wide.svg", 100, 100, limits);
  EXPECT_EQ(svg->w, 100);
  EXPECT_EQ(svg->h, 50) << "the aspect is kept";
}

TEST(PictureDecoder, FilesThatCannotBeReadOrAreTooLargeAreRefused) {
  desktoptest::TempDir dir;
  backends::sdl::PictureLimits limits;
  limits.maxFileBytes = 1000;
  // One byte over the cap is enough to be refused. The temporary stream closes at the end of this
  // statement, so the file is complete before it is loaded.
  std::ofstream(dir.path() / "big.svg") << std::string(1001, ' ');
  for (const auto& [file, error] : {std::pair{dir.path() / "gone.svg", "no such file"},
                                    std::pair{dir.path(), "not a regular file (a directory)"},
                                    std::pair{dir.path() / "big.svg", "larger than 1000 bytes"}}) {
    try {
      backends::sdl::LoadPicture(file, 10, 10, limits);
      ADD_FAILURE() << file << " loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(error), std::string::npos) << e.what();
    }
  }
}

}  // namespace
