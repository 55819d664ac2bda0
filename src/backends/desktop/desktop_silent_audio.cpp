/*
 * Stands in for a sound system: callers get real clip and channel objects, so they need no special
 * case for silence.
 */
#include "backends/desktop/desktop_silent_audio.h"

#include <memory>
#include <string>
#include <utility>

namespace backends::desktop {

namespace {

// Holds on to its clip, ignores the other settings, and reports not playing even right after Play.
class SilentChannel : public engine::AudioChannel {
 public:
  void SetClip(std::shared_ptr<const engine::AudioClip> clip) override { clip_ = std::move(clip); }
  void SetLoop(bool) override {}
  void SetPitch(float) override {}
  void SetVolume(float) override {}
  void Play() override {}
  void Pause() override {}
  void UnPause() override {}
  bool IsPlaying() const override { return false; }

 private:
  std::shared_ptr<const engine::AudioClip> clip_;
};

}  // namespace

std::shared_ptr<const engine::AudioClip> DesktopSilentAudio::LoadClip(std::string_view asset) {
  notice_.Note();
  // Each call makes a new clip with only its name filled in; loading "tap" twice gives two
  // separate objects.
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = std::string(asset);
  return clip;
}

std::unique_ptr<engine::AudioChannel> DesktopSilentAudio::CreateChannel(std::string_view) {
  notice_.Note();
  return std::make_unique<SilentChannel>();
}

}  // namespace backends::desktop
