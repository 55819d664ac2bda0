/*
 * Refuses both queries with an exception, noting the absence first so that it is reported even
 * when the caller swallows the error.
 */
#include "backends/desktop/desktop_android_bridge.h"

#include <string>

namespace backends::desktop {

std::int32_t DesktopAndroidBridge::GetStaticIntField(std::string_view className,
                                                     std::string_view fieldName) {
  notice_.Note();
  // Names the field in full: class "a.B" and field "c" give "a.B.c".
  throw engine::AndroidBridgeError("Android runtime bridge unavailable on this platform: " +
                                   std::string(className) + "." + std::string(fieldName));
}

bool DesktopAndroidBridge::IsNetworkAvailable() {
  notice_.Note();
  throw engine::AndroidBridgeError(
      "Android runtime bridge unavailable on this platform: IsNetworkAvailable");
}

}  // namespace backends::desktop
