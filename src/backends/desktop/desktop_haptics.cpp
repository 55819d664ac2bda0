/*
 * Notes a request for haptics, except None, which asks for nothing.
 */
#include "backends/desktop/desktop_haptics.h"

namespace backends::desktop {

void DesktopHaptics::Play(engine::HapticKind kind) {
  if (kind != engine::HapticKind::None) notice_.Note();
}

}  // namespace backends::desktop
