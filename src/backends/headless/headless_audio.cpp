/*
 * Simulates playback by arithmetic on positions. The system and its channels share one Shared
 * block with the scripted clips, the call record and the list of live channels. Channels enter
 * that list when constructed and leave it when destroyed; the system's Advance walks it to move
 * each one on. Setters record the call first and then change the state.
 */
#include "backends/headless/headless_audio.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "backends/headless/wav_header.h"

namespace backends::headless {

// Channels outlive neither their records nor the scripted lengths, whichever of the
// system and its channels goes first.
struct HeadlessAudioSystem::Shared {
  // std::less<> lets a string_view be looked up without building a string.
  std::map<std::string, float, std::less<>> lengths;
  std::set<std::string, std::less<>> missing;
  std::vector<AudioCall> calls;
  // Not owned: callers own the channels, and each channel's destructor removes its pointer.
  std::vector<HeadlessAudioChannel*> channels;
};

namespace {
// A WAV file on disk knows its own length; other names keep the scripted default.
bool IsWavFile(std::string_view asset) {
  if (asset.size() < 4 || asset.substr(asset.size() - 4) != ".wav") return false;
  // With an error code, a path that cannot be examined counts as no file instead of throwing.
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::path(asset), error);
}
}  // namespace

HeadlessAudioSystem::HeadlessAudioSystem() : shared_(std::make_shared<Shared>()) {}
HeadlessAudioSystem::~HeadlessAudioSystem() = default;

std::shared_ptr<const engine::AudioClip> HeadlessAudioSystem::LoadClip(std::string_view asset) {
  // Missing wins over everything; then a scripted length comes before the file's header, and 1 s
  // is the last resort.
  if (shared_->missing.contains(asset)) {
    throw std::runtime_error("audio clip not found: " + std::string(asset));
  }
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = std::string(asset);
  auto it = shared_->lengths.find(asset);
  if (it != shared_->lengths.end()) {
    clip->length = it->second;
  } else if (IsWavFile(asset)) {
    clip->length = static_cast<float>(ReadWavHeader(std::filesystem::path(asset)).seconds());
  } else {
    clip->length = 1.0f;
  }
  return clip;
}

std::unique_ptr<engine::AudioChannel> HeadlessAudioSystem::CreateChannel(std::string_view name) {
  return std::make_unique<HeadlessAudioChannel>(shared_, std::string(name));
}

void HeadlessAudioSystem::SetClipLength(std::string asset, float seconds) {
  // Giving a length makes a missing asset loadable again. The erase comes first because the next
  // line moves the name away.
  shared_->missing.erase(asset);
  shared_->lengths[std::move(asset)] = seconds;
}

void HeadlessAudioSystem::SetMissing(std::string asset) {
  shared_->missing.insert(std::move(asset));
}

void HeadlessAudioSystem::Advance(float realDelta) {
  for (auto* channel : shared_->channels) channel->Advance(realDelta);
}

std::vector<AudioCall> HeadlessAudioSystem::Calls() const { return shared_->calls; }

// If names repeat, the channel created first is found.
HeadlessAudioChannel* HeadlessAudioSystem::Channel(std::string_view name) const {
  for (auto* channel : shared_->channels) {
    if (channel->name() == name) return channel;
  }
  return nullptr;
}

std::vector<HeadlessAudioChannel*> HeadlessAudioSystem::Channels() const {
  return shared_->channels;
}

HeadlessAudioChannel::HeadlessAudioChannel(std::shared_ptr<HeadlessAudioSystem::Shared> shared,
                                           std::string name)
    : shared_(std::move(shared)), name_(std::move(name)) {
  shared_->channels.push_back(this);
}

HeadlessAudioChannel::~HeadlessAudioChannel() { std::erase(shared_->channels, this); }

void HeadlessAudioChannel::Record(AudioOp op, float value, std::string clip) {
  shared_->calls.push_back({name_, op, value, std::move(clip)});
}

void HeadlessAudioChannel::SetClip(std::shared_ptr<const engine::AudioClip> clip) {
  // Recorded before the move below, which empties `clip`.
  Record(AudioOp::SetClip, 0, clip ? clip->name : std::string());
  clip_ = std::move(clip);
  // A new clip stops playback, so Play must be called again.
  playing_ = paused_ = false;
  position_ = 0;
}

void HeadlessAudioChannel::SetLoop(bool loop) {
  Record(AudioOp::SetLoop, loop ? 1.0f : 0.0f);
  loop_ = loop;
}

void HeadlessAudioChannel::SetPitch(float pitch) {
  Record(AudioOp::SetPitch, pitch);
  pitch_ = pitch;
}

void HeadlessAudioChannel::SetVolume(float volume) {
  // The record keeps the value as requested: 1.5 is recorded as 1.5, while volume_ becomes 1.
  Record(AudioOp::SetVolume, volume);
  volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void HeadlessAudioChannel::Play() {
  Record(AudioOp::Play, 0);
  // Without a clip nothing starts, so playing_ implies a clip, which Advance relies on. Play on a
  // running or paused channel restarts it from 0.
  playing_ = clip_ != nullptr;
  paused_ = false;
  position_ = 0;
}

void HeadlessAudioChannel::Pause() {
  Record(AudioOp::Pause, 0);
  // Pausing a stopped channel has no effect, so a later Play is not held back.
  if (playing_) paused_ = true;
}

void HeadlessAudioChannel::UnPause() {
  Record(AudioOp::UnPause, 0);
  paused_ = false;
}

bool HeadlessAudioChannel::IsPlaying() const { return playing_ && !paused_; }

void HeadlessAudioChannel::Advance(float realDelta) {
  if (!IsPlaying()) return;
  // A pitch of 0 or below holds the position, as no real mixer plays backwards here.
  position_ += static_cast<double>(realDelta) * std::max(0.0f, pitch_);
  const double length = clip_->length;
  if (position_ < length) return;
  if (!loop_) {
    playing_ = false;
    position_ = 0;
  } else if (length > 0) {
    // Keeps the overshoot, so loops do not drift: in a 1 s clip, 0.9 s plus 0.25 s goes to 1.15
    // and wraps to 0.15.
    position_ = std::fmod(position_, length);
  } else {
    // A looping clip of no length keeps playing at 0; fmod by zero would give NaN.
    position_ = 0;
  }
}

}  // namespace backends::headless
