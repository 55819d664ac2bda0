// Haptics: plays a vibration pattern by kind. Which pattern a kind produces is the
// back end's business; kind None plays nothing.
#pragma once

namespace engine {

enum class HapticKind {
  Selection,
  Success,
  Warning,
  Failure,
  LightImpact,
  MediumImpact,
  HeavyImpact,
  RigidImpact,
  SoftImpact,
  None,
};

class Haptics {
 public:
  virtual ~Haptics() = default;
  virtual void Play(HapticKind kind) = 0;  // no fallback to a plain vibration without haptics
};

}  // namespace engine
