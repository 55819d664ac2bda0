// The clip decoder of the desktop mixer (backends/sdl/sdl_audio.h): a level pack or a
// modified install may bring sound files the game did not make. Every input must decode to
// whole stereo frames within the limit or be refused with std::runtime_error naming the file.
#include <stdexcept>
#include <string>

#include "fuzz_target.h"
#include "backends/sdl/sdl_audio.h"

ONESTROKE_FUZZ_TARGET(wav_clip) {
  constexpr std::size_t kLimit = 4 << 20;
  try {
    const backends::sdl::MixSamples clip =
        backends::sdl::DecodeWavClip(fuzz::Text(data, size), "clip.wav", kLimit);
    fuzz::Check(clip.samples.size() % backends::sdl::kMixChannels == 0, "a half frame");
    fuzz::Check(clip.samples.size() * sizeof(std::int16_t) <= kLimit, "decoded past the limit");
  } catch (const std::runtime_error& e) {
    fuzz::Check(std::string_view(e.what()).find("'clip.wav'") != std::string_view::npos,
                "an error not naming the file");
  }
  return 0;
}
