// The analytics events of the page, queued in localStorage under one key ("onestroke.events")
// as one JSON list of {"service", "name", "time", "params"}: what the desktop keeps in its event
// store, the browser keeps here until a collector takes it (the exporter is not there yet).
//
// Bounded: at most maxEvents are kept; when more arrive the oldest are dropped and the count
// dropped is logged. Events are gathered in memory and written at most every writeSeconds (in
// Advance), when the app goes to the background, and at quit, so a frame never writes the list
// for each event. A write the quota refuses is logged once, the events stay queued in memory
// and the next write tries again. A stored list that cannot be read is logged and kept aside
// under "onestroke.events.damaged".
#pragma once

#include <cstddef>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace backends::web {

struct WebEventQueueOptions {
  std::string key = "onestroke.events";
  std::size_t maxEvents = 1000;
  double writeSeconds = 2;
};

class WebEventQueue {
 public:
  explicit WebEventQueue(WebEventQueueOptions options = {});

  // `params` is a JSON object of the event's parameters, in order.
  void Add(std::string_view service, std::string_view name, nlohmann::ordered_json params);
  // Real time moves on; writes when writeSeconds passed since the last write and something is new.
  void Advance(double realDelta);
  // Writes what is new now (the app goes to the background, or quits).
  void Flush();

  // Real seconds until Advance would write (infinity: nothing new to write).
  double SecondsUntilWrite() const {
    if (!dirty_) return std::numeric_limits<double>::infinity();
    const double left = lastWrite_ + options_.writeSeconds - now_;
    return left > 0 ? left : 0;
  }
  std::size_t size() const { return events_.size(); }
  std::size_t dropped() const { return dropped_; }
  const nlohmann::ordered_json& events() const { return events_; }

 private:
  WebEventQueueOptions options_;
  nlohmann::ordered_json events_ = nlohmann::ordered_json::array();
  double now_ = 0;
  double lastWrite_ = 0;
  bool dirty_ = false;
  bool toldRefused_ = false;
  std::size_t dropped_ = 0;
};

}  // namespace backends::web
