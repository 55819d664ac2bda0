// The URL policy (engine/url_policy.h): what may reach the system's opener, what the game may
// fetch from, and the form of an address in a log line. None of them throws.
#include <cctype>

#include "fuzz_target.h"
#include "engine/url_policy.h"

namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

ONESTROKE_FUZZ_TARGET(url_policy) {
  const std::string_view url = fuzz::Text(data, size);
  if (engine::UrlRefusal(url).empty()) {
    const bool http = StartsWithNoCase(url, "http://") && url.size() > 7;
    const bool https = StartsWithNoCase(url, "https://") && url.size() > 8;
    fuzz::Check(http || https, "an allowed address that is not http(s)://...");
    for (unsigned char c : url)
      fuzz::Check(c > 0x20 && c != 0x7F, "an allowed address with whitespace or a control");
  }
  if (engine::ServiceAddressRefusal(url).empty()) {
    const bool http = StartsWithNoCase(url, "http://");
    const bool https = StartsWithNoCase(url, "https://");
    fuzz::Check(http || https, "a service address that is not http(s)://");
    const std::string_view rest = url.substr(https ? 8 : 7);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    fuzz::Check(authority.find('@') == std::string_view::npos, "a service address with credentials");
    fuzz::Check(!authority.empty(), "a service address without a host");
  }
  const std::string printable = engine::PrintableUrl(url);
  // The cut comes once the form holds 200 characters, so one escape (4) may overshoot it.
  fuzz::Check(printable.size() <= 199 + 4 + 3, "a log form longer than its cut and \"...\"");
  for (unsigned char c : printable)
    fuzz::Check(c >= 0x20 && c < 0x7F, "a log form with a control or non-ASCII byte");
  return 0;
}
