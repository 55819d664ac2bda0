// The one text fitting both renderers use, with a measurer whose font is half as wide as it
// is high for every character and whose lines are one size apart: on one line, wrapped, shrunk,
// cut with an ellipsis between characters, and a text the font cannot measure drawn as it is.
#include "engine/text_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// The arithmetic can be traced by hand: at 20 px each character is 10 wide, so a box 100 wide
// holds ten of them, and n lines are n times px high.
class HalfWidthFont : public TextMeasurer {
 public:
  float Width(std::string_view line, int px) override {
    // A negative width tells the fitting that measuring failed; the last case of the table relies
    // on it to get its text back whole and at 20 px in a 1 by 1 box.
    if (line.find('\x01') != std::string_view::npos) return -1;  // a glyph it cannot measure
    int characters = 0;
    // Counts UTF-8 characters, not bytes: continuation bytes have the form 10xxxxxx and are
    // skipped, so the two bytes C3 A9 add one character.
    for (unsigned char c : line) characters += (c & 0xC0) != 0x80;
    return characters * px / 2.0f;
  }
  float LineSkip(int px) override { return static_cast<float>(px); }
};

std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// In the shrinking case, 20 and 18 px need two lines, 40 and 36 high in a box of 30; at 16 px one
// line is 112 wide and two are 32 high; at 14 px the 14 characters are 98 wide and fit on one
// line. The broken word fills its box exactly, three lines of 20 in 60, so the height limit is
// inclusive.
TEST(FitText, OneLineWrappedShrunkOrCut) {
  const std::string e = std::string(kEllipsis);
  const struct {
    const char* what;
    std::string text;
    int px;
    float maxWidth, maxHeight;
    int fitPx;
    std::vector<std::string> lines;
  } cases[] = {
      {"narrow enough: one line at its size", "Play", 20, 100, 10, 20, {"Play"}},
      {"wrapped between words at the box's width",
       "aaaa bbbb cccc",
       20,
       100,
       50,
       20,
       {"aaaa bbbb", "cccc"}},
      {"too high wrapped: shrunk by tenths until it fits (here on one line)",
       "aaaa bbbb cccc",
       20,
       100,
       30,
       14,
       {"aaaa bbbb cccc"}},
      {"a word wider than the box breaks between characters",
       "abcdefghijklmnopqrstuvwxyz",
       20,
       100,
       60,
       20,
       {"abcdefghij", "klmnopqrst", "uvwxyz"}},
      {"a word too long even broken at the smallest size: cut with an ellipsis",
       "abcdefghijklmnopqrstuvwxyz",
       20,
       100,
       10,
       kMinFitPixels,
       {"abcdefghijklmnopqrstu" + e}},
      {"cut on as many lines as the box holds, no space before the ellipsis",
       "one two three four five six seven",
       20,
       50,
       20,
       kMinFitPixels,
       {"one two", "three four" + e}},
      {"cut between characters, never inside one",
       Repeat("\xC3\xA9", 30),
       20,
       50,
       10,
       kMinFitPixels,
       {Repeat("\xC3\xA9", 10) + e}},
      {"a box lower than one line still shows the line", "Play", 20, 100, 5, 20, {"Play"}},
      {"a text the font cannot measure is drawn as it is", "x\x01y", 20, 1, 1, 20, {"x\x01y"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HalfWidthFont font;
    const TextFit fit = FitText(c.text, c.px, c.maxWidth, c.maxHeight, font);
    EXPECT_EQ(fit.px, c.fitPx);
    EXPECT_EQ(fit.lines, c.lines);
  }
}

TEST(TextFitCache, MeasuresATextAndBoxOnceAndForgetsWhatIsNoLongerDrawn) {
  struct CountingFont : HalfWidthFont {
    int measures = 0;
    float Width(std::string_view line, int px) override {
      ++measures;
      return HalfWidthFont::Width(line, px);
    }
  } font;
  TextFitCache cache;
  const TextFit& fit = cache.Get("aaaa bbbb cccc", 20, 100, 50, font);
  EXPECT_EQ(fit.joined, "aaaa bbbb\ncccc");
  const int measured = font.measures;
  // Get comes before EndFrame in each round, so the entry is used in every frame and must not be
  // dropped.
  for (int frame = 0; frame < 100; ++frame) {
    cache.Get("aaaa bbbb cccc", 20, 100, 50, font);
    cache.EndFrame();
  }
  EXPECT_EQ(font.measures, measured) << "drawn every frame, measured once";
  cache.Get("aaaa bbbb cccc", 20, 120, 50, font);
  EXPECT_GT(font.measures, measured) << "another box is another fit";
  // No Get in these rounds, so the entries for both boxes have to expire within 400 frames; a
  // longer limit in the cache needs more rounds here.
  for (int frame = 0; frame < 400; ++frame) cache.EndFrame();
  EXPECT_EQ(cache.size(), 0u) << "not drawn for a while: dropped";
}

}  // namespace
}  // namespace engine
