/*
 * Turns a small JSON settings file into two service addresses, logging what it rejects. The reader
 * caps the file's size, passes the text to the decoder with the bare file name as the label for
 * messages, and then logs the addresses that were accepted. The decoder starts from an empty
 * result and fills a field only once its entry has passed the checks, so an early return or a
 * skipped entry leaves that field empty.
 */
#include "backends/web/web_page_config.h"

#include <exception>

#include "engine/log.h"
#include "engine/outside_data.h"
#include "engine/url_policy.h"

namespace backends::web {

namespace {

// Applied to the file read and again to the parse, because DecodePageConfig can also be called
// with text that came from elsewhere.
constexpr std::size_t kMaxConfigBytes = 64 * 1024;

}  // namespace

WebPageConfig DecodePageConfig(std::string_view text, std::string_view where) {
  WebPageConfig config;
  engine::DataJson document;
  try {
    document = engine::ParseJson(text, where, {kMaxConfigBytes, 1});
    // The throw lands in the catch below, so a wrong root kind ends like a parse error: one log
    // line and an empty config.
    if (!document.is_object())
      throw engine::DataError(std::string(where) + ": expected a JSON object, got " +
                              engine::JsonKind(document));
  } catch (const std::exception& e) {
    engine::Log::Error(std::string(e.what()) +
                       "; the page runs without configured service addresses");
    return config;
  }
  for (const auto& [key, value] : document.items()) {
    // The match is exact, so "remoteURL" leaves the pointer null and is reported as unknown.
    std::string* field = key == "remoteUrl"      ? &config.remoteUrl
                         : key == "collectorUrl" ? &config.collectorUrl
                                                 : nullptr;
    // An unknown key is arbitrary text from the file and is logged in this form; past that branch
    // the key is one of two fixed names and is logged as it is.
    const std::string printable = engine::PrintableUrl(key);
    if (field == nullptr) {
      engine::Log::Warning(engine::JsonFault(where, printable,
                                             "is not a setting of the page (remoteUrl, "
                                             "collectorUrl); left out"));
      continue;
    }
    if (!value.is_string()) {
      engine::Log::Error(engine::JsonFault(
          where, key, std::string("expected text, got ") + engine::JsonKind(value) + "; left out"));
      continue;
    }
    const std::string address = value.get<std::string>();
    if (const std::string why = engine::ServiceAddressRefusal(address); !why.empty()) {
      engine::Log::Error(engine::JsonFault(where, key,
                                           "the address \"" + engine::PrintableUrl(address) +
                                               "\" is refused: " + why + "; left out"));
      continue;
    }
    *field = address;
  }
  return config;
}

WebPageConfig ReadPageConfig(const std::filesystem::path& file) {
  std::string text;
  try {
    text = engine::ReadFileCapped(file, kMaxConfigBytes);
  } catch (const engine::FileError& e) {
    if (!e.missing())
      engine::Log::Error(std::string(e.what()) +
                         "; the page runs without configured service addresses");
    return {};
  }
  const std::string where = file.filename().string();
  WebPageConfig config = DecodePageConfig(text, where);
  if (!config.remoteUrl.empty())
    engine::Log::Info(where + ": remote configuration from \"" +
                      engine::PrintableUrl(config.remoteUrl) + "\"");
  if (!config.collectorUrl.empty())
    engine::Log::Info(where + ": analytics events exported to \"" +
                      engine::PrintableUrl(config.collectorUrl) + "\"");
  return config;
}

}  // namespace backends::web
