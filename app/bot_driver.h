// The bot driver: the line protocol through which QA tools play the real game on the
// headless back end (docs/bot-protocol.md). One JSON object a line each way: after
// start-up one ready line, then exactly one reply per command. Nothing here short-
// cuts the game: pointer commands go through the pointer state, the camera and the
// contact detector; a tap presses and releases the pointer on the button, through the hit
// test the window's mouse goes through (engine/pointer_buttons.h).
//
// Modules extend it: commands, state sections, named buttons, and events that they
// Emit into the reply of the command during which they happened.
#pragma once

#include <atomic>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backends/headless/headless_host.h"
#include "engine/lifetime.h"

namespace engine {
class Button;
class Camera;
}  // namespace engine

namespace app {

using Json = nlohmann::ordered_json;
struct HubRecorder;

// A malformed or impossible command: the reply is {"ok":false,"error":what()}.
struct BotError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class BotDriver {
 public:
  using Command = std::function<void(const Json& command, Json& reply)>;

  BotDriver(backends::headless::HeadlessHost& host, std::istream& in, std::ostream& out);
  ~BotDriver();
  BotDriver(const BotDriver&) = delete;
  BotDriver& operator=(const BotDriver&) = delete;

  // A command handler validates its arguments before it changes anything (throw
  // BotError), then acts; it may add fields to the reply.
  void AddCommand(std::string name, Command command);
  void AddState(std::string key, std::function<Json()> section);
  void AddButton(std::string name, std::function<engine::Button*()> find);
  // A name for the `hub` command: {"cmd":"hub","raise":NAME, ...}. Each module adds the hub
  // operations its services answer; `raise` gets the whole command for its arguments, and a
  // frame runs after it. A name nobody added is refused, naming the known ones.
  void AddHubRaise(std::string name, Command raise);
  // The camera through which pointer commands' world coordinates become screen ones.
  void SetCamera(std::function<engine::Camera*()> find) { camera_ = std::move(find); }
  // Appends an event to the reply being built (or to the ready line).
  void Emit(Json event);
  // While set, log lines stay out of the event stream: what a host writes for itself outside
  // the game's frames (the page drawing its canvas), which the desktop never writes. Main thread.
  void SetLogMuted(bool muted) { logMuted_ = muted; }

  // Writes the ready line (with the events so far), then serves commands until quit
  // or end of input. Returns the exit status.
  int Serve();
  // The ready line Serve writes first: {"ok":true,"ready":true,"events":[...]} with the events
  // so far. For a host that reads its commands another way (the page's bot mode).
  Json Ready();

  // The reply to one command line, as Serve writes it: {"ok":true,"events":[...],...} or
  // {"ok":false,"error":...}. `quit` is set by a quit command. (Serve reads the lines and
  // skips blank ones; the command decoder's fuzz target calls this directly.)
  Json Answer(const std::string& line, bool& quit);
  // The line a reply is written as (without its newline).
  static std::string LineOf(const Json& reply);

  // Argument helpers that throw BotError naming the field.
  static double Number(const Json& command, const char* field, double min, double max);
  static bool Bool(const Json& command, const char* field);
  static std::string String(const Json& command, const char* field);

  backends::headless::HeadlessHost& host() { return host_; }
  // Main thread: true while this driver lives (BotEvents).
  engine::LifetimeGuard Guard() { return life_.Guard(); }

  // A press and release of the pointer at the button's centre, two frames, as `tap` does (for
  // buttons that modules find by other means, such as promotion tiles). True when it clicked.
  bool Tap(engine::Button* button);

 private:
  Json Handle(const std::string& line, bool& quit);
  void Pointer(const Json& command, const std::string& kind);
  Json State();
  Json TakeEvents();
  void WriteLine(Json reply);

  backends::headless::HeadlessHost& host_;
  std::istream& in_;
  std::ostream& out_;
  std::map<std::string, Command> commands_;
  std::vector<std::pair<std::string, std::function<Json()>>> state_;
  std::map<std::string, std::function<engine::Button*()>> buttons_;
  std::map<std::string, Command> hubRaises_;
  std::function<engine::Camera*()> camera_;
  std::mutex eventsMutex_;
  Json events_ = Json::array();
  int logSink_ = 0;
  std::atomic<bool> logMuted_ = false;
  // Listens to the hub for this driver (each driver its own: tests and fuzz targets may hold
  // more than one).
  std::unique_ptr<HubRecorder> recorder_;
  engine::Lifetime life_;
};

// The driver's event stream for what may outlive the driver (a recorder bound in front of a
// service, which the host core keeps until the engine is gone): Emit does nothing once the
// driver is gone. Main thread.
class BotEvents {
 public:
  explicit BotEvents(BotDriver& driver) : driver_(&driver), guard_(driver.Guard()) {}
  void Emit(Json event) const {
    if (guard_) driver_->Emit(std::move(event));
  }

 private:
  BotDriver* driver_;
  engine::LifetimeGuard guard_;
};

}  // namespace app
