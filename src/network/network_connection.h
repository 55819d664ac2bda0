// NetworkConnection: finds out, every `checkIntervalTime` seconds of game time, whether the
// device can really reach the internet, and publishes the answer as IsAvailable and
// OnConnectionEvent. A check goes from cheap to expensive: the platform's reachability report,
// on Android the Android network query, then a GET to each probe address in turn until one
// answers. Every step reports a short text and its outcome on OnDebugEventLog.
//
// One check at a time: a timer tick that finds a check still running is skipped, so a slow
// network never piles up requests, and the running chain keeps its own place in the address
// list. Each probe is bounded: a whole-request timeout of max(1, interval - 1) seconds, a
// connect timeout of 2 s, and a small body cap (a reply cut at the cap is judged by its status).
// The timer waits on the game clock, so no check starts while the time scale is 0.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/routine.h"

class NetworkConnection : public engine::Component {
 public:
  static constexpr double kConnectTimeoutSeconds = 2;
  static constexpr std::size_t kProbeBodyBytes = 16 * 1024;

  static inline NetworkConnection* Instance = nullptr;
  // The published answer: changed only when a finished check differs from the one before.
  static inline bool IsAvailable = false;

 private:
  static constinit engine::Event<bool> connectionEvent_;
  static constinit engine::Event<const std::string&, bool> debugEventLog_;

 public:
  // Called with the new answer on every change.
  static constexpr engine::Sink<bool> OnConnectionEvent{connectionEvent_};
  // One line per step of a check: what was asked and its outcome.
  static constexpr engine::Sink<const std::string&, bool> OnDebugEventLog{debugEventLog_};

  // Scene data.
  int checkIntervalTime = 5;  // seconds from the start of one check to the next; below 1 is 1
  bool networkAvailable = false;
  std::vector<std::string> requestUris;  // probe addresses, in the order tried
  int urlIndex = 0;                      // the probe in flight; 0 when no chain runs

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  bool checking() const { return checking_; }
  int IntervalSeconds() const { return checkIntervalTime < 1 ? 1 : checkIntervalTime; }
  double ProbeTimeoutSeconds() const;

 private:
  engine::Routine CheckConnectionInterval();
  engine::Routine CheckInternetConnection();
  engine::Routine CheckConnection(bool& result);
  engine::Routine AndroidCheckConnection(bool& result);
  engine::Routine CheckUrlConnection(bool& result);
  engine::Routine GetRequest(std::string uri, bool& result);
  void UpdateConnection(bool isAvailable);
  static void DebugEvent(const std::string& text, bool outcome);

  bool checking_ = false;
};
