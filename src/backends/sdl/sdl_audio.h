// Audio channels mixed by the game itself on one SDL2 audio device. Each channel object owns
// one voice of the mix (20 are made up front, for the settings manager's pool; more are added
// if more channel objects are made). Clips are WAV files decoded once when loaded, which the
// game does while it builds its permanent screen, before the first frame; the desktop game
// has its cues decoded ahead instead, on a thread of their own while its window opens
// (ClipsDecodedAhead), and LoadClip takes them from there.
//
// The mix runs at 22050 Hz, 16-bit stereo, the rate the game's cues are made at, so loading a
// bundled clip converts mono to stereo and resamples nothing (clips at other rates or formats
// are converted at load, never while they play). The device's audio thread adds the playing
// voices, each at its volume, and clips the sum to 16 bits; SDL converts the mix to whatever
// the sound card takes.
//
// Not heard: the playback rate. SetPitch is recorded (pitch()) and plays at rate 1.
//
// App pause silences the channels that are playing and brings back exactly those on resume,
// so a channel that the game paused itself stays paused.
//
// Threads: the channels and the system are used from the main thread; the voices they set
// are read and advanced by SDL's audio thread, under the device lock. Clips decoded ahead
// are handed over under ClipsDecodedAhead's own lock.
//
// Lifetime: channels and clips share the open device, which closes when the last of them and
// the system are gone, so the engine may destroy its channels after the host dropped the
// system.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/services/audio_service.h"

namespace backends::sdl {

struct SdlMixer;

// The mix's format: what clips are converted to at load and what the device is fed.
inline constexpr int kMixRate = 22050;
inline constexpr int kMixChannels = 2;  // interleaved left, right

// A clip decoded and converted to the mix's format.
struct MixSamples {
  std::vector<std::int16_t> samples;  // interleaved stereo frames
  std::size_t frames() const { return samples.size() / kMixChannels; }
};

// Decodes a WAV file's bytes (any format SDL's WAV loader reads: PCM, float, ADPCM, A-law,
// mu-law) into the mix's format. Throws std::runtime_error naming `name` when the bytes are
// not such a file, when a chunk runs past the end of the file (a truncated file too), or when
// they decode to more than `maxDecodedBytes`.
MixSamples DecodeWavClip(std::string_view bytes, std::string_view name,
                         std::size_t maxDecodedBytes = std::size_t{128} << 20);

// Reads the WAV file `name` (a regular file, at most 32 MiB) and decodes it as DecodeWavClip
// does. Throws std::runtime_error naming the file when it cannot be read or decoded.
MixSamples ReadWavClip(const std::string& name);

// Clips read and decoded on a thread of its own ahead of the LoadClip calls that will ask for
// them: the desktop game decodes its cues while its window opens, instead of on the main
// thread while it builds its permanent screen. SdlAudioSystem::LoadClip takes a clip from
// here, waiting for its decode when it is not done yet (so a clip is whole when LoadClip
// returns, and a cue can never be played before it is decoded), and throws exactly what it
// would have thrown decoding the file itself; a name that is not on the list is decoded by
// LoadClip as before.
//
// The thread calls SDL's WAV loader and audio converter only. The converter picks its
// routines once, on first use, in globals of SDL's own: the constructor makes that first use
// on the calling thread, before the decoding thread starts.
class ClipsDecodedAhead {
 public:
  struct Decoded {
    MixSamples pcm;
    std::exception_ptr error;  // what ReadWavClip threw; pcm is empty then
  };

  // Starts the thread, which calls `names` for the files to decode (paths, as they will be
  // passed to LoadClip) and decodes them in that order. A `names` that throws lists nothing.
  explicit ClipsDecodedAhead(std::function<std::vector<std::string>()> names);
  ~ClipsDecodedAhead();  // ends the decoding after the file it is on, and joins the thread
  ClipsDecodedAhead(const ClipsDecodedAhead&) = delete;
  ClipsDecodedAhead& operator=(const ClipsDecodedAhead&) = delete;

