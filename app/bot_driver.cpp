#include "bot_driver.h"

#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>

#include "hub/system_manager.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/outside_data.h"
#include "engine/pointer_buttons.h"
#include "engine/ui.h"

namespace app {

using CustomSystem::SystemManager;

namespace {

// Outside documents are small: a command is a flat object.
constexpr std::size_t kMaxLine = 64 * 1024;
constexpr int kMaxDepth = 16;
constexpr const char* kOverlong = "command longer than 64 KiB";

Json ParseCommand(const std::string& line) {
  if (line.size() > kMaxLine) throw BotError(kOverlong);
  Json parsed;
  std::string what;
  if (!engine::TryParseJson(line, {kMaxLine, kMaxDepth}, parsed, what)) {
    if (what.starts_with("nested")) throw BotError("command " + what);
    throw BotError(what.starts_with("not valid JSON: ") ? "not JSON: " + what.substr(16) : what);
  }
  if (!parsed.is_object()) throw BotError("a command is a JSON object");
  if (!parsed.contains("cmd") || !parsed["cmd"].is_string())
    throw BotError("missing \"cmd\" (a string)");
  return parsed;
}

Json MapToJson(const ParamMap& map) {
  Json out = Json::object();
  for (const auto& [name, value] : map) {
    if (value.IsText()) out[name] = value.AsText();
    else if (value.IsInt32()) out[name] = value.AsInt32();
    else if (value.IsInt64()) out[name] = value.AsInt64();
    else if (value.IsDouble()) out[name] = value.AsDouble();
    else out[name] = nullptr;
  }
  return out;
}

}  // namespace

// The driver listens to the hub as a recorder only: it never answers an ad request,
// so the game behaves as it does with no ad system.
struct HubRecorder {
  explicit HubRecorder(BotDriver* d) : driver(d) {}
  HubRecorder(const HubRecorder&) = delete;
  HubRecorder& operator=(const HubRecorder&) = delete;

  BotDriver* driver;
  void OnLog(const std::string& name, const ParamMap& args) {
    driver->Emit({{"kind", "hub"}, {"event", "OnLogEvent"},
                  {"args", {{"eventName", name}, {"args", MapToJson(args)}}}});
  }
  void OnProgress(ProgressType type, int32_t level, int32_t score) {
    driver->Emit({{"kind", "hub"}, {"event", "OnProgressEvent"},
                  {"args", {{"progressType", std::string(EnumName(type))},
                            {"level", level}, {"score", score}}}});
  }
  void OnAskReview() { driver->Emit({{"kind", "hub"}, {"event", "OnAskReview"}, {"args", Json::object()}}); }
  void OnCrossPromo(bool status) {
    driver->Emit({{"kind", "hub"}, {"event", "OnCrossPromo"}, {"args", {{"status", status}}}});
  }
  void OnRequestingAd(AdsType type, const CompletionCallback&) {
    driver->Emit({{"kind", "hub"}, {"event", "OnRequestingAd"},
                  {"args", {{"adsType", std::string(EnumName(type))}}}});
  }
  void OnRequestInterstitial(int32_t level, const CompletionCallback&) {
    driver->Emit({{"kind", "hub"}, {"event", "OnRequestInterstitialAds"},
                  {"args", {{"level", level}}}});
  }

