#include "backends/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

#include "engine/outside_data.h"

namespace backends::sdl {

// The open device, shared by the system, its channels and its clips.
struct SdlMixer {
  SDL_AudioDeviceID device = 0;
  // Read and advanced by the audio thread: touched only under the device lock. The vector
  // grows (under the lock) when a channel object finds no free voice.
  std::vector<MixVoice> voices;
  // Main thread only, one per voice.
  struct Owner {
    bool used = false;       // owned by a channel object
    bool appPaused = false;  // silenced by the app pause
  };
  std::vector<Owner> owners;
  std::map<std::string, std::weak_ptr<const engine::AudioClip>, std::less<>> clips;
  std::size_t bytes = 0;

  ~SdlMixer() {
    if (device != 0) SDL_CloseAudioDevice(device);  // stops the audio thread first
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  int Acquire();
  void Free(int index) { owners[static_cast<std::size_t>(index)] = {}; }
};

namespace {

// A clip is a short sound: the bundled ones are under 200 KiB.
constexpr std::size_t kMaxClipBytes = 32 << 20;

// Holds the device lock: the audio thread is not inside the mix meanwhile.
class DeviceLock {
 public:
  explicit DeviceLock(const SdlMixer& mixer) : device_(mixer.device) { SDL_LockAudioDevice(device_); }
  ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

struct SdlClip : engine::AudioClip {
  std::shared_ptr<SdlMixer> mixer;
  MixSamples pcm;
  ~SdlClip() override { mixer->bytes -= pcm.samples.size() * sizeof(std::int16_t); }
};

const SdlClip* SamplesOf(const std::shared_ptr<const engine::AudioClip>& clip) {
  return dynamic_cast<const SdlClip*>(clip.get());
}

std::string Bytes(std::size_t n) {
  return n >= (1 << 20) ? std::to_string(n >> 20) + " MiB" : std::to_string(n) + " bytes";
}

std::uint32_t U32(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// SDL's WAV loader allocates a chunk's declared size before it reads the chunk: a few bytes
// declaring 4 GiB would ask for 4 GiB. So every chunk must lie within the file first (all of
// them to the file's end: the loader reads on past a RIFF size that is too small).
// Returns what is wrong, or nothing.
std::string ChunksOutsideTheFile(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
    return "not a RIFF/WAVE file";
  const std::uint64_t end = bytes.size();
  if (std::uint64_t{U32(bytes, 4)} + 8 > end) return "the RIFF size runs past the end of the file";
  for (std::uint64_t at = 12; at + 8 <= end;) {
    const std::uint32_t size = U32(bytes, static_cast<std::size_t>(at + 4));
    if (at + 8 + size > end) {
      std::string id(bytes.substr(static_cast<std::size_t>(at), 4));
      for (char& c : id)
        if (c < 0x20 || c > 0x7e) c = '?';
      return "chunk \"" + id + "\" runs past the end of the file";
    }
    at += 8 + std::uint64_t{size} + (size & 1);  // chunks are padded to even sizes
  }
  return {};
}

int Gain(float volume) { return static_cast<int>(std::lround(volume * MixVoice::kUnityGain)); }

// Adds `frames` frames of the voice into `mix` (interleaved stereo) and advances it.
void AddVoice(MixVoice& voice, std::int32_t* mix, std::size_t frames) {
  std::size_t at = 0;
  while (at < frames && voice.audible()) {
    if (voice.frames == 0 || voice.samples == nullptr) {
      // Nothing to play: a looping empty clip plays silence until stopped.
      if (!voice.loop) voice.playing = false;
      voice.position = 0;
      return;
    }
    const std::size_t left = voice.position < voice.frames ? voice.frames - voice.position : 0;
    const std::size_t run = std::min(frames - at, left);
    const std::int16_t* from = voice.samples + voice.position * kMixChannels;
    std::int32_t* to = mix + at * kMixChannels;
    const std::size_t count = run * kMixChannels;
    if (voice.gain == MixVoice::kUnityGain) {
      for (std::size_t i = 0; i < count; ++i) to[i] += from[i];
    } else if (voice.gain != 0) {  // at volume 0 the voice still plays on, unheard
      const std::int32_t gain = voice.gain;
      for (std::size_t i = 0; i < count; ++i) to[i] += (from[i] * gain) >> 15;
    }
    voice.position += run;
    at += run;
    if (voice.position >= voice.frames) {
      voice.position = 0;
      if (!voice.loop) voice.playing = false;
    }
  }
}

// The audio thread's callback, under the device lock.
void SDLCALL FeedDevice(void* user, Uint8* stream, int len) {
  auto& mixer = *static_cast<SdlMixer*>(user);
  MixVoices(mixer.voices, {reinterpret_cast<std::int16_t*>(stream),
                           static_cast<std::size_t>(len) / sizeof(std::int16_t)});
}

}  // namespace

void MixVoices(std::span<MixVoice> voices, std::span<std::int16_t> out) {
  constexpr std::size_t kBlockFrames = 256;
  std::int32_t mix[kBlockFrames * kMixChannels];
  const std::size_t frames = out.size() / kMixChannels;
  for (std::size_t done = 0; done < frames;) {
    const std::size_t n = std::min(kBlockFrames, frames - done);
    std::fill_n(mix, n * kMixChannels, 0);
    for (MixVoice& voice : voices) AddVoice(voice, mix, n);
    std::int16_t* to = out.data() + done * kMixChannels;
    for (std::size_t i = 0; i < n * kMixChannels; ++i)
      to[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(mix[i], INT16_MIN, INT16_MAX));
    done += n;
  }
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(frames * kMixChannels), out.end(), 0);
}

MixSamples DecodeWavClip(std::string_view bytes, std::string_view name,
                         std::size_t maxDecodedBytes) {
  auto fail = [&](const std::string& why) {
    return std::runtime_error("audio clip '" + std::string(name) + "' cannot be loaded: " + why);
  };
  if (bytes.empty()) throw fail("the file is empty");
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) throw fail("the file is too large");
  if (const std::string wrong = ChunksOutsideTheFile(bytes); !wrong.empty()) throw fail(wrong);
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!source) throw fail(SDL_GetError());
  SDL_AudioSpec spec;
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(source, 1, &spec, &data, &length))
    throw fail(std::string("not a WAV file that can be played: ") + SDL_GetError());
  const std::unique_ptr<Uint8, void (*)(Uint8*)> wav(data, &SDL_FreeWAV);

