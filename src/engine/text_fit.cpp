/*
 * Finds the font size and line breaks with which a text fills a box, and remembers the answers
 * between frames. FitText has FitLines try one size after another, wrapping greedily at each and
 * checking the lines against the box; if the smallest size tried fails too, a binary search finds
 * where to cut the text. All cuts fall on UTF-8 character starts. The cache returns a stored fit
 * or computes it, and relies on EndFrame being called each frame to age its entries.
 */
#include "engine/text_fit.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace engine {

namespace {

// Steps back over UTF-8 continuation bytes (10xxxxxx), so a cut at the result never splits a
// character: in "é" (C3 A9), 1 becomes 0. An `n` at the end of the text is returned as it is.
std::size_t CharacterStart(std::string_view text, std::size_t n) {
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

// The longest start of `word` that is no wider than `maxWidth`, one character at least.
std::size_t LongestStart(std::string_view word, int px, float maxWidth, TextMeasurer& measure) {
  std::size_t first = 1;
  while (first < word.size() && (static_cast<unsigned char>(word[first]) & 0xC0) == 0x80) ++first;
  std::size_t lo = first, hi = word.size();  // lo fits or is the first character; hi does not
  while (hi - lo > 1) {
    const std::size_t mid = CharacterStart(word, lo + (hi - lo) / 2);
    // Rounding down has reached `lo`, so the search would no longer advance.
    if (mid <= lo) break;
    (measure.Width(word.substr(0, mid), px) <= maxWidth ? lo : hi) = mid;
  }
  return lo;
}

// Greedy, between words (spaces); a word wider than the box alone is broken between
// characters, as a long path or address must be.
void Wrap(std::string_view text, int px, float maxWidth, TextMeasurer& measure,
          std::vector<std::string>& lines) {
  lines.clear();
  std::string line, next;
  std::size_t start = 0;
  // `<=` gives an empty text one pass; after the last word `start` is size + 1, which ends the
  // loop.
  while (start <= text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(start, end - start);
    start = end + 1;
    next = line;
    if (!line.empty()) next += ' ';
    next += word;
    // A negative width passes as fitting. An empty word on an empty line leaves it empty, so
    // leading spaces vanish, while doubled spaces inside a line are kept.
    if (line.empty() ? measure.Width(word, px) <= maxWidth : measure.Width(next, px) <= maxWidth) {
      line.swap(next);
      continue;
    }
    if (!line.empty()) {
      lines.push_back(std::move(line));
      line.clear();
    }
    while (word.size() > 1 && measure.Width(word, px) > maxWidth) {
      const std::size_t n = LongestStart(word, px, maxWidth, measure);
      // A single multi-byte character wider than the box comes back whole; it stays on its own
      // line, and Fits then rejects it.
      if (n >= word.size()) break;
      lines.emplace_back(word.substr(0, n));
      word.remove_prefix(n);
    }
    line.assign(word);
  }
  if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
}

bool Fits(const std::vector<std::string>& lines, int px, float maxWidth, std::size_t maxLines,
          TextMeasurer& measure) {
  if (lines.size() > maxLines) return false;
  for (const std::string& line : lines)
    if (measure.Width(line, px) > maxWidth) return false;
  return true;
}

std::size_t LinesThatFit(float maxHeight, float skip) {
  // Also catches NaN, before the division.
  if (!(skip > 0)) return 1;
  return std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(maxHeight / skip)));
}

}  // namespace

namespace {

TextFit FitLines(std::string_view text, int px, float maxWidth, float maxHeight,
                 TextMeasurer& measure) {
  TextFit fit;
  fit.px = std::max(1, px);
  for (;;) {
    const float width = measure.Width(text, fit.px);
    if (width < 0 || width <= maxWidth) {  // one line, or text the font cannot measure
      fit.lines.assign(1, std::string(text));
      return fit;
    }
    Wrap(text, fit.px, maxWidth, measure, fit.lines);
    if (Fits(fit.lines, fit.px, maxWidth, LinesThatFit(maxHeight, measure.LineSkip(fit.px)),
             measure))
      return fit;
    if (fit.px <= kMinFitPixels) break;
    // Integer division rounds down, so the size strictly falls: 20, 18, 16, 14, 12, 10, 9. A text
    // asked for below the minimum is tried at its own size only.
    fit.px = std::max(kMinFitPixels, fit.px * 9 / 10);
  }
  // Still too long at the smallest size: the longest start that fits with an ellipsis.
  const std::size_t maxLines = LinesThatFit(maxHeight, measure.LineSkip(fit.px));
  std::vector<std::string> lines;
  std::string candidate;
  // Trailing spaces go first, so that the ellipsis joins the last word and wraps with it.
  auto cut = [&](std::size_t n) {
    while (n > 0 && text[n - 1] == ' ') --n;
    candidate.assign(text.substr(0, n));
    candidate += kEllipsis;
  };
  auto fits = [&](std::size_t n) {
    cut(n);
    Wrap(candidate, fit.px, maxWidth, measure, lines);
    return Fits(lines, fit.px, maxWidth, maxLines, measure);
  };
  auto boundary = [&](std::size_t n) { return CharacterStart(text, n); };
  std::size_t lo = 0, hi = text.size();  // fits(lo) is taken as given; the answer is in [lo, hi)
  while (hi - lo > 1) {
    const std::size_t mid = boundary(lo + (hi - lo) / 2);
    if (mid <= lo) break;
    (fits(mid) ? lo : hi) = mid;
  }
  // Built again, because `candidate` holds the last start probed, which may not have fitted. With
  // `lo` 0 the ellipsis stands alone.
  cut(boundary(lo));
  Wrap(candidate, fit.px, maxWidth, measure, fit.lines);
  return fit;
}

}  // namespace

TextFit FitText(std::string_view text, int px, float maxWidth, float maxHeight,
                TextMeasurer& measure) {
  TextFit fit = FitLines(text, px, maxWidth, maxHeight, measure);
  for (std::size_t i = 0; i < fit.lines.size(); ++i) {
    if (i > 0) fit.joined += '\n';
    fit.joined += fit.lines[i];
  }
  return fit;
}

const TextFit& TextFitCache::Get(std::string_view text, int px, int maxWidth, int maxHeight,
                                 TextMeasurer& measure) {
  key_.clear();
  // The separators keep sizes such as 1, 23 and 12, 3 apart. The measurer is not part of the key,
  // so one cache serves one font.
  for (int n : {px, maxWidth, maxHeight}) {
    char digits[16];
    key_.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    key_ += ' ';
  }
  key_ += '\n';
  key_ += text;
  auto it = fits_.find(key_);
  if (it == fits_.end())
    it = fits_
             .emplace(key_, Entry{FitText(text, px, static_cast<float>(maxWidth),
                                          static_cast<float>(maxHeight), measure),
                                  frame_})
             .first;
  it->second.lastUsed = frame_;
  // The reference lasts until EndFrame or Clear erases the entry; adding others to the map does
  // not move it.
  return it->second.fit;
}

void TextFitCache::EndFrame(std::uint64_t maxAge) {
  if (++frame_ % 60 != 0) return;  // a sweep now and then is enough
  // With `maxAge` 300, a fit last used in frame 10 survives the sweep at 300 (age 290) and goes at
  // 360 (age 350).
  for (auto it = fits_.begin(); it != fits_.end();)
    it = frame_ - it->second.lastUsed > maxAge ? fits_.erase(it) : std::next(it);
}

}  // namespace engine
