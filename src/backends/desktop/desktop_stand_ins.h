// Small desktop stand-ins for services a desktop computer has none of: no vibration motor,
// no Android runtime, no push channel, and a silent sound system for a run without a sound
// device. Each says once that it is not available (unavailable.h) and answers as a platform
// without it would.
#pragma once

#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "backends/desktop/unavailable.h"
#include "engine/services/analytics_platform_service.h"
#include "engine/services/android_service.h"
#include "engine/services/audio_service.h"
#include "engine/services/haptics_service.h"

namespace engine {

// Plays nothing.
class DesktopHaptics : public Haptics {
 public:
  void Play(HapticKind kind) override;

 private:
  UnavailableNotice notice_{"haptics"};
};

// Every operation throws AndroidBridgeError, as off Android.
class DesktopAndroidBridge : public AndroidBridge {
 public:
  std::int32_t GetStaticIntField(std::string_view className, std::string_view fieldName) override;
  bool IsNetworkAvailable() override;

 private:
  UnavailableNotice notice_{"the Android runtime bridge"};
};

// Keeps its listeners; no message ever arrives.
class DesktopPushMessaging : public PushMessaging {
 public:
  void AddListener(PushMessageListener* listener) override;
  void RemoveListener(PushMessageListener* listener) override;
  std::size_t listenerCount() const;

 private:
  UnavailableNotice notice_{"push messaging"};
  mutable std::mutex mutex_;
  std::vector<PushMessageListener*> listeners_;
};

// The sound system of a run without a sound device: clips load by name with no samples,
// channels keep their settings and never play.
class DesktopSilentAudio : public AudioSystem {
 public:
  std::shared_ptr<const AudioClip> LoadClip(std::string_view asset) override;
  std::unique_ptr<AudioChannel> CreateChannel(std::string_view name) override;

 private:
  UnavailableNotice notice_{"sound"};
};

}  // namespace engine
