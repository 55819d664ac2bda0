#include "backends/desktop/desktop_stand_ins.h"

#include <algorithm>
#include <string>

namespace engine {

void DesktopHaptics::Play(HapticKind kind) {
  // None asks for no vibration, so it does not set off the notice.
  if (kind != HapticKind::None) notice_.Note();
}

std::int32_t DesktopAndroidBridge::GetStaticIntField(std::string_view className,
                                                     std::string_view fieldName) {
  notice_.Note();
  throw AndroidBridgeError("Android runtime bridge unavailable on this platform: " +
                           std::string(className) + "." + std::string(fieldName));
}

bool DesktopAndroidBridge::IsNetworkAvailable() {
  notice_.Note();
  throw AndroidBridgeError(
      "Android runtime bridge unavailable on this platform: IsNetworkAvailable");
}

void DesktopPushMessaging::AddListener(PushMessageListener* listener) {
  notice_.Note();
  std::lock_guard lock(mutex_);
  listeners_.push_back(listener);
}

void DesktopPushMessaging::RemoveListener(PushMessageListener* listener) {
  std::lock_guard lock(mutex_);
  // Searches from the back, so the latest of several equal registrations goes. With [A, B, A],
  // removing A leaves [A, B]; std::next(it).base() turns the reverse iterator into a forward one
  // to the same element. An unknown listener changes nothing.
  const auto it = std::find(listeners_.rbegin(), listeners_.rend(), listener);
  if (it != listeners_.rend()) listeners_.erase(std::next(it).base());
}

std::size_t DesktopPushMessaging::listenerCount() const {
  std::lock_guard lock(mutex_);
  return listeners_.size();
}

namespace {

class SilentChannel : public AudioChannel {
 public:
  void SetClip(std::shared_ptr<const AudioClip> clip) override { clip_ = std::move(clip); }
  void SetLoop(bool) override {}
  void SetPitch(float) override {}
  void SetVolume(float) override {}
  void Play() override {}
  void Pause() override {}
  void UnPause() override {}
  // False even right after Play, so a caller polling for the end of a sound sees it at once.
  bool IsPlaying() const override { return false; }

 private:
  std::shared_ptr<const AudioClip> clip_;
};

}  // namespace

// The asset is not looked up, so an unknown name also yields a clip.
std::shared_ptr<const AudioClip> DesktopSilentAudio::LoadClip(std::string_view asset) {
  notice_.Note();
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::string(asset);
  return clip;
}

std::unique_ptr<AudioChannel> DesktopSilentAudio::CreateChannel(std::string_view) {
  notice_.Note();
  return std::make_unique<SilentChannel>();
}

}  // namespace engine
