// The header of a PCM WAV file: enough to know how long the clip plays, without decoding it.
//
// Strict: the RIFF size must fit the file, every chunk must fit the RIFF size, "fmt " must be
// plain PCM with a consistent block size and byte rate and come before "data", and the data
// must fit the file and hold whole sample frames. Anything else is an error naming the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace backends::headless {

struct WavHeader {
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint32_t dataBytes = 0;
  double seconds() const;  // at the file's sample rate
};

// Chunks before "data" must lie within this many bytes of the start.
inline constexpr std::size_t kWavHeaderLimit = 4096;

// `head` holds the file's first bytes (up to kWavHeaderLimit), `fileSize` its full size.
// Throws std::runtime_error starting with `name` when the header is malformed.
WavHeader ParseWavHeader(std::string_view head, std::uint64_t fileSize, std::string_view name);
WavHeader ReadWavHeader(const std::filesystem::path& file);

}  // namespace backends::headless
