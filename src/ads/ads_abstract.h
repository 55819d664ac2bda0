// AdsAbstract: the common base of the three ad-unit adapters (banner, interstitial, rewarded).
// The pacing core (AdsManager) reaches every unit through it.
//
// Completions are one-shot: each Show request's callback runs exactly once. An adapter keeps
// the request in OnAdShowSuccess with a pending mark; Complete() runs it and clears the mark,
// and any later report for the same request (a reload failure after the close, a duplicate
// reward) is dropped with a log line. A new Show while one is pending completes the older one
// with false first, so no request is left hanging.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/dispatcher.h"
#include "engine/engine.h"
#include "engine/lifetime.h"
#include "hub/hub_types.h"

namespace Ads {

class AdsAbstract : public engine::Component {
 public:
  std::string placementName;  // the unit's placement; only the banner reads it
  // An ad of the unit is ready to show. Atomic: the rewarded adapter writes it on the network's
  // thread, as the availability reports come.
  std::atomic<bool> isAdsLoaded{false};
  CompletionCallback OnAdShowSuccess;  // the most recent show request's callback

  virtual void Initialize() = 0;
  virtual void SubscribeEvent() = 0;
  virtual void Load() = 0;
  virtual void Show(CompletionCallback onComplete) = 0;
  virtual void ResultUpdated(AdsType adsType, AdsResult adsResult) = 0;
  virtual void UnSubscribeEvent() = 0;
  virtual void HideAds() {}

  // True while a show request of this unit waits for its outcome.
  bool showPending() const { return pending_; }
  // True while this unit's full-screen ad covers the game (opened, not yet closed or failed).
  bool adOpen() const { return open_; }

 protected:
  // Stores a new request, completing a still pending one with false.
  void BeginRequest(CompletionCallback onComplete, std::string_view unit);
  // Runs the pending request's callback once; without one, logs `what` as dropped.
  void Complete(bool result, std::string_view what);
  // From any thread: runs `step` of this adapter in the main thread's dispatcher step, unless
  // the adapter is gone by then (its lifetime ends in OnDestroy).
  template <class Adapter>
  void Post(void (Adapter::*step)()) {
    engine::Dispatcher& dispatcher = engine().dispatcher();
    dispatcher.Post([self = static_cast<Adapter*>(this), guard = life_.Guard(), step] {
      if (guard) (self->*step)();
    });
  }

  bool pending_ = false;
  bool open_ = false;
  engine::Lifetime life_;
};

}  // namespace Ads