  // Listening from construction to destruction, in the hub's order.
  engine::Connection onLog{SystemManager::OnLogEvent,
                           SystemManager::LogEventListener::Bind<&HubRecorder::OnLog>(this)};
  engine::Connection onProgress{
      SystemManager::OnProgressEvent,
      SystemManager::ProgressEventListener::Bind<&HubRecorder::OnProgress>(this)};
  engine::Connection onAskReview{
      SystemManager::OnAskReview,
      SystemManager::AskReviewListener::Bind<&HubRecorder::OnAskReview>(this)};
  engine::Connection onCrossPromo{
      SystemManager::OnCrossPromo,
      SystemManager::CrossPromoListener::Bind<&HubRecorder::OnCrossPromo>(this)};
  engine::Connection onRequestingAd{
      SystemManager::OnRequestingAd,
      SystemManager::RequestingAdListener::Bind<&HubRecorder::OnRequestingAd>(this)};
  engine::Connection onRequestInterstitial{
      SystemManager::OnRequestInterstitialAds,
      SystemManager::RequestInterstitialAds::Bind<&HubRecorder::OnRequestInterstitial>(this)};
};

BotDriver::BotDriver(backends::headless::HeadlessHost& host, std::istream& in, std::ostream& out)
    : host_(host), in_(in), out_(out) {
  recorder_ = std::make_unique<HubRecorder>(this);
  host_.prefs().onWrite = [this](std::string_view key, int value) {
    Emit({{"kind", "prefs"}, {"key", std::string(key)}, {"value", value}});
  };
  logSink_ = engine::Log::AddSink([this](engine::LogLevel level, std::string_view text) {
    if (logMuted_) return;
    Emit({{"kind", "log"}, {"level", engine::LogLevelName(level)}, {"text", std::string(text)}});
  });
  AddState("clock", [this] {
    auto& e = host_.engine;
    return Json{{"game", e.clock().time}, {"real", e.clock().realTime}, {"timeScale", e.timeScale()}};
  });
}

BotDriver::~BotDriver() {
  life_.End();  // what outlives the driver reports nothing from here on
  engine::Log::RemoveSink(logSink_);
  host_.prefs().onWrite = nullptr;
  recorder_.reset();
}

void BotDriver::AddCommand(std::string name, Command command) {
  commands_[std::move(name)] = std::move(command);
}

void BotDriver::AddState(std::string key, std::function<Json()> section) {
  state_.emplace_back(std::move(key), std::move(section));
}

void BotDriver::AddButton(std::string name, std::function<engine::Button*()> find) {
  buttons_[std::move(name)] = std::move(find);
}

void BotDriver::AddHubRaise(std::string name, Command raise) {
  hubRaises_[std::move(name)] = std::move(raise);
}

void BotDriver::Emit(Json event) {
  // The log may be written from worker threads; their lines join the reply being built.
  std::lock_guard lock(eventsMutex_);
  events_.push_back(std::move(event));
}

Json BotDriver::TakeEvents() {
  std::lock_guard lock(eventsMutex_);
  return std::exchange(events_, Json::array());
}

double BotDriver::Number(const Json& c, const char* field, double min, double max) {
  if (!c.contains(field) || !c[field].is_number())
    throw BotError(std::string("missing \"") + field + "\" (a number)");
  const double v = c[field].get<double>();
  if (!std::isfinite(v) || v < min || v > max)
    throw BotError(std::string("\"") + field + "\" out of range [" + std::to_string(min) + ", " +
                   std::to_string(max) + "]");
  return v;
}

bool BotDriver::Bool(const Json& c, const char* field) {
  if (!c.contains(field) || !c[field].is_boolean())
    throw BotError(std::string("missing \"") + field + "\" (true or false)");
  return c[field].get<bool>();
}

std::string BotDriver::String(const Json& c, const char* field) {
  if (!c.contains(field) || !c[field].is_string())
    throw BotError(std::string("missing \"") + field + "\" (a string)");
  return c[field].get<std::string>();
}

void BotDriver::Pointer(const Json& c, const std::string& kind) {
  engine::Vec2 screen{};
  if (kind != "up") {
    const double x = Number(c, "x", -1e6, 1e6);
    const double y = Number(c, "y", -1e6, 1e6);
    engine::Camera* camera = camera_ ? camera_() : nullptr;
    if (!camera) throw BotError("no camera to place the pointer with");
    const engine::Vec3 s =
        camera->WorldToScreenPoint({static_cast<float>(x), static_cast<float>(y), 0});
    screen = {s.x, s.y};
  }
  if (kind == "down") host_.input.Down(screen);
  if (kind == "move") host_.input.Move(screen);
  if (kind == "up") host_.input.Up();
  host_.Frame();
}

namespace {

// Whether the pointer clicked the button that a tap aimed at.
struct TapWatch {
  const engine::Button* target;
  bool clicked = false;
  void OnClicked(engine::Button& button) { clicked = clicked || &button == target; }
};

}  // namespace

bool BotDriver::Tap(engine::Button* button) {
  engine::Engine& engine = host_.engine;
  TapWatch watch{button};
  const engine::Connection connection(
      engine.pointerButtons().OnClicked,
      engine::Event<engine::Button&>::Listener::Bind<&TapWatch::OnClicked>(&watch));
  // Pressed at the centre of the rectangle it is drawn in, through the hit test the window's
  // mouse goes through: a hidden, non-interactable or covered button ignores it as it would a
  // mouse. Where no button would take the press (the button is not shown, its screen is not
  // up) the pointer stays up rather than reach the board; the frames run all the same.
  std::optional<engine::Vec2> at;
  if (button) at = engine::PointerButtons::CentreOf(engine, *button);
  if (at && !engine::PointerButtons::ButtonAt(engine, *at)) at.reset();
  if (at) host_.input.Down(*at);
  host_.Frame();
  if (at) host_.input.Up();
  host_.Frame();
  return watch.clicked;
}

Json BotDriver::State() {
  Json state = Json::object();
  for (auto& [key, section] : state_) state[key] = section();
  return state;
}

Json BotDriver::Handle(const std::string& line, bool& quit) {
  const Json c = ParseCommand(line);
  const std::string cmd = c["cmd"].get<std::string>();
  Json reply = Json::object();
  auto& engine = host_.engine;
  if (cmd == "down" || cmd == "move" || cmd == "up") {
    Pointer(c, cmd);
  } else if (cmd == "frames") {
    const int n = static_cast<int>(Number(c, "n", 0, 1e6));
    if (n != Number(c, "n", 0, 1e6)) throw BotError("\"n\" must be a whole number");
    host_.Frames(n);
  } else if (cmd == "wait") {
    const double s = Number(c, "seconds", 0, 24 * 3600);
    const int frames = static_cast<int>(std::ceil(s * 60 - 1e-6));
    host_.Frames(frames);
  } else if (cmd == "tap") {
    const std::string name = String(c, "button");
    auto it = buttons_.find(name);
    if (it == buttons_.end()) throw BotError("no button named \"" + name + "\"");
    // One pointer: a tap cannot come while a stroke holds it.
    if (host_.input.holding()) throw BotError("the pointer is held: send \"up\" before a tap");
    reply["clicked"] = Tap(it->second());
  } else if (cmd == "pause" || cmd == "resume") {
    engine.SetPaused(cmd == "pause");
    host_.Frame();
  } else if (cmd == "quit") {
    engine.Quit();
    quit = true;
  } else if (cmd == "hub") {
    const std::string name = String(c, "raise");
    auto it = hubRaises_.find(name);
    if (it == hubRaises_.end()) {
      std::string known;
      for (const auto& entry : hubRaises_) known += (known.empty() ? "" : ", ") + entry.first;
      throw BotError("the hub has nothing to raise named \"" + name + "\" (known: " + known + ")");
    }
    it->second(c, reply);
    host_.Frame();
  } else if (cmd == "state") {
    reply.update(State());
  } else if (auto it = commands_.find(cmd); it != commands_.end()) {
    it->second(c, reply);
  } else {
    throw BotError("unknown command \"" + cmd + "\"");
  }
  return reply;
}

std::string BotDriver::LineOf(const Json& reply) {
  return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void BotDriver::WriteLine(Json reply) {
  out_ << LineOf(reply) << '\n';
  out_.flush();
}

Json BotDriver::Answer(const std::string& line, bool& quit) {
  try {
    Json fields = Handle(line, quit);
    Json reply{{"ok", true}, {"events", TakeEvents()}};
    reply.update(fields);
    return reply;
  } catch (const std::exception& e) {
    // A refused command changed nothing; events from elsewhere (worker threads'
    // log lines) stay queued for the next reply.
    return Json{{"ok", false}, {"error", e.what()}};
  }
}

Json BotDriver::Ready() { return Json{{"ok", true}, {"ready", true}, {"events", TakeEvents()}}; }

int BotDriver::Serve() {
  WriteLine(Ready());
  // A line is read no further than the limit: an overlong one is skipped to its end
  // unstored, so however long it is it costs about the limit in memory. Standard input is
  // read through a buffer of the reader's own (std::cin reads a character at a time).
  const auto lines = &in_ == &std::cin ? std::make_unique<engine::LineReader>(0, kMaxLine)
                                       : std::make_unique<engine::LineReader>(in_, kMaxLine);
  std::string line;
  bool quit = false;
  while (!quit) {
    const engine::LineReader::Result got = lines->Next(line);
    if (got == engine::LineReader::Result::End) break;
    if (got == engine::LineReader::Result::Overlong) {
      WriteLine(Json{{"ok", false}, {"error", kOverlong}});
      continue;
    }
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    WriteLine(Answer(line, quit));
  }
  if (!quit) host_.engine.Quit();  // end of input ends the run like quit
  return 0;
}

}  // namespace app
