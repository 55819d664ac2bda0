#include "backends/web/web_url_opener.h"

#include <emscripten.h>

#include <string>

#include "engine/log.h"
#include "engine/url_policy.h"

// clang-format off
EM_JS(int, os_open_tab, (const char* url), {
  window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
  // With noopener the browser answers null even when the tab opened; only a thrown error or a
  // blocked pop-up that the page hears of is a refusal.
  return 1;
});
// clang-format on

namespace backends::web {

bool WebUrlOpener::Open(std::string_view url) {
  if (const std::string why = engine::UrlRefusal(url); !why.empty()) {
    engine::Log::Warning("link refused: " + engine::PrintableUrl(url) + ": " + why);
    return false;
  }
  const std::string address(url);
  try {
    return os_open_tab(address.c_str()) != 0;
  } catch (...) {
    engine::Log::Warning("link not opened: " + engine::PrintableUrl(url));
    return false;
  }
}

}  // namespace backends::web
