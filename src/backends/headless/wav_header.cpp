/*
 * Walks the chunks of a RIFF file from its first bytes, checks the format chunk and stops at the
 * data chunk, whose size gives the playing time. Samples are not read, so they may lie far beyond
 * the bytes at hand. Offsets are kept in 64 bits, so sizes near the 32-bit limit cannot wrap past
 * the bounds checks.
 */
#include "backends/headless/wav_header.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/outside_data.h"

namespace backends::headless {

namespace {

// Little-endian: bytes 10 27 00 00 (hex) give 10000. The casts to unsigned char keep bytes of 80
// hex and up from sign-extending. The caller makes sure that four bytes exist at this offset.
std::uint32_t U32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}

[[noreturn]] void Fail(std::string_view name, const std::string& what) {
  throw std::runtime_error(std::string(name) + ": not a PCM WAV file: " + what);
}

}  // namespace

// Counts whole frames first: 176400 bytes of 16-bit stereo are 44100 frames of 4 bytes, 1 second
// at 44100 Hz. A default header gives 0 instead of dividing by zero.
double WavHeader::seconds() const {
  const std::uint64_t frameBytes = static_cast<std::uint64_t>(channels) * (bitsPerSample / 8);
  if (frameBytes == 0 || sampleRate == 0) return 0;
  return static_cast<double>(dataBytes / frameBytes) / sampleRate;
}

WavHeader ParseWavHeader(std::string_view head, std::uint64_t fileSize, std::string_view name) {
  if (head.size() > fileSize) Fail(name, "header longer than the file");
  if (head.size() < 12) Fail(name, "shorter than a RIFF header");
  if (head.substr(0, 4) != "RIFF" || head.substr(8, 4) != "WAVE") Fail(name, "no RIFF/WAVE tag");
  // The stored size leaves out the 8 bytes of tag and size: a 44-byte file stores 36. Bytes after
  // this end are ignored.
  const std::uint64_t riffEnd = std::uint64_t{U32(head, 4)} + 8;
  if (riffEnd > fileSize) Fail(name, "RIFF size runs past the end of the file");

  WavHeader header;
  bool haveFormat = false;
  std::uint64_t at = 12;
  while (at + 8 <= riffEnd) {
    // The chunk lies inside the RIFF size, but its 8-byte header is not among the bytes that were
    // read.
    if (at + 8 > head.size()) Fail(name, "chunks before the data exceed the header limit");
    const std::string_view id = head.substr(static_cast<std::size_t>(at), 4);
    const std::uint32_t size = U32(head, static_cast<std::size_t>(at + 4));
    const std::uint64_t body = at + 8;
    if (body + size > riffEnd)
      Fail(name, "chunk \"" + std::string(id) + "\" runs past the RIFF size");
    if (id == "fmt ") {
      if (haveFormat) Fail(name, "two fmt chunks");
      if (size < 16) Fail(name, "fmt chunk shorter than 16 bytes");
      // Only the 16 bytes read below have to be at hand; a longer chunk is skipped by its size.
      if (body + 16 > head.size()) Fail(name, "fmt chunk beyond the header limit");
      const auto b = static_cast<std::size_t>(body);
      const std::uint16_t format = U16(head, b);
      header.channels = U16(head, b + 2);
      header.sampleRate = U32(head, b + 4);
      const std::uint32_t byteRate = U32(head, b + 8);
      const std::uint16_t blockAlign = U16(head, b + 12);
      header.bitsPerSample = U16(head, b + 14);
      if (format != 1) Fail(name, "format " + std::to_string(format) + " is not PCM");
      if (header.channels == 0) Fail(name, "no channels");
      if (header.sampleRate == 0) Fail(name, "sample rate 0");
      const int bits = header.bitsPerSample;
      if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        Fail(name, std::to_string(bits) + " bits per sample");
      // 16-bit stereo needs blocks of 2 * 2 = 4 bytes and, at 44100 Hz, a byte rate of 176400; the
      // 64-bit product below cannot wrap.
      if (blockAlign != header.channels * (bits / 8)) Fail(name, "block size does not match");
      if (byteRate != std::uint64_t{header.sampleRate} * blockAlign)
        Fail(name, "byte rate does not match");
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) Fail(name, "data before fmt");
      // The divisor is not zero: the format checks have ruled out 0 channels and fewer than 8
      // bits.
      if (size % (header.channels * (header.bitsPerSample / 8)) != 0)
        Fail(name, "data does not hold whole sample frames");
      header.dataBytes = size;
      return header;
    }
    // A 5-byte body at 20 puts the next chunk at 26. Each pass moves on by at least the 8 header
    // bytes, so the loop ends.
    at = body + size + (size & 1);  // chunks are padded to even sizes
  }
  Fail(name, "no data chunk");
}

WavHeader ReadWavHeader(const std::filesystem::path& file) {
  // A FIFO or a device is refused (a FileError naming the file), never waited on.
  const engine::FileHead head = engine::ReadFileHead(file, kWavHeaderLimit);
  return ParseWavHeader(head.bytes, head.size, file.string());
}

}  // namespace backends::headless
