#include "backends/web/web_haptics.h"

#include <emscripten.h>

// clang-format off
// 1 when the browser took the pattern (it may still stay still), 0 when it has no vibration.
EM_JS(int, os_vibrate, (const int* pattern, int count), {
  if (typeof navigator === 'undefined' || typeof navigator.vibrate !== 'function') return 0;
  try {
    navigator.vibrate(Array.from(HEAP32.subarray(pattern >> 2, (pattern >> 2) + count)));
  } catch (e) {
    // a browser that refuses throws nothing the game should hear of
  }
  return 1;
});
// clang-format on

namespace backends::web {

std::vector<int> WebHaptics::Pattern(engine::HapticKind kind) {
  using K = engine::HapticKind;
  switch (kind) {
    case K::Selection:
      return {8};
    case K::LightImpact:
      return {12};
    case K::SoftImpact:
      return {18};
    case K::MediumImpact:
      return {25};
    case K::RigidImpact:
      return {30};
    case K::HeavyImpact:
      return {40};
    case K::Success:
      return {20, 60, 30};
    case K::Warning:
      return {30, 80, 30};
    case K::Failure:
      return {40, 60, 40, 60, 40};
    case K::None:
      break;
  }
  return {};
}

void WebHaptics::Play(engine::HapticKind kind) {
  const std::vector<int> pattern = Pattern(kind);
  if (pattern.empty()) return;
  if (os_vibrate(pattern.data(), static_cast<int>(pattern.size())) == 0) notice_.Note();
}

}  // namespace backends::web
