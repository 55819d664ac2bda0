/*
 * Joins the shared core to the page: a browser clock and activated values kept in localStorage.
 * The constructor checks the address, builds the core and restores the stored values, so they are
 * handed over before any Fetch can be made. SetDefaults and Fetch go straight to the core, while
 * Activate also gives it a callback that writes the values to storage. An empty storageKey turns
 * off both the restore and the write.
 */
#include "backends/web/web_remote_config.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>

#include "backends/web/web_storage.h"
#include "engine/log.h"
#include "engine/outside_data.h"
#include "engine/url_policy.h"

namespace backends::web {

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Used in the initializer of options_, so a refused address throws before the core is built or
// storage is read.
WebRemoteConfigOptions Checked(WebRemoteConfigOptions options) {
  engine::RemoteConfigCore::CheckAddress(options.address, engine::PrintableUrl(options.address));
  return options;
}

engine::RemoteConfigCoreOptions CoreOptions(const WebRemoteConfigOptions& options) {
  engine::RemoteConfigCoreOptions core;
  // Assigning through the base copies just the shared fetch settings; storageKey stays with this
  // class. It has to come first, since it would overwrite the fields set below that belong to the
  // base.
  static_cast<engine::RemoteFetchSettings&>(core) = options;
  core.source = engine::RemoteConfigCore::SourceName(
      options.address, engine::PrintableUrl(options.address), options.embeddedFile);
  // emscripten_get_now counts milliseconds and the core's clock is given seconds: 1500 becomes
  // 1.5. A clock supplied in the options is kept.
  if (!core.clock) core.clock = [] { return emscripten_get_now() / 1000; };
  core.logFetched = true;
  return core;
}

}  // namespace

WebRemoteConfig::Values WebRemoteConfig::ParseDocument(std::string_view text,
                                                       std::size_t maxBytes) {
  return engine::RemoteConfigCore::ParseDocument(text, maxBytes);
}

// options_ is declared before core_ and so is initialized first; CoreOptions reads it, and
// swapping the two members would make it read an unconstructed object.
WebRemoteConfig::WebRemoteConfig(engine::Dispatcher& dispatcher, engine::HttpClient* http,
                                 WebRemoteConfigOptions options)
    : options_(Checked(std::move(options))), core_(dispatcher, http, CoreOptions(options_)) {
  LoadStored();
}

std::string WebRemoteConfig::Source() const { return core_.Source(); }

void WebRemoteConfig::LoadStored() {
  if (options_.storageKey.empty()) return;
  const std::optional<std::string> stored = ReadStorageItem(options_.storageKey);
  if (!stored) return;  // the first visit: nothing activated yet
  try {
    // Parsing finishes before Restore is called, so a refused text never reaches the core. The cap
    // is four times that of a fetched document: a limit of 1000 bytes allows 4000 here.
    core_.Restore(ParseDocument(*stored, 4 * options_.maxDocumentBytes));
  } catch (const std::exception& e) {
    // The copy matters because the next Save overwrites the main key. Until then the unusable text
    // stays there too, and a further visit reports it again. A later damaged value replaces the
    // copy.
    const std::string aside = options_.storageKey + ".damaged";
    const bool kept = WriteStorageItem(aside, *stored) == StorageWrite::Stored;
    engine::Log::Warning(
        "remote config: the values in localStorage " + Quoted(options_.storageKey) +
        " are unusable (" + e.what() + "); " +
        (kept ? "kept aside under " + Quoted(aside) : std::string("they could not be kept aside")) +
        "; starting from the defaults");
  }
}

void WebRemoteConfig::Save(const Values& values) const {
  if (options_.storageKey.empty()) return;
  // The replace handler swaps invalid UTF-8 for the replacement character; the default handler
  // would throw out of Save. The text is compact, with non-ASCII characters left unescaped.
  const std::string text =
      nlohmann::json(values).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  switch (WriteStorageItem(options_.storageKey, text)) {
    case StorageWrite::Stored:
      return;
    case StorageWrite::Full:
      engine::Log::Error("remote config: cannot keep the activated values in localStorage " +
                         Quoted(options_.storageKey) +
                         ": the quota is full; they are active for this visit only");
      return;
    case StorageWrite::Unavailable:
      engine::Log::Error("remote config: cannot keep the activated values in localStorage " +
                         Quoted(options_.storageKey) +
                         ": storage unavailable; they are active for this visit only");
      return;
  }
}

engine::Task<engine::Unit> WebRemoteConfig::SetDefaults(const Values& defaults) {
  return core_.SetDefaults(defaults);
}

engine::Task<engine::Unit> WebRemoteConfig::Fetch(double cacheExpirationSeconds) {
  return core_.Fetch(cacheExpirationSeconds);
}

engine::Task<bool> WebRemoteConfig::Activate() {
  return core_.Activate([this](const Values& values) { Save(values); });
}

std::vector<std::string> WebRemoteConfig::Keys() const { return core_.Keys(); }

WebRemoteConfig::Values WebRemoteConfig::AllValues() const { return core_.AllValues(); }

std::string WebRemoteConfig::Value(const std::string& key) const { return core_.Value(key); }

}  // namespace backends::web