  MixSamples out;
  // The game's own cues: 16-bit at the mix rate, copied as they are (SDL's converter goes
  // through floating point and may change the last bit of a sample).
  if (spec.format == AUDIO_S16SYS && spec.freq == kMixRate && (spec.channels == 1 || spec.channels == 2)) {
    const std::size_t frames = length / (sizeof(std::int16_t) * spec.channels);
    if (frames * kMixChannels * sizeof(std::int16_t) > maxDecodedBytes)
      throw fail("it decodes to more than " + Bytes(maxDecodedBytes));
    if (frames == 0) return out;
    out.samples.resize(frames * kMixChannels);
    const auto* from = reinterpret_cast<const std::int16_t*>(data);
    if (spec.channels == 2) {
      std::memcpy(out.samples.data(), from, frames * kMixChannels * sizeof(std::int16_t));
    } else {
      for (std::size_t i = 0; i < frames; ++i) out.samples[2 * i] = out.samples[2 * i + 1] = from[i];
    }
    return out;
  }

  SDL_AudioCVT convert;
  if (SDL_BuildAudioCVT(&convert, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                        kMixChannels, kMixRate) < 0)
    throw fail(std::string("its sample format cannot be converted: ") + SDL_GetError());
  // Whole sample frames only.
  const std::uint32_t frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
  if (frameBytes == 0) throw fail("no sample frames");
  length -= length % frameBytes;
  if (length == 0) return out;

  // The conversion works in place in a buffer len_mult times the input.
  const std::uint64_t work = std::uint64_t{length} * static_cast<std::uint64_t>(convert.len_mult);
  if (work > maxDecodedBytes || work > static_cast<std::uint64_t>(INT_MAX))
    throw fail("it decodes to more than " + Bytes(maxDecodedBytes));
  out.samples.resize(static_cast<std::size_t>((work + 1) / sizeof(std::int16_t)));
  std::memcpy(out.samples.data(), data, length);
  convert.buf = reinterpret_cast<Uint8*>(out.samples.data());
  convert.len = static_cast<int>(length);
  if (SDL_ConvertAudio(&convert) < 0) throw fail(std::string("conversion failed: ") + SDL_GetError());
  const std::size_t frames = static_cast<std::size_t>(convert.len_cvt) /
                             (sizeof(std::int16_t) * kMixChannels);
  out.samples.resize(frames * kMixChannels);
  out.samples.shrink_to_fit();
  return out;
}

int SdlMixer::Acquire() {
  for (std::size_t i = 0; i < owners.size(); ++i)
    if (!owners[i].used) {
      owners[i].used = true;
      return static_cast<int>(i);
    }
  {
    DeviceLock lock(*this);
    voices.emplace_back();
  }
  owners.push_back({true, false});
  return static_cast<int>(owners.size()) - 1;
}

