#include "backends/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <map>
#include <stdexcept>
#include <vector>

#include "engine/outside_data.h"

namespace engine {

// The open mixer, shared by the system, its channels and its clips.
struct SdlMixer {
  std::vector<bool> used;       // per mixer channel: owned by a channel object
  std::vector<int> appPaused;   // channels that the app pause silenced
  // Per mixer channel: paused by us. SDL_mixer's own Mix_Paused reads the tick count at
  // the pause, which is 0 within the first millisecond after start-up: a pause then looks
  // like none.
  std::vector<bool> paused;
  std::map<std::string, std::weak_ptr<const AudioClip>, std::less<>> clips;
  std::size_t bytes = 0;

  ~SdlMixer() {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Paused(int c) const { return c >= 0 && static_cast<std::size_t>(c) < paused.size() && paused[c]; }
  void SetPaused(int c, bool on) {
    if (c < 0) return;
    if (static_cast<std::size_t>(c) >= paused.size()) paused.resize(c + 1, false);
    paused[c] = on;
  }

  int Acquire() {
    for (std::size_t i = 0; i < used.size(); ++i)
      if (!used[i]) {
        used[i] = true;
        return static_cast<int>(i);
      }
    used.push_back(true);
    Mix_AllocateChannels(static_cast<int>(used.size()));
    return static_cast<int>(used.size()) - 1;
  }
  void Free(int index) { used[static_cast<std::size_t>(index)] = false; }
};

namespace {

// A clip is a short sound: the bundled ones are under 200 KiB.
constexpr std::size_t kMaxClipBytes = 32 << 20;

// One mixer per process: SDL_mixer's state is global, so a second system shares the first's.
std::weak_ptr<SdlMixer>& OpenMixer() {
  static std::weak_ptr<SdlMixer> mixer;
  return mixer;
}

struct SdlClip : AudioClip {
  std::shared_ptr<SdlMixer> mixer;
  Mix_Chunk* chunk = nullptr;
  ~SdlClip() override {
    if (chunk) {
      mixer->bytes -= chunk->alen;
      Mix_FreeChunk(chunk);  // halts the channels still playing it
    }
  }
};

Mix_Chunk* ChunkOf(const std::shared_ptr<const AudioClip>& clip) {
  const auto* sdl = dynamic_cast<const SdlClip*>(clip.get());
  return sdl ? sdl->chunk : nullptr;
}

}  // namespace

std::unique_ptr<SdlAudioSystem> SdlAudioSystem::Open(std::string* error) {
  if (auto mixer = OpenMixer().lock()) return std::unique_ptr<SdlAudioSystem>(new SdlAudioSystem(mixer));
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = std::string("no audio: ") + SDL_GetError();
    return nullptr;
  }
  if (Mix_OpenAudio(22050, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    if (error) *error = std::string("the audio device cannot be opened: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // SDL_mixer marks a paused channel with the tick count, which reads 0 during the first
  // millisecond after SDL started: a pause then would not hold. Start after it.
  while (SDL_GetTicks64() == 0) SDL_Delay(1);
  auto mixer = std::make_shared<SdlMixer>();
  mixer->used.assign(kChannels, false);
  Mix_AllocateChannels(kChannels);
  OpenMixer() = mixer;
  return std::unique_ptr<SdlAudioSystem>(new SdlAudioSystem(std::move(mixer)));
}

SdlAudioSystem::SdlAudioSystem(std::shared_ptr<SdlMixer> mixer) : mixer_(std::move(mixer)) {}
SdlAudioSystem::~SdlAudioSystem() = default;

std::shared_ptr<const AudioClip> SdlAudioSystem::LoadClip(std::string_view asset) {
  auto cached = mixer_->clips.find(asset);
  if (cached != mixer_->clips.end())
    if (auto clip = cached->second.lock()) return clip;
  const std::string name(asset);
  // Read here, not by name in SDL_mixer: a FIFO or a device is refused, never waited on.
  std::string bytes;
  try {
    bytes = ReadFileCapped(name, kMaxClipBytes);
  } catch (const FileError& e) {
    throw std::runtime_error("audio clip '" + name + "' cannot be loaded: " + e.fault());
  }
  Mix_Chunk* chunk =
      Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (!chunk)
    throw std::runtime_error("audio clip '" + name + "' cannot be loaded: " + Mix_GetError());
  auto clip = std::make_shared<SdlClip>();
  clip->mixer = mixer_;
  clip->chunk = chunk;
  clip->name = name;
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels) && frequency > 0 && channels > 0) {
    const int bytesPerFrame = SDL_AUDIO_BITSIZE(format) / 8 * channels;
    clip->length = static_cast<float>(chunk->alen) / static_cast<float>(bytesPerFrame * frequency);
  }
  mixer_->bytes += chunk->alen;
  mixer_->clips[name] = clip;
  return clip;
}

std::unique_ptr<AudioChannel> SdlAudioSystem::CreateChannel(std::string_view name) {
  return std::make_unique<SdlAudioChannel>(mixer_, mixer_->Acquire(), std::string(name));
}

void SdlAudioSystem::SetAppPaused(bool paused) {
  if (paused) {
    for (std::size_t i = 0; i < mixer_->used.size(); ++i) {
      const int c = static_cast<int>(i);
      if (mixer_->used[i] && Mix_Playing(c) && !mixer_->Paused(c)) {
        Mix_Pause(c);
        mixer_->SetPaused(c, true);
        mixer_->appPaused.push_back(c);
      }
    }
  } else {
    for (int c : mixer_->appPaused)
      if (mixer_->Paused(c)) {
        Mix_Resume(c);
        mixer_->SetPaused(c, false);
      }
    mixer_->appPaused.clear();
  }
}

int SdlAudioSystem::mixerChannels() const { return Mix_AllocateChannels(-1); }
std::size_t SdlAudioSystem::decodedBytes() const { return mixer_->bytes; }

SdlAudioChannel::SdlAudioChannel(std::shared_ptr<SdlMixer> mixer, int index, std::string name)
    : mixer_(std::move(mixer)), index_(index), name_(std::move(name)) {
  Mix_HaltChannel(index_);
  mixer_->SetPaused(index_, false);
  Mix_Volume(index_, MIX_MAX_VOLUME);
}

SdlAudioChannel::~SdlAudioChannel() {
  Mix_HaltChannel(index_);
  mixer_->SetPaused(index_, false);
  std::erase(mixer_->appPaused, index_);
  mixer_->Free(index_);
}

void SdlAudioChannel::SetClip(std::shared_ptr<const AudioClip> clip) {
  Mix_HaltChannel(index_);
  mixer_->SetPaused(index_, false);
  std::erase(mixer_->appPaused, index_);
  clip_ = std::move(clip);
}

void SdlAudioChannel::SetVolume(float volume) {
  volume_ = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
  Mix_Volume(index_, static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME)));
}

void SdlAudioChannel::Play() {
  std::erase(mixer_->appPaused, index_);
  mixer_->SetPaused(index_, false);
  Mix_Chunk* chunk = ChunkOf(clip_);
  if (!chunk) {
    Mix_HaltChannel(index_);
    return;
  }
  Mix_Volume(index_, static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME)));
  Mix_PlayChannel(index_, chunk, loop_ ? -1 : 0);
}

void SdlAudioChannel::Pause() {
  if (Mix_Playing(index_) && !mixer_->Paused(index_)) {
    Mix_Pause(index_);
    mixer_->SetPaused(index_, true);
  }
}

void SdlAudioChannel::UnPause() {
  if (!mixer_->Paused(index_)) return;
  Mix_Resume(index_);
  mixer_->SetPaused(index_, false);
}

// SDL_mixer counts a paused channel as playing; the engine's channel does not.
bool SdlAudioChannel::IsPlaying() const {
  return Mix_Playing(index_) && !mixer_->Paused(index_);
}

}  // namespace engine
