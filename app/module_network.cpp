// The connectivity module: the monitor on the permanent screen with its probe list from
// assets/network.json (scene data), and the debug panel that shows its steps (hidden; the
// desktop toggles it with F3, the bot driver with `debug_panel`). For the bot driver: the
// reachability and the answers of addresses, the `network` state section, and events for the
// monitor's platform calls and its published answers.
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bot_driver.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "engine/url_policy.h"
#include "modules.h"
#include "network/network_connection.h"
#include "network/network_debug.h"
#include "probe_list.h"
#include "recording_services.h"
#include "system_screen.h"

namespace app {

namespace {

// Names match exactly, case included. An empty or unknown name gives nullopt rather than a
// default, so the caller can refuse it and quote the word it was given.
std::optional<engine::NetworkReachability> ParseReachability(const std::string& name) {
  if (name == "NotReachable") return engine::NetworkReachability::NotReachable;
  if (name == "ViaCarrierData") return engine::NetworkReachability::ViaCarrierData;
  if (name == "ViaLocalArea") return engine::NetworkReachability::ViaLocalArea;
  return std::nullopt;
}

// The answer a `http_answer` or `http_release` command describes.
engine::HttpResponse ScriptedAnswer(const Json& c) {
  // A "fail" field decides alone: with {"fail":"data","status":404} the 404 is never read.
  if (c.contains("fail")) {
    const std::string kind = BotDriver::String(c, "fail");
    if (kind == "connection") return backends::headless::HeadlessHttpClient::Unreachable();
    // This answer carries status 200 together with an error result, so code that looks at the
    // status alone would take it for a success.
    if (kind == "data")
      return {engine::HttpResult::DataProcessingError, 200, {}, "scripted: unusable reply"};
    throw BotError("\"fail\" must be \"connection\" or \"data\", not \"" + kind + "\"");
  }
  // The bounds go to Number, while the next line turns away fractions: 404.5 differs from its
  // floor 404 and throws, 404.0 passes. The cast to int below therefore loses nothing.
  const double status = BotDriver::Number(c, "status", 100, 599);
  if (status != std::floor(status)) throw BotError("\"status\" must be a whole number");
  return backends::headless::HeadlessHttpClient::Status(static_cast<int>(status));
}

// Keeps the two monitor subscriptions together so that one shared pointer can hold both. They last
// until the last copy of that pointer is gone.
struct NetworkBot {
  engine::Connection changes, steps;
};

}  // namespace

AppModule NetworkModule() {
  AppModule module;
  module.name = "network";
  // The list is shared between two callbacks that run after this function has returned: configure
  // fills it and buildSystem reads it. If buildSystem ran first, the monitor would get a
  // default-constructed ProbeList.
  auto probes = std::make_shared<ProbeList>();

  module.configure = [probes](AppContext& ctx) {
    *probes = ReadProbeList(ctx.options.assetsDir / "network.json");
  };

  module.buildSystem = [probes](AppContext&, engine::Node& systemRoot) {
    engine::Node& node = systemRoot.CreateChild("Network");
    auto& monitor = node.AddComponent<NetworkConnection>();
    // The interval and the addresses are assigned once AddComponent has returned, so nothing the
    // component does while it is being added may rely on them.
    monitor.checkIntervalTime = probes->checkIntervalTime;
    monitor.requestUris = probes->requestUris;
    BuildNetworkDebugPanel(systemRoot);
  };

  module.recordServices = [](AppContext&, BotDriver& bot, engine::ServiceBinding& binding) {
    // Placed in the binding's owned list, which shares ownership of the recorders; the local
    // pointer ends with this statement.
    binding.owned.push_back(std::make_shared<ServiceRecorders>(binding.services, bot));
  };

  module.installBot = [](AppContext& ctx, BotDriver& bot) {
    auto hooks = std::make_shared<NetworkBot>();
    // The listeners copy this plain pointer and own nothing, so the driver has to outlive both
    // subscriptions.
    BotDriver* d = &bot;
    hooks->changes = engine::Connection(
        NetworkConnection::OnConnectionEvent, engine::Event<bool>::Listener::From([d](bool value) {
          d->Emit({{"kind", "network"}, {"event", "OnConnectionEvent"}, {"value", value}});
        }));
    // The text arrives by reference and is put into the event during the call; the listener keeps
    // nothing of it afterwards.
    hooks->steps = engine::Connection(
        NetworkConnection::OnDebugEventLog,
        engine::Event<const std::string&, bool>::Listener::From([d](const std::string& log,
                                                                    bool con) {
          d->Emit({{"kind", "network"}, {"event", "OnDebugEventLog"}, {"log", log}, {"con", con}});
        }));
    backends::headless::HeadlessHost& host = bot.host();

    // The body never uses hooks, yet the capture is needed: it is the one copy that outlives
    // installBot. Without it both subscriptions would end on return and no "network" events would
    // be emitted.
    bot.AddCommand("reachability", [&host, hooks](const Json& c, Json&) {
      const std::string name = BotDriver::String(c, "value");
      const auto value = ParseReachability(name);
      // Checked before the device is touched, so a misspelt value leaves the reachability as it
      // was.
      if (!value)
        throw BotError("\"value\" must be NotReachable, ViaCarrierData or ViaLocalArea, not \"" +
                       name + "\"");
      // Just the device setting changes here. Unlike http_release and debug_panel, this command
      // runs no frame itself.
      host.services.device.SetReachability(*value);
    });
    bot.AddCommand("platform", [&host](const Json& c, Json&) {
      const std::string name = BotDriver::String(c, "value");
      if (name == "Android")
        host.services.device.SetPlatform(engine::RuntimePlatform::Android);
      else if (name == "Linux")
        host.services.device.SetPlatform(engine::RuntimePlatform::Linux);
      else
        throw BotError("\"value\" must be \"Android\" or \"Linux\", not \"" + name + "\"");
    });
    bot.AddCommand("android_network", [&host](const Json& c, Json&) {
      host.services.android.SetNetworkAvailable(BotDriver::Bool(c, "available"));
    });
    // {"url":U,"status":200} | {"url":U,"fail":"connection"} | {"url":U,"hang":true}; "url":"*"
    // is every address not scripted otherwise; "delay" (seconds) before the answer.
    bot.AddCommand("http_answer", [&host](const Json& c, Json&) {
      const std::string url = BotDriver::String(c, "url");
      // Without "delay" the wait is 0 seconds; the limits passed for it are 0 and 3600.
      const double delay = c.contains("delay") ? BotDriver::Number(c, "delay", 0, 3600) : 0;
      engine::HttpResponse answer;
      double wait = delay;
      // Hanging replaces any delay: {"url":U,"hang":true,"delay":5} waits kNever, not 5. The
      // answer stays default-constructed, and "status" and "fail" are not read. A false "hang" is
      // refused instead of being treated as absent.
      if (c.contains("hang")) {
        if (!BotDriver::Bool(c, "hang")) throw BotError("\"hang\" must be true when given");
        wait = backends::headless::HeadlessScheduler::kNever;
      } else {
        answer = ScriptedAnswer(c);
      }
      // The star is compared with the whole string, so it works as a keyword and not as a pattern:
      // "*.json" is stored as an ordinary address.
      if (url == "*")
        host.services.http.SetDefaultResponse(answer, wait);
      else
        host.services.http.SetResponse(url, answer, wait);
    });
    // Ends the held (hanging) requests of an address with an answer; reply field `released`.
    bot.AddCommand("http_release", [&host](const Json& c, Json& reply) {
      const std::string url = BotDriver::String(c, "url");
      // Built before anything is released, so a faulty "status" or "fail" throws while the held
      // requests are still held. The star has no special case in this command.
      const engine::HttpResponse answer = ScriptedAnswer(c);
      reply["released"] = host.services.http.Release(url, answer);
      // Runs after the release, so one frame has passed with the answers handed over before the
      // command returns.
      host.Frame();
    });
    bot.AddCommand("debug_panel", [&ctx, &bot](const Json& c, Json&) {
      const bool shown = BotDriver::Bool(c, "shown");
      engine::Node* panel =
          ctx.engine().FindNode(std::string(kSystemScreen) + "/" + kSystemScreen + "/NetworkDebug");
      // One null covers two cases, a node that was not found and a node without the component;
      // both end in the same error below.
      NetworkDebug* debug = panel ? panel->GetComponent<NetworkDebug>() : nullptr;
      if (!debug) throw BotError("no network debug panel");
      debug->Show(shown);
      bot.host().Frame();
    });
    bot.AddState("network", [&ctx] {
      const NetworkConnection* monitor = NetworkConnection::Instance;
      // IsAvailable is static and can be reported without a monitor. The monitor's own fields are
      // added just when an instance exists, so a reader must expect those keys to be absent.
      Json state{{"IsAvailable", NetworkConnection::IsAvailable}};
      if (monitor) {
        state["networkAvailable"] = monitor->networkAvailable;
        state["checking"] = monitor->checking();
        state["urlIndex"] = monitor->urlIndex;
        state["checkIntervalTime"] = monitor->checkIntervalTime;
        state["requestUris"] = monitor->requestUris;
      }
      engine::Node* panel =
          ctx.engine().FindNode(std::string(kSystemScreen) + "/" + kSystemScreen + "/NetworkDebug");
      // The "debugPanel" key is likewise left out when there is no panel. A hidden panel that is
      // found still reports its lines, with "shown" false.
      if (const NetworkDebug* debug = panel ? panel->GetComponent<NetworkDebug>() : nullptr) {
        Json lines = Json::array();
        // The "ok" flag is read back from the line's colour: a green part of 0.8 gives true, 0.5
        // or 0.2 gives false. Changing the panel's colours can therefore change what the bot
        // reads.
        for (const engine::Text* line : debug->lines())
          lines.push_back({{"text", line->text}, {"ok", line->color.g > 0.5f}});
        state["debugPanel"] = {{"shown", debug->shown()}, {"lines", std::move(lines)}};
      }
      return state;
    });
  };
  return module;
}

}  // namespace app
