// How a text fits its box, one algorithm for every renderer, each measuring with its own font
// (TextMeasurer): on one line when it is narrow enough; else wrapped between words at the
// box's width (a word wider than the box alone broken between characters), the size shrinking by
// tenths until the lines fit the box's height, down to kMinFitPixels (a text shrunk to fit stays
// readable); and if it still does not fit there, cut between two characters and ended with an
// ellipsis, on as many lines as the box holds (one at least). A single line is drawn even where the
// box is lower than the line.
//
// Sizes and widths are in output pixels: the sizes tried are whole pixels, so the same font
// gives the same answer on every renderer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr int kMinFitPixels = 9;
inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // The width of `line` on one line at `px`; negative when the font cannot measure it.
  virtual float Width(std::string_view line, int px) = 0;
  // The distance from one line's baseline to the next at `px`.
  virtual float LineSkip(int px) = 0;
};

struct TextFit {
  int px = 0;
  std::vector<std::string> lines;  // one or more; the last may end with the ellipsis
  std::string joined;              // the lines joined by '\n', as a renderer draws them
};

// `maxWidth` and `maxHeight` at least 1. A text the measurer cannot measure is drawn as it is.
TextFit FitText(std::string_view text, int px, float maxWidth, float maxHeight,
                TextMeasurer& measure);

// The fits a renderer has drawn lately, by text, size and box: measuring can be dear (a font's
// glyph cache emptied by a change of size), and a label is drawn every frame.
class TextFitCache {
 public:
  const TextFit& Get(std::string_view text, int px, int maxWidth, int maxHeight,
                     TextMeasurer& measure);
  // Call once a drawn frame: drops the fits not used for `maxAge` frames.
  void EndFrame(std::uint64_t maxAge = 300);
  void Clear() { fits_.clear(); }  // the font changed
  std::size_t size() const { return fits_.size(); }

 private:
  struct Entry {
    TextFit fit;
    std::uint64_t lastUsed = 0;
  };
  std::map<std::string, Entry, std::less<>> fits_;
  std::string key_;  // room for the lookups' keys, reused every frame
  std::uint64_t frame_ = 0;
};

}  // namespace engine
