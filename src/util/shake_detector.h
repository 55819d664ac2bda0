// ShakeDetector: raises OnDeviceShakeEvent while the device is shaken.
//
// A first-order low-pass filter follows the slow part of the acceleration (gravity and the
// way the device is held); a shake is a fast part whose squared length reaches the squared
// threshold. The filter weight is applied once per frame, assuming one reading every
// accelerometerUpdateInterval whatever the real frame time. The event is raised in every
// frame in which the condition holds, so a shake lasting several frames raises it several
// times. Off until switched on; while off nothing is read and the filter keeps its value.
#pragma once

#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"

class ShakeDetector : public engine::Component {
 private:
  static inline engine::Event<> deviceShake_;

 public:
  // Update reads the accelerometer, which is input: frames need not keep running for it.
  ShakeDetector() { SetUpdateEveryFrame(false); }
  static inline ShakeDetector* Instance = nullptr;

  // Scene data. Start squares the threshold once; a later change must be given squared.
  float shakeDetectionThreshold = 2.0f;           // g; squared from start on
  float accelerometerUpdateInterval = 1.0f / 60;  // seconds between readings
  float lowPassKernelWidthSeconds = 1.0f;         // the filter's time constant
  float lowPassFilterFactor = 0;                  // per reading; set at start
  engine::Vec3 lowPassValue;                      // the filtered acceleration
  bool isActive = false;

  static constexpr engine::Sink<> OnDeviceShakeEvent{deviceShake_};

  // Switches Instance on or off; nothing without a detector.
  static void SetActive(bool active);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
};
