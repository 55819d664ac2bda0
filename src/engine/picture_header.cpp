#include "engine/picture_header.h"

#include <cstdint>

namespace engine {

namespace {

// char may be signed; without the cast 0xFF would widen to 0xFFFFFFFF and spoil the shifts and
// comparisons.
std::uint32_t Byte(std::string_view b, std::size_t at) { return std::uint8_t(b[at]); }

std::uint32_t BigEndian32(std::string_view b, std::size_t at) {
  return (Byte(b, at) << 24) | (Byte(b, at + 1) << 16) | (Byte(b, at + 2) << 8) | Byte(b, at + 3);
}

std::uint32_t BigEndian16(std::string_view b, std::size_t at) {
  return (Byte(b, at) << 8) | Byte(b, at + 1);
}

// A width of 0x80000000 becomes 2147483647 instead of a negative number that would slip under a
// size limit.
int Clamp(std::uint32_t v) { return v > 0x7fffffff ? 0x7fffffff : static_cast<int>(v); }

std::optional<PictureHeader> ReadPng(std::string_view b) {
  // Signature (8), then IHDR: length 13 (4), "IHDR" (4), width (4), height (4).
  if (b.size() < 24 || BigEndian32(b, 8) != 13 || b.substr(12, 4) != "IHDR") return std::nullopt;
  return PictureHeader{PictureFormat::Png, Clamp(BigEndian32(b, 16)), Clamp(BigEndian32(b, 20))};
}

bool IsStartOfFrame(std::uint32_t marker) {
  // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<PictureHeader> ReadJpeg(std::string_view b) {
  std::size_t at = 2;  // after SOI
  while (at + 4 <= b.size()) {
    if (Byte(b, at) != 0xFF) return std::nullopt;
    const std::uint32_t marker = Byte(b, at + 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;  // markers without a length
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end or scan before a frame
    const std::uint32_t length = BigEndian16(b, at + 2);
    if (length < 2) return std::nullopt;
    if (IsStartOfFrame(marker)) {
      // length (2), precision (1), height (2), width (2)
      if (length < 7 || at + 9 > b.size()) return std::nullopt;
      PictureHeader header{PictureFormat::Jpeg, static_cast<int>(BigEndian16(b, at + 7)),
                           static_cast<int>(BigEndian16(b, at + 5))};
      header.progressive = (marker & 0x3) == 0x2;  // C2, C6, CA, CE
      header.scans = CountJpegScans(b);
      return header;
    }
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

int CountJpegScans(std::string_view b) {
  int scans = 0;
  std::size_t at = 2;  // after SOI
  while (at + 2 <= b.size()) {
    if (Byte(b, at) != 0xFF) {
      ++at;  // stray byte between segments: skipped, as decoders do
      continue;
    }
    const std::uint32_t marker = Byte(b, at + 1);
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0xD9) break;  // end of image
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01 || marker == 0x00) {
      at += 2;
      continue;
    }
    if (at + 4 > b.size()) break;
    const std::uint32_t length = BigEndian16(b, at + 2);
    if (length < 2) break;
    at += 2 + length;
    if (marker != 0xDA) continue;
    ++scans;
    // Entropy-coded data up to the next marker: 0xFF is followed by 0x00 (a stuffed byte) or
    // a restart marker inside it.
    while (at + 1 < b.size()) {
      if (Byte(b, at) == 0xFF) {
        const std::uint32_t next = Byte(b, at + 1);
        if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7) && next != 0xFF) break;
        at += next == 0xFF ? 1 : 2;
      } else {
        ++at;
      }
    }
    if (at + 1 >= b.size()) break;
  }
  return scans;
}

std::optional<PictureHeader> ReadPictureHeader(std::string_view bytes) {
  if (bytes.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8))) return ReadPng(bytes);
  if (bytes.size() >= 3 && Byte(bytes, 0) == 0xFF && Byte(bytes, 1) == 0xD8 &&
      Byte(bytes, 2) == 0xFF)
    return ReadJpeg(bytes);
  return std::nullopt;
}

const char* PictureFormatName(PictureFormat format) {
  return format == PictureFormat::Png ? "PNG" : "JPEG";
}

}  // namespace engine
