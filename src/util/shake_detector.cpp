/*
 * Keeps a running average of the acceleration and raises the shake event from what is left after
 * subtracting it. Start derives the weight and seeds the average, which Update then carries from
 * frame to frame.
 */
#include "util/shake_detector.h"

#include <algorithm>

#include "engine/engine.h"

void ShakeDetector::SetActive(bool active) {
  if (Instance != nullptr) Instance->isActive = active;
}

void ShakeDetector::Awake() { Instance = this; }

void ShakeDetector::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void ShakeDetector::Start() {
  lowPassFilterFactor = accelerometerUpdateInterval / lowPassKernelWidthSeconds;
  // 2 g becomes 4, so Update can compare squared lengths without a root.
  shakeDetectionThreshold *= shakeDetectionThreshold;
  // Seeding with the current reading keeps gravity from counting as a shake.
  lowPassValue = engine().input().acceleration;
}

void ShakeDetector::Update() {
  if (!isActive) return;
  const engine::Vec3 a = engine().input().acceleration;
  const float t = std::clamp(lowPassFilterFactor, 0.0f, 1.0f);
  lowPassValue = {lowPassValue.x + (a.x - lowPassValue.x) * t,
                  lowPassValue.y + (a.y - lowPassValue.y) * t,
                  lowPassValue.z + (a.z - lowPassValue.z) * t};
  const float dx = a.x - lowPassValue.x;
  const float dy = a.y - lowPassValue.y;
  const float dz = a.z - lowPassValue.z;
  if (dx * dx + dy * dy + dz * dz >= shakeDetectionThreshold) deviceShake_.Raise();
}
