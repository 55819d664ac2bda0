// The store prompts module: the review and update managers on the permanent screen (their
// scene data in assets/store.json), and the review pre-prompt's stars on the gameplay screen
// (built with the HUD, review_prompt_view.cpp).
//
// For the bot driver: the store's answers (`store`), `AskReview` for the `hub` command, the
// stars as buttons "star1" to "star5", every call of the store's clients (events of kind
// "store"), and the `store` state section.
#include <filesystem>
#include <memory>
#include <string>

#include "bot_driver.h"
#include "engine/engine.h"
#include "engine/json_record.h"
#include "hub/hub_types.h"
#include "hub/system_manager.h"
#include "modules.h"
#include "review_prompt_view.h"
#include "store/google_review_manager.h"
#include "store/google_update_manger.h"
#include "store/review_prompt.h"
#include "ui/rate_start.h"

namespace app {

namespace {

struct UpdateSceneData {
  // Both values are copied onto the GoogleUpdateManger component in buildSystem; the two initial
  // values here belong to the record, not to the component.
  float delayTime = 1.0f;
  bool CheckOnAwake = false;
};
ONESTROKE_RECORD(UpdateSceneData, delayTime, CheckOnAwake)

struct StoreSceneData {
  UpdateSceneData GoogleUpdateManger;
};
ONESTROKE_RECORD(StoreSceneData, GoogleUpdateManger)

StoreSceneData ReadStoreSceneData(const std::filesystem::path& file) {
  // At most 64 KiB and 8 levels deep, which leaves room to spare: the record itself needs two
  // levels, the root object and GoogleUpdateManger inside it.
  return engine::ReadRecordFile<StoreSceneData>(file, {64 * 1024, 8});
}

// The protocol's words: the member's name in lower case, but "none" and "in progress".
std::string Availability(engine::UpdateAvailability a) {
  // Lower-casing alone would give "notavailable" and "inprogress", so these two are spelled out.
  // Available falls through and becomes "available", so it and "none" read the same here as in the
  // `store` command.
  if (a == engine::UpdateAvailability::NotAvailable) return "none";
  if (a == engine::UpdateAvailability::InProgress) return "in progress";
  return AsciiLower(engine::EnumName(a));
}

// Reports every call the game makes through the store's clients while the driver lives, then
// forwards it to the store it stands in front of in the bot's binding.
class StoreBot : public engine::AppStore, public std::enable_shared_from_this<StoreBot> {
 public:
  // `inner` is kept as a reference and must outlive this object and the clients made from it.
  StoreBot(engine::AppStore& inner, BotDriver& driver) : inner_(inner), driver_(driver) {}

  // The extra keys are merged last, so one named "kind", "op" or "client" would replace the fixed
  // value. A launch by client 2 gives kind "store", op "LaunchReviewFlow", client 2 and the
  // ticket.
  void Report(const char* op, int client, Json extra = Json::object()) {
    Json event{{"kind", "store"}, {"op", op}, {"client", client}};
    event.update(extra);
    driver_.Emit(std::move(event));
  }

  std::shared_ptr<engine::ReviewClient> CreateReviewClient() override;
  std::shared_ptr<engine::UpdateClient> CreateUpdateClient() override;

  engine::AppStore& inner_;
  BotEvents driver_;
  // One count for both kinds of client, so a number names a single client: if a review client is
  // made first and an update client next, they are 1 and 2.
  int clients_ = 0;
};

// Shares ownership of the StoreBot, so reporting still works if the game keeps a client longer
// than the binding keeps the store.
class BotReviewClient : public engine::ReviewClient {
 public:
  BotReviewClient(std::shared_ptr<StoreBot> bot, std::shared_ptr<engine::ReviewClient> inner, int n)
      : bot_(std::move(bot)), inner_(std::move(inner)), n_(n) {}
  engine::Task<engine::ReviewFlowRequest> RequestReviewFlow() override {
    // Reported before the call is forwarded, so the event stands in the stream even if the inner
    // client throws or its task never finishes.
    bot_->Report("RequestReviewFlow", n_);
    return inner_->RequestReviewFlow();
  }
  engine::Task<engine::Unit> LaunchReviewFlow(const engine::ReviewTicket& ticket) override {
    bot_->Report("LaunchReviewFlow", n_, {{"ticket", ticket.id}});
    return inner_->LaunchReviewFlow(ticket);
  }

