/*
 * Each check hands back its reason as text, and an empty string means the address passes. The
 * checks stop at the first reason they find. RedirectRefusal puts the target through
 * ServiceAddressRefusal before applying its own rule, and quotes it by way of PrintableUrl.
 * Nothing is kept between calls.
 */
#include "engine/url_policy.h"

#include <cstdio>

namespace engine {

namespace {

// Only `text` is folded to lower case, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::string UrlRefusal(std::string_view url) {
  if (url.empty()) return "empty address";
  if (url.front() == '-') return "address starts with '-'";
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7f) return "address contains a control character";
    if (c == ' ') return "address contains whitespace";
  }
  std::size_t rest = 0;
  if (StartsWithNoCase(url, "https://"))
    rest = 8;
  else if (StartsWithNoCase(url, "http://"))
    rest = 7;
  else
    return "only http and https addresses are opened";
  if (url.size() == rest) return "address has no host";
  return {};
}

std::string ServiceAddressRefusal(std::string_view url) {
  const bool https = StartsWithNoCase(url, "https://");
  if (!https && !StartsWithNoCase(url, "http://"))
    return "only http and https addresses are accepted";
  std::string_view rest = url.substr(https ? 8 : 7);
  // The authority ends at the first '/', '?' or '#', so an '@' later in a path or query is not
  // taken for credentials.
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos)
    return "credentials in the address are not accepted";
  std::string_view host = authority;
  // A bracketed IPv6 host has colons of its own, so it is cut after ']' instead: "[::1]:8080"
  // gives "[::1]".
  if (host.starts_with('[')) {
    const auto close = host.find(']');
    host = host.substr(0, close == std::string_view::npos ? host.size() : close + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  if (host.empty() || host == "[]") return "the address names no host";
  if (https) return {};
  std::string lower(host);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // The digits-and-dots test keeps out names that merely begin like a loopback address, such as
  // "127.example.com".
  const bool loopback =
      lower == "localhost" || lower == "[::1]" ||
      (lower.starts_with("127.") && lower.find_first_not_of("0123456789.") == std::string::npos);
  if (!loopback) return "plain http is accepted only to this machine; use https";
  return {};
}

std::string RedirectRefusal(std::string_view from, std::string_view to) {
  const std::string where = "redirect to \"" + PrintableUrl(to) + "\" refused: ";
  if (const std::string why = ServiceAddressRefusal(to); !why.empty()) return where + why;
  if (StartsWithNoCase(from, "https://") && !StartsWithNoCase(to, "https://"))
    return where + "an https address may not lead to plain http";
  return {};
}

std::string PrintableUrl(std::string_view url) {
  constexpr std::size_t kMax = 200;
  std::string out;
  // Unsigned, so bytes from 0x80 up compare as large values, not negative ones, and print as two
  // hex digits.
  for (unsigned char c : url) {
    if (out.size() >= kMax) {
      out += "...";
      break;
    }
    if (c < 0x20 || c >= 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace engine
