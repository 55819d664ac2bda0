// The analytics events of the page, queued in localStorage under one key ("onestroke.events")
// as one JSON value, {"nextId": N, "events": [{"id", "time", "service", "name", "params"}]}:
// what the desktop keeps in its event store, the browser keeps here until a collector took it
// (web_event_export.h). "id" rises with every event and is never given twice in this browser
// (nextId is kept with the list), so a collector tells a batch sent twice by its ids; "time" is
// seconds since the Unix epoch; "params" is an object of the event's parameters, in order.
//
// Bounded: at most maxEvents are kept; when more arrive the oldest are dropped and the count
// dropped is logged. Events are gathered in memory and written at most every writeSeconds (in
// Advance), when the app goes to the background, at quit and when the collector acknowledged a
// batch, so a frame never writes the list for each event. A write the quota refuses is logged
// once, the events stay queued in memory and the next write tries again. A stored value that
// cannot be read (not JSON, not of this shape, over kMaxStoredBytes) is logged and kept aside
// under "onestroke.events.damaged" (ids then go on from the clock's milliseconds, since the ones
// given out are unknown); a plain list of events, as earlier pages stored it, is read (its
// events dated when read: their times counted from that page's start).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace backends::web {

struct WebEventQueueOptions {
  std::string key = "onestroke.events";
  std::size_t maxEvents = 1000;
  double writeSeconds = 2;
};

class WebEventQueue {
 public:
  static constexpr std::size_t kMaxStoredBytes = 8u << 20;

  explicit WebEventQueue(WebEventQueueOptions options = {});

  // `params` is a JSON object of the event's parameters, in order.
  void Add(std::string_view service, std::string_view name, nlohmann::ordered_json params);
  // Real time moves on; writes when writeSeconds passed since the last write and something is new.
  void Advance(double realDelta);
  // Writes what is new now (the app goes to the background, or quits).
  void Flush();

  // The oldest events, at most `count`, as they are queued (a list); they stay queued.
  nlohmann::ordered_json Oldest(std::size_t count) const;
  // The collector took the events up to `lastId` (a batch from Oldest): they leave the queue,
  // and the list is written at once. Returns how many left.
  std::size_t Acknowledge(std::int64_t lastId);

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
  void Load(const std::string& text);
  // Drops the oldest events beyond maxEvents; how many.
  std::size_t DropOverBound();

  WebEventQueueOptions options_;
  nlohmann::ordered_json events_ = nlohmann::ordered_json::array();
  std::int64_t nextId_ = 1;
  double now_ = 0;
  double lastWrite_ = 0;
  bool dirty_ = false;
  bool toldRefused_ = false;
  std::size_t dropped_ = 0;
};

}  // namespace backends::web
