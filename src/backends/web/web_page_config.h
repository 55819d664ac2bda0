// The addresses of the page's services, set by whoever hosts the bundle: an optional
// "onestroke.config.json" beside index.html, read once at start (the page's glue copies it into
// the module's file system before main runs; never from the page's address or query string).
//
//   {"remoteUrl": "https://config.example.com/onestroke.json",
//    "collectorUrl": "https://collect.example.com/events"}
//
// Both keys are optional texts. Each address must pass engine::ServiceAddressRefusal (http or
// https with a host, no credentials, plain http only to this machine). A file that cannot be
// read or is not such an object is reported as an error naming the file, and the page runs
// with neither address; an address that is refused, a key of another kind or an unknown key is
// reported naming the file and the key, and only that entry is left out. No file: nothing is
// configured (the bundled remote values, events kept in the page only), and nothing is said.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace backends::web {

inline constexpr const char* kPageConfigFile = "/onestroke.config.json";

struct WebPageConfig {
  std::string remoteUrl;     // empty: the bundled remote values answer
  std::string collectorUrl;  // empty: events stay in the page
};

// Decodes the file's text; faults are logged (named after `where`), never thrown.
WebPageConfig DecodePageConfig(std::string_view text, std::string_view where);

// Reads `file` when it exists (a missing one is no fault) and decodes it.
WebPageConfig ReadPageConfig(const std::filesystem::path& file = kPageConfigFile);

}  // namespace backends::web