  // The result for `name`, waiting until the list is known and, when `name` is on it, until it
  // is decoded. Nothing when it is not on the list or was taken before.
  std::optional<Decoded> Take(std::string_view name);
  // True once every name on the list has been taken.
  bool Exhausted();

 private:
  void Run(const std::function<std::vector<std::string>()>& names);

  struct Entry {
    std::string name;
    bool done = false;
    bool taken = false;
    Decoded result;
  };
  std::mutex mutex_;
  std::condition_variable changed_;
  bool listed_ = false;
  bool stop_ = false;
  std::vector<Entry> entries_;  // fixed once listed_; entries filled in order
  std::thread thread_;          // last: starts once the members above exist
};

// One voice of the mix: the samples it plays and where it is in them.
struct MixVoice {
  static constexpr int kUnityGain = 1 << 15;  // volume 1

  const std::int16_t* samples = nullptr;  // interleaved stereo, `frames` frames
  std::size_t frames = 0;
  std::size_t position = 0;  // the next frame to play
  int gain = kUnityGain;     // 0 (silent, still playing) to kUnityGain
  bool playing = false;      // started and not ended; may be paused
  bool paused = false;
  bool loop = false;         // starts again at the end instead of ending

  bool audible() const { return playing && !paused; }
};

// Writes the next out.size() / 2 stereo frames of the mix into `out`: the sum of every
// playing, unpaused voice at its gain, clipped to 16 bits. Advances those voices; a voice
// that reaches its end starts again when it loops, else it ends (playing false, position 0)
// and the rest of its share is silence. Allocates nothing.
void MixVoices(std::span<MixVoice> voices, std::span<std::int16_t> out);

class SdlAudioSystem : public engine::AudioSystem {
 public:
  static constexpr int kChannels = 20;

  // Opens the default audio device (SDL_AUDIODRIVER picks the driver; "dummy" where there is
  // no sound card). Returns null and sets `error` when it cannot be opened.
  static std::unique_ptr<SdlAudioSystem> Open(std::string* error = nullptr);
  ~SdlAudioSystem() override;

  // `asset` is the clip's file path. Throws std::runtime_error naming it when it cannot be
  // read or decoded.
  std::shared_ptr<const engine::AudioClip> LoadClip(std::string_view asset) override;
  std::unique_ptr<engine::AudioChannel> CreateChannel(std::string_view name) override;

  // LoadClip takes the clips on this list from it (see ClipsDecodedAhead) until each has been
  // taken; then the list is dropped.
  void UseClipsDecodedAhead(std::unique_ptr<ClipsDecodedAhead> clips);

  void SetAppPaused(bool paused);
  int mixerChannels() const;         // voices in the mix
  std::size_t decodedBytes() const;  // sample data of the clips loaded so far

 private:
  explicit SdlAudioSystem(std::shared_ptr<SdlMixer> mixer);
  std::shared_ptr<SdlMixer> mixer_;
  std::unique_ptr<ClipsDecodedAhead> ahead_;
};

class SdlAudioChannel : public engine::AudioChannel {
 public:
  SdlAudioChannel(std::shared_ptr<SdlMixer> mixer, int index, std::string name);
  ~SdlAudioChannel() override;

  void SetClip(std::shared_ptr<const engine::AudioClip> clip) override;
  void SetLoop(bool loop) override;  // takes effect at once, also while the clip plays
  void SetPitch(float pitch) override { pitch_ = pitch; }
  void SetVolume(float volume) override;
  void Play() override;
  void Pause() override;
  void UnPause() override;
  bool IsPlaying() const override;

  int mixerIndex() const { return index_; }
  const std::string& name() const { return name_; }
  float pitch() const { return pitch_; }
  float volume() const { return volume_; }
  bool loop() const { return loop_; }

 private:
  std::shared_ptr<SdlMixer> mixer_;
  int index_;
  std::string name_;
  std::shared_ptr<const engine::AudioClip> clip_;
  bool loop_ = false;
  float pitch_ = 1;
  float volume_ = 1;
};

}  // namespace backends::sdl