 private:
  std::shared_ptr<StoreBot> bot_;
  std::shared_ptr<engine::ReviewClient> inner_;
  int n_;
};

class BotUpdateClient : public engine::UpdateClient {
 public:
  BotUpdateClient(std::shared_ptr<StoreBot> bot, std::shared_ptr<engine::UpdateClient> inner, int n)
      : bot_(std::move(bot)), inner_(std::move(inner)), n_(n) {}
  engine::Task<engine::AppUpdateInfo> RequestUpdateInfo() override {
    bot_->Report("RequestUpdateInfo", n_);
    return inner_->RequestUpdateInfo();
  }
  engine::Task<engine::Unit> StartUpdate(const engine::AppUpdateInfo& info,
                                         const engine::AppUpdateOptions& options) override {
    // Shows what the game passed in, not what came of it: the outcome is in the returned task,
    // which goes back to the caller unreported.
    bot_->Report("StartUpdate", n_,
                 {{"availability", Availability(info.availability)},
                  {"immediate", options.immediate},
                  {"allowAssetPackDeletion", options.allowAssetPackDeletion}});
    return inner_->StartUpdate(info, options);
  }

 private:
  std::shared_ptr<StoreBot> bot_;
  std::shared_ptr<engine::UpdateClient> inner_;
  int n_;
};

// Defined below the client classes because make_shared needs their full definitions.
std::shared_ptr<engine::ReviewClient> StoreBot::CreateReviewClient() {
  const int n = ++clients_;
  Report("CreateReviewClient", n);
  // shared_from_this needs a StoreBot that a shared_ptr already owns, which is why recordServices
  // makes it with make_shared. On a plain object this would throw std::bad_weak_ptr.
  return std::make_shared<BotReviewClient>(shared_from_this(), inner_.CreateReviewClient(), n);
}

std::shared_ptr<engine::UpdateClient> StoreBot::CreateUpdateClient() {
  const int n = ++clients_;
  Report("CreateUpdateClient", n);
  return std::make_shared<BotUpdateClient>(shared_from_this(), inner_.CreateUpdateClient(), n);
}

// Sets what the headless store answers from now on. The two keys are independent, and one that is
// absent leaves its half of the store as it was.
void ScriptStore(backends::headless::HeadlessAppStore& store, const Json& c) {
  const bool review = c.contains("review"), update = c.contains("update");
  if (!review && !update) throw BotError("give \"review\" or \"update\" (or both)");
  // Both are checked before either is applied: a refused command changes nothing.
  std::string r, u;
  if (review) {
    r = BotDriver::String(c, "review");
    if (r != "ok" && r != "error" && r != "held")
      throw BotError("\"review\" must be \"ok\", \"error\" or \"held\"");
  }
  if (update) {
    u = BotDriver::String(c, "update");
    if (u != "available" && u != "none" && u != "fails")
      throw BotError("\"update\" must be \"available\", \"none\" or \"fails\"");
  }
  // Holding leaves the outcome alone and only keeps requests waiting, until a later "ok" or
  // "error" lets them go.
  if (r == "held") {
    store.SetReviewHeld(true);
  } else if (review) {
    // The outcome must be set before the hold is lifted, or the waiting requests could be released
    // with the previous one. After "held" and then "error", they end with RequestFailed.
    store.SetReviewOutcome(r == "ok" ? engine::ReviewErrorCode::NoError
                                     : engine::ReviewErrorCode::RequestFailed);
    store.SetReviewHeld(false);  // held requests get this answer
  }
  if (u == "available")
    store.SetUpdateInfo(engine::AppUpdateInfo{engine::UpdateAvailability::Available, 2});
  if (u == "none")
    store.SetUpdateInfo(engine::AppUpdateInfo{engine::UpdateAvailability::NotAvailable, 0});
  // No info at all stands for a failed request, unlike "none", which is a proper answer saying
  // that there is no update.
  if (u == "fails") store.SetUpdateInfo(std::nullopt);
}

}  // namespace

AppModule StoreModule() {
  AppModule module;
  module.name = "store";

  module.buildSystem = [](AppContext& ctx, engine::Node& root) {
    // Read each time the screen is built, so a rebuilt screen picks up the file as it is then,
    // while a running component keeps the values it was given.
    const StoreSceneData data = ReadStoreSceneData(ctx.options.assetsDir / "store.json");
    root.CreateChild("GoogleReviewManager").AddComponent<GoogleReviewManager>();
    auto& update = root.CreateChild("GoogleUpdateManger").AddComponent<GoogleUpdateManger>();
    update.delayTime = data.GoogleUpdateManger.delayTime;
    update.CheckOnAwake = data.GoogleUpdateManger.CheckOnAwake;
  };

  module.recordServices = [](AppContext&, BotDriver& driver, engine::ServiceBinding& binding) {
    // Without a store there is nothing to stand in front of, and the pointer stays null for
    // whoever tests it.
    if (!binding.services.store) return;
    auto bot = std::make_shared<StoreBot>(*binding.services.store, driver);
    // The binding holds only a raw pointer, so `owned` has to keep the object alive. The pointer
    // is taken first because the move below empties `bot`.
    binding.services.store = bot.get();
    binding.owned.push_back(std::move(bot));
  };

  module.installBot = [](AppContext&, BotDriver& driver) {
    backends::headless::HeadlessHost& host = driver.host();
    driver.AddCommand("store", [&host](const Json& c, Json&) {
      // A refused command throws here, so no frame runs for it. After an accepted one, the frame
      // lets the game act on the new answers before the command ends.
      ScriptStore(host.services.store, c);
      host.Frame();
    });
    driver.AddCommand("check_update", [](const Json&, Json&) {
      // Looked up on each command, since the manager exists only while its screen does; without
      // one the command is refused.
      if (GoogleUpdateManger::Instance == nullptr) throw BotError("no update manager");
      GoogleUpdateManger::Instance->CheckUpdate();
    });
    driver.AddHubRaise("AskReview",
                       [](const Json&, Json&) { CustomSystem::SystemManager::AskReview(); });
    engine::Engine& e = host.engine;
    for (int i = 0; i < 5; ++i) {
      // The prompt is searched for on each lookup because it comes and goes with the gameplay
      // screen; a null result means no such button now. `i` is captured by value, so "star1" stays
      // tied to stars[0] after the loop.
      driver.AddButton("star" + std::to_string(i + 1), [&e, i]() -> engine::Button* {
        ReviewPrompt* prompt = FindReviewPrompt(e);
        return prompt && prompt->stars[i] ? prompt->stars[i]->button : nullptr;
      });
    }
    driver.AddState("store", [&host, &e] {
      Json calls = Json::array();
      // The headless store's own call log, separate from the events StoreBot emits. An entry is
      // the operation alone, or the operation, a space and its detail.
      for (const auto& call : host.services.store.calls().Calls())
        calls.push_back(call.detail.empty() ? call.op : call.op + " " + call.detail);
      const GoogleReviewManager* review = GoogleReviewManager::instance();
      const GoogleUpdateManger* update = GoogleUpdateManger::Instance;
      const ReviewPrompt* prompt = FindReviewPrompt(e);
      // Stays JSON null while no prompt exists, which sets that case apart from a prompt that is
      // built but not shown.
      Json promptState = nullptr;
      if (prompt) promptState = {{"shown", prompt->shown()}, {"chosen", prompt->chosen()}};
      // A missing manager reads as false or 0, so the section has the same keys at any time.
      // "reviewPromptAsked" comes from the saved preferences and so needs no gameplay screen.
      return Json{{"reviewRunning", review && review->running()},
                  {"heldReviewRequests", host.services.store.HeldReviewRequests()},
                  {"updateRunning", update && update->running()},
                  {"updateCount", update ? update->count : 0},
                  {"reviewPromptAsked", e.prefs().GetInt(ReviewPrompt::kShownKey, 0) != 0},
                  {"prompt", std::move(promptState)},
                  {"calls", std::move(calls)}};
    });
  };
  return module;
}

}  // namespace app