std::unique_ptr<SdlAudioSystem> SdlAudioSystem::Open(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = std::string("no audio: ") + SDL_GetError();
    return nullptr;
  }
  auto mixer = std::make_shared<SdlMixer>();  // from here on, quits the subsystem when dropped
  mixer->voices.assign(kChannels, MixVoice{});
  mixer->owners.assign(kChannels, SdlMixer::Owner{});
  SDL_AudioSpec want{};
  want.freq = kMixRate;
  want.format = AUDIO_S16SYS;
  want.channels = kMixChannels;
  want.samples = 1024;
  want.callback = &FeedDevice;
  want.userdata = mixer.get();
  // No changes allowed: SDL converts the mix to the device's own format.
  mixer->device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (mixer->device == 0) {
    if (error) *error = std::string("the audio device cannot be opened: ") + SDL_GetError();
    return nullptr;
  }
  SDL_PauseAudioDevice(mixer->device, 0);
  return std::unique_ptr<SdlAudioSystem>(new SdlAudioSystem(std::move(mixer)));
}

SdlAudioSystem::SdlAudioSystem(std::shared_ptr<SdlMixer> mixer) : mixer_(std::move(mixer)) {}
SdlAudioSystem::~SdlAudioSystem() = default;

MixSamples ReadWavClip(const std::string& name) {
  // A FIFO or a device is refused, never waited on.
  std::string bytes;
  try {
    bytes = engine::ReadFileCapped(name, kMaxClipBytes);
  } catch (const engine::FileError& e) {
    throw std::runtime_error("audio clip '" + name + "' cannot be loaded: " + e.fault());
  }
  return DecodeWavClip(bytes, name);
}

ClipsDecodedAhead::ClipsDecodedAhead(std::function<std::vector<std::string>()> names) {
  // SDL's converter chooses its routines and builds its resampling filter the first time it
  // is used, in globals without a lock: that first use happens here, not on two threads.
  SDL_AudioCVT warmUp;
  SDL_BuildAudioCVT(&warmUp, AUDIO_U8, 1, 11025, AUDIO_S16SYS, kMixChannels, kMixRate);
  thread_ = std::thread([this, names = std::move(names)] {
    Run(names);
    SDL_TLSCleanup();  // SDL's per-thread error text, which only SDL's own threads free
  });
}

ClipsDecodedAhead::~ClipsDecodedAhead() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  thread_.join();
}

void ClipsDecodedAhead::Run(const std::function<std::vector<std::string>()>& names) {
  std::vector<std::string> list;
  try {
    list = names();
  } catch (...) {
    list.clear();  // whoever reads the list itself reports what is wrong with it
  }
  {
    std::lock_guard lock(mutex_);
    for (std::string& name : list) {
      const bool listed = std::any_of(entries_.begin(), entries_.end(),
                                      [&](const Entry& entry) { return entry.name == name; });
      if (!listed) entries_.emplace_back().name = std::move(name);
    }
    listed_ = true;
  }
  changed_.notify_all();
  // Only this thread changes the list itself; the others read it under the lock.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
    }
    Decoded result;
    try {
      result.pcm = ReadWavClip(entries_[i].name);
    } catch (...) {
      result.error = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      entries_[i].result = std::move(result);
      entries_[i].done = true;
    }
    changed_.notify_all();
  }
}

std::optional<ClipsDecodedAhead::Decoded> ClipsDecodedAhead::Take(std::string_view name) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return listed_; });
  for (Entry& entry : entries_) {
    if (entry.taken || entry.name != name) continue;
    changed_.wait(lock, [&entry] { return entry.done; });
    entry.taken = true;
    return std::move(entry.result);
  }
  return std::nullopt;
}

bool ClipsDecodedAhead::Exhausted() {
  std::lock_guard lock(mutex_);
  return listed_ && std::all_of(entries_.begin(), entries_.end(),
                                [](const Entry& entry) { return entry.taken; });
}

void SdlAudioSystem::UseClipsDecodedAhead(std::unique_ptr<ClipsDecodedAhead> clips) {
  ahead_ = std::move(clips);
}

