// Analytics and remote configuration: the hub's analytics listener, the two analytics
// services, push messaging and the remote config manager on the permanent screen, in
// start-up order; headless scripting of the services from the options; and, for the bot
// driver, every event as each analytics service receives it, the remote manager's events
// and its state.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>

#include "analytics/analytics_manager.h"
#include "analytics/firebase_push_notification.h"
#include "analytics/firebase_sdk.h"
#include "analytics/game_analytics_sdk.h"
#include "bot_driver.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "hub/hub_types.h"
#include "modules.h"
#include "remote/bundled_defaults.h"
#include "remote/remote_manager.h"

namespace app {

namespace {

constexpr std::size_t kMaxRemoteFileBytes = 1 << 20;

// --remote FILE: a JSON object of key -> text, what the remote server holds (a record is
// given as its JSON text).
std::map<std::string, std::string> ReadRemoteFile(const std::filesystem::path& path) {
  const std::string where = "--remote " + path.string();
  try {
    return engine::DecodeTextMap(
        engine::ParseRecordText(engine::ReadFileCapped(path, kMaxRemoteFileBytes), where), where);
  } catch (const engine::DataError& e) {
    const std::string what = e.what();
    // File errors name the path already; say which option they came from.
    throw std::invalid_argument(what.starts_with("--remote") ? what : "--remote: " + what);
  }
}

engine::FetchStatus FetchOutcome(const std::string& kind) {
  if (kind == "failure") return engine::FetchStatus::Failure;
  if (kind == "throttled") return engine::FetchStatus::Throttled;
  return engine::FetchStatus::Success;
}

Json FirstServiceEvent(const backends::headless::AnalyticsEventRecord& record) {
  Json params = Json::array();
  for (const auto& p : record.parameters) {
    Json param{{"name", p.name}};
    std::visit(
        [&](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::string>) param["type"] = "string";
          if constexpr (std::is_same_v<V, std::int64_t>) param["type"] = "int64";
          if constexpr (std::is_same_v<V, double>) param["type"] = "double";
          param["value"] = v;
        },
        p.value);
    params.push_back(std::move(param));
  }
  return Json{{"kind", "analytics"},
              {"service", "first"},
              {"name", record.name},
              {"params", std::move(params)}};
}

std::string StatusName(engine::ProgressionStatus status) {
  return AsciiLower(engine::EnumName(status));  // "complete"
}

// Progression and design events; the service's own calls (initialise, revenue) are not events.
std::optional<Json> SecondServiceEvent(const backends::headless::SecondAnalyticsRecord& record) {
  using Op = backends::headless::SecondAnalyticsRecord::Op;
  if (record.op == Op::Progression)
    return Json{{"kind", "analytics"},
                {"service", "second"},
                {"type", "progression"},
                {"status", StatusName(record.status)},
                {"progression", record.text}};
  if (record.op != Op::Design) return std::nullopt;
  Json fields = Json::object();
  for (const auto& field : record.fields)
    std::visit(
        [&](const auto& v) {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
            fields[field.name] = nullptr;
          else
            fields[field.name] = v;
        },
        field.value);
  return Json{{"kind", "analytics"},
              {"service", "second"},
              {"type", "design"},
              {"name", record.text},
              {"fields", std::move(fields)}};
}

// Streams what the analytics services receive and what the remote manager announces into
// the bot driver's replies, for as long as the permanent screen stands.
class AnalyticsBotRecorder : public engine::Component {
 public:
  AnalyticsBotRecorder(BotDriver& driver, backends::headless::HeadlessServices& services)
      : driver_(driver), services_(services) {}

