/*
 * Refuses both bridge operations with an exception, after noting that the bridge was used.
 */
#include "backends/web/web_android_bridge.h"

#include <string>

namespace backends::web {

std::int32_t WebAndroidBridge::GetStaticIntField(std::string_view className,
                                                 std::string_view fieldName) {
  // Noted before the throw, since nothing after it would run.
  notice_.Note();
  // The text names the lookup as class.field, so the catcher can tell which one failed.
  throw engine::AndroidBridgeError("Android runtime bridge unavailable on this platform: " +
                                   std::string(className) + "." + std::string(fieldName));
}

bool WebAndroidBridge::IsNetworkAvailable() {
  notice_.Note();
  throw engine::AndroidBridgeError(
      "Android runtime bridge unavailable on this platform: IsNetworkAvailable");
}

}  // namespace backends::web