std::shared_ptr<const engine::AudioClip> SdlAudioSystem::LoadClip(std::string_view asset) {
  auto cached = mixer_->clips.find(asset);
  if (cached != mixer_->clips.end())
    if (auto clip = cached->second.lock()) return clip;
  const std::string name(asset);
  MixSamples pcm;
  std::optional<ClipsDecodedAhead::Decoded> ahead;
  if (ahead_) {
    ahead = ahead_->Take(name);
    if (ahead_->Exhausted()) ahead_.reset();  // the thread is done with the list: joined at once
  }
  if (ahead) {
    if (ahead->error) std::rethrow_exception(ahead->error);
    pcm = std::move(ahead->pcm);
  } else {
    pcm = ReadWavClip(name);
  }
  auto clip = std::make_shared<SdlClip>();
  clip->mixer = mixer_;
  clip->pcm = std::move(pcm);
  clip->name = name;
  clip->length = static_cast<float>(clip->pcm.frames()) / kMixRate;
  mixer_->bytes += clip->pcm.samples.size() * sizeof(std::int16_t);
  mixer_->clips[name] = clip;
  return clip;
}

std::unique_ptr<engine::AudioChannel> SdlAudioSystem::CreateChannel(std::string_view name) {
  return std::make_unique<SdlAudioChannel>(mixer_, mixer_->Acquire(), std::string(name));
}

void SdlAudioSystem::SetAppPaused(bool paused) {
  DeviceLock lock(*mixer_);
  for (std::size_t i = 0; i < mixer_->owners.size(); ++i) {
    SdlMixer::Owner& owner = mixer_->owners[i];
    MixVoice& voice = mixer_->voices[i];
    if (paused) {
      if (owner.used && voice.audible()) {
        voice.paused = true;
        owner.appPaused = true;
      }
    } else if (owner.appPaused) {
      voice.paused = false;
      owner.appPaused = false;
    }
  }
}

int SdlAudioSystem::mixerChannels() const { return static_cast<int>(mixer_->owners.size()); }
std::size_t SdlAudioSystem::decodedBytes() const { return mixer_->bytes; }

SdlAudioChannel::SdlAudioChannel(std::shared_ptr<SdlMixer> mixer, int index, std::string name)
    : mixer_(std::move(mixer)), index_(index), name_(std::move(name)) {
  DeviceLock lock(*mixer_);
  mixer_->voices[static_cast<std::size_t>(index_)] = MixVoice{};
}

SdlAudioChannel::~SdlAudioChannel() {
  {
    DeviceLock lock(*mixer_);
    mixer_->voices[static_cast<std::size_t>(index_)] = MixVoice{};
  }
  mixer_->Free(index_);
}

void SdlAudioChannel::SetClip(std::shared_ptr<const engine::AudioClip> clip) {
  {
    // The voice lets go of the old samples before the clip may be freed.
    DeviceLock lock(*mixer_);
    MixVoice& voice = mixer_->voices[static_cast<std::size_t>(index_)];
    voice.playing = voice.paused = false;
    voice.samples = nullptr;
    voice.frames = voice.position = 0;
  }
  mixer_->owners[static_cast<std::size_t>(index_)].appPaused = false;
  clip_ = std::move(clip);
}

void SdlAudioChannel::SetLoop(bool loop) {
  loop_ = loop;
  DeviceLock lock(*mixer_);
  mixer_->voices[static_cast<std::size_t>(index_)].loop = loop;
}

void SdlAudioChannel::SetVolume(float volume) {
  volume_ = volume >= 0 ? std::min(volume, 1.0f) : 0.0f;  // NaN too is silence
  DeviceLock lock(*mixer_);
  mixer_->voices[static_cast<std::size_t>(index_)].gain = Gain(volume_);
}

void SdlAudioChannel::Play() {
  mixer_->owners[static_cast<std::size_t>(index_)].appPaused = false;
  MixVoice voice;
  if (const SdlClip* clip = SamplesOf(clip_)) {
    voice.samples = clip->pcm.samples.data();
    voice.frames = clip->pcm.frames();
    voice.playing = true;
  }
  voice.gain = Gain(volume_);
  voice.loop = loop_;
  DeviceLock lock(*mixer_);
  mixer_->voices[static_cast<std::size_t>(index_)] = voice;
}

void SdlAudioChannel::Pause() {
  DeviceLock lock(*mixer_);
  MixVoice& voice = mixer_->voices[static_cast<std::size_t>(index_)];
  if (voice.audible()) voice.paused = true;
}

void SdlAudioChannel::UnPause() {
  DeviceLock lock(*mixer_);
  mixer_->voices[static_cast<std::size_t>(index_)].paused = false;
}

bool SdlAudioChannel::IsPlaying() const {
  DeviceLock lock(*mixer_);
  return mixer_->voices[static_cast<std::size_t>(index_)].audible();
}

}  // namespace backends::sdl
