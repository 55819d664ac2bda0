// Which addresses the game may hand to the system's opener. One check, used by every
// opener (desktop and headless), so what a test sees refused is what a player's machine
// refuses.
//
// Allowed: an absolute http or https address (scheme in any case) with something after
// "://", and nothing in it that a launcher could take apart: no whitespace, no control
// characters. An address that starts with "-" could pass for an option of the launcher;
// it is refused too, and by its own reason.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Why `url` may not be opened; empty when it may.
std::string UrlRefusal(std::string_view url);

// Why the game may not fetch from `url` (a configured service, a downloaded picture); empty
// when it may: http or https with a host and no credentials in it, and plain http only to this
// machine (localhost, 127.0.0.0/8, [::1]), since anything else could be read or changed on the
// way.
std::string ServiceAddressRefusal(std::string_view url);

// Why the HTTP client does not follow a redirect from `from` to `to`; empty when it does.
// Every hop passes ServiceAddressRefusal, as the first address did, and an https address
// never leads to plain http (not even to this machine). The reason names `to`.
std::string RedirectRefusal(std::string_view from, std::string_view to);

// `url` for a log line: control characters and bytes outside ASCII as \xNN, at most
// 200 characters (longer ones end in "...").
std::string PrintableUrl(std::string_view url);

}  // namespace engine
