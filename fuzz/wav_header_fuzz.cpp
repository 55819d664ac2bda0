// The WAV header reader (backends/headless/wav_header.h). The input is the file's head; its
// declared full size is the input's size, or (when the input says so in its last byte) a
// little more, so headers whose data lies beyond the head are reached too.
#include <cmath>
#include <stdexcept>

#include "fuzz_target.h"
#include "backends/headless/wav_header.h"

ONESTROKE_FUZZ_TARGET(wav_header) {
  std::string_view head = fuzz::Text(data, size);
  std::uint64_t fileSize = size;
  if (size > 0 && data[size - 1] == 0xFF) fileSize += 1u << 20;
  if (head.size() > backends::headless::kWavHeaderLimit)
    head = head.substr(0, backends::headless::kWavHeaderLimit);
  try {
    const backends::headless::WavHeader h =
        backends::headless::ParseWavHeader(head, fileSize, "clip.wav");
    fuzz::Check(h.dataBytes <= fileSize, "data larger than the file");
    fuzz::Check(h.channels > 0 && h.sampleRate > 0 && h.bitsPerSample > 0,
                "an accepted header without channels, rate or sample size");
    const double seconds = h.seconds();
    fuzz::Check(std::isfinite(seconds) && seconds >= 0, "a clip length that is not a time");
  } catch (const std::runtime_error& e) {
    fuzz::Check(std::string_view(e.what()).starts_with("clip.wav"), "an error not naming the file");
  }
  return 0;
}
