// The widgets module: the toast, the link and share managers and the screen controller on
// the permanent screen, with their scene data from assets/links.json and assets/scenes.json.
// The screen controller brings up the start screen itself, so the app leaves the content
// flow to it, and the game counts as started once that screen is up.
#include <memory>
#include <stdexcept>
#include <string>

#include "bot_driver.h"
#include "engine/engine.h"
#include "engine/json_record.h"
#include "engine/ui.h"
#include "modules.h"
#include "scenes/back_navigation.h"
#include "scenes/scene_controller.h"
#include "system_screen.h"
#include "ui/press_feedback_binding.h"
#include "ui/toast_message.h"
#include "util/memory_check.h"
#include "util/share_manager.h"
#include "util/shuffle_list.h"
#include "util/url_manager.h"

namespace app {

namespace {

// Scene data is small and flat: at most 1 MiB and 32 levels deep.
constexpr engine::JsonLimits kAssetLimits{1 << 20, 32};

// assets/links.json: the link list and the share texts.
struct LinkAssets {
  std::vector<UrlData> OpenUrlDatas;
  ShareData shareData;
};
ONESTROKE_RECORD(LinkAssets, OpenUrlDatas, shareData)

template <class T>
T ReadAsset(const std::filesystem::path& path) {
  return engine::ReadRecordFile<T>(path, kAssetLimits, engine::RecordNulls::Refused);
}

struct WidgetAssets {
  LinkAssets links;
  SceneControllerData scenes;
};

// Bot hooks that must go when the driver goes: the driver owns this through its commands.
struct BotHooks {
  backends::headless::HeadlessUrlOpener* opener = nullptr;
  engine::Connection start, progress, complete, toast;
  ~BotHooks() {
    if (opener) opener->onOpen = nullptr;
  }
};

}  // namespace

AppModule WidgetsModule() {
  AppModule module;
  module.name = "widgets";
  auto assets = std::make_shared<WidgetAssets>();

  module.configure = [assets](AppContext& ctx) {
    assets->links = ReadAsset<LinkAssets>(ctx.options.assetsDir / "links.json");
    assets->scenes = ReadAsset<SceneControllerData>(ctx.options.assetsDir / "scenes.json");
    if (!ctx.startSceneOverride.empty()) {
      const auto kind = ParseSceneType(ctx.startSceneOverride);
      if (!kind)
        throw std::runtime_error("unknown start screen \"" + ctx.startSceneOverride + "\"");
      assets->scenes.startScene = *kind;
    }
    if (ctx.options.seedGiven) ShuffleList::Seed(ctx.options.seed);
    ctx.screenFlowOwned = true;
    // Started once the screen controller has brought up the start screen. A start screen
    // without a builder never comes (its load fails, and the engine logs why).
    auto& e = ctx.engine();
    ctx.ready = [previous = ctx.ready, assets, &e] {
      if (!previous()) return false;
      const auto& data = assets->scenes;
      if (data.startScene == SceneType::NONE) return true;
      const std::string name = data.sceneData.GetSceneName(data.startScene).value_or("");
      if (name.empty() || !e.screens().IsRegistered(name)) return true;
      return e.screens().IsLoaded(name);
    };
  };

  module.buildSystem = [assets](AppContext& ctx, engine::Node& systemRoot) {
    systemRoot.AddComponent<MemoryCheckBinding>();
    systemRoot.AddComponent<PressFeedbackBinding>();
    WidgetsParts parts;
    parts.links = &systemRoot.AddComponent<UrlManager>();
    parts.links->OpenUrlDatas = assets->links.OpenUrlDatas;
    parts.share = &systemRoot.AddComponent<ShareManager>();
    parts.share->shareData = assets->links.shareData;
    parts.toast = &BuildToast(systemRoot);
    parts.screens = &systemRoot.AddComponent<SceneController>();
    assets->scenes.ApplyTo(*parts.screens);
    parts.back = &systemRoot.AddComponent<BackNavigation>();
    ctx.parts.Of<WidgetsParts>().Keep(*systemRoot.screen(), parts);
  };

  module.installBot = [](AppContext& ctx, BotDriver& driver) {
    auto hooks = std::make_shared<BotHooks>();
    BotDriver* d = &driver;
    hooks->opener = &driver.host().services.urlOpener;
    hooks->opener->onOpen = [d](const backends::headless::UrlOpenRecord& record) {
      Json event{{"kind", "url"}, {"url", record.url}};
      if (!record.opened) event["refused"] = record.refused;
      d->Emit(std::move(event));
    };
    hooks->start = engine::Connection(SceneController::onStartEvent, [d] {
      d->Emit({{"kind", "scene"}, {"op", "start"}});
    });
    hooks->progress = engine::Connection(SceneController::onProgressEvent, [d](int value) {
      d->Emit({{"kind", "scene"}, {"op", "progress"}, {"value", value}});
    });
    hooks->complete = engine::Connection(SceneController::onCompleteEvent, [d] {
      d->Emit({{"kind", "scene"}, {"op", "complete"}});
    });
    hooks->toast = engine::Connection(ToastMessage::OnShown, [d](const std::string& text) {
      d->Emit({{"kind", "toast"}, {"text", text}});
    });

    backends::headless::HeadlessHost* host = &driver.host();
    driver.AddCommand("back", [host](const Json&, Json&) {
      host->input.Back();
      host->Frame();
    });
    driver.AddCommand("open_url", [hooks](const Json& command, Json&) {
      const std::string name = BotDriver::String(command, "type");
      const auto type = ParseUrlType(name);
      if (!type) throw BotError("unknown link kind \"" + name + "\"");
      if (UrlManager::Instance == nullptr) throw BotError("no link manager is running");
      UrlManager::Open(*type);
    });
    driver.AddState("screens", [hooks, widgets = ctx.parts.Of<WidgetsParts>()] {
      const SceneController* screens = widgets.get().screens;
      return Json{{"current", screens ? screens->currentSceneName : std::string()}};
    });
  };
  return module;
}

}  // namespace app