  void Awake() override {
    services_.analytics.SetObserver([this](const backends::headless::AnalyticsEventRecord& r) {
      driver_.Emit(FirstServiceEvent(r));
    });
    services_.secondAnalytics.SetObserver(
        [this](const backends::headless::SecondAnalyticsRecord& r) {
          if (auto event = SecondServiceEvent(r)) driver_.Emit(std::move(*event));
        });
    defaults_ = engine::Connection(RemoteManager::OnDefaultInitialized,
                                   [this] { Remote("OnDefaultInitialized"); });
    remote_ = engine::Connection(RemoteManager::OnRemoteInitialized,
                                 [this] { Remote("OnRemoteInitialized"); });
    fetched_ =
        engine::Connection(RemoteManager::OnFetchCompleted, [this] { Remote("OnFetchCompleted"); });
  }

  void OnDestroy() override {
    services_.analytics.SetObserver(nullptr);
    services_.secondAnalytics.SetObserver(nullptr);
    defaults_.Reset();
    remote_.Reset();
    fetched_.Reset();
  }

 private:
  // OnDefaultInitialized comes on the platform's worker thread; Emit is safe from there.
  void Remote(const char* event) { driver_.Emit({{"kind", "remote"}, {"event", event}}); }

  BotDriver& driver_;
  backends::headless::HeadlessServices& services_;
  engine::Connection defaults_, remote_, fetched_;
};

struct AnalyticsModuleState {
  BotDriver* driver = nullptr;
};

}  // namespace

AppModule AnalyticsModule() {
  auto state = std::make_shared<AnalyticsModuleState>();
  AppModule module;
  module.name = "analytics";
  module.configure = [](AppContext& ctx) {
    // --remote, --remote-fetch and --analytics-deps script the headless services only.
    if (ctx.headless == nullptr) {
      if (!ctx.options.remoteFile.empty())
        engine::Log::Warning("--remote \"" + ctx.options.remoteFile.string() +
                             "\" is for headless runs and is not used here; --remote-url "
                             "names the desktop's remote server");
      return;
    }
    auto& services = *ctx.headless;
    if (!ctx.options.remoteFile.empty())
      services.remoteConfig.SetServerValues(ReadRemoteFile(ctx.options.remoteFile));
    services.remoteConfig.SetFetchOutcome(FetchOutcome(ctx.options.remoteFetch));
    services.analyticsPlatform.SetDependencyOutcome(ctx.options.analyticsDeps == "unavailable"
                                                        ? engine::DependencyStatus::UnavailableOther
                                                        : engine::DependencyStatus::Available);
  };
  module.buildSystem = [state](AppContext& ctx, engine::Node& systemRoot) {
    // Creation order is start-up order: the hub's listener first, then the platform whose
    // Instance the later ones reach when they start.
    engine::Node& analytics = systemRoot.CreateChild("Analytics");
    AnalyticsParts parts;
    parts.manager = &analytics.AddComponent<SDK::Analytics::AnalyticsManager>();
    parts.firebase = &analytics.AddComponent<SDK::Analytics::FirebaseSdk>();
    parts.gameAnalytics = &analytics.AddComponent<SDK::Analytics::GameAnalyticsSdk>();
    parts.push = &analytics.AddComponent<SDK::Analytics::FirebasePushNotification>();
    engine::Node& remote = systemRoot.CreateChild("Remote");
    parts.remote = &remote.AddComponent<RemoteManager>();
    ctx.parts.Of<AnalyticsParts>().Keep(*systemRoot.screen(), parts);
    if (state->driver)
      analytics.AddComponent<AnalyticsBotRecorder>(*state->driver, state->driver->host().services);
  };
  module.installBot = [state](AppContext&, BotDriver& driver) {
    state->driver = &driver;
    driver.AddState("remote", [&services = driver.host().services] {
      Json keys = Json::array();
      for (const auto& key : services.remoteConfig.Keys()) keys.push_back(key);
      return Json{{"isFetchCompleted", RemoteManager::IsFetchCompleted.load()},
                  {"initialized", RemoteManager::Initialized()},
                  {"keys", std::move(keys)}};
    });
  };
  return module;
}

}  // namespace app
