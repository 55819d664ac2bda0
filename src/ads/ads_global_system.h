// AdsGlobalSystem: how the game gets its ads. It answers the hub's ad requests, loads the remote
// ad settings ("ads_data") once remote configuration is ready and initialises the pacing core
// with them. Every show request runs the same way: a readiness check, the toast "Ads Break!",
// one second of real time, the show, then the completion callback.
//
// AdsCustomSystem adds the level-end interstitial rule (every intervalRate-th level from
// activeLevel on, computed in 64 bits so no stored level overflows or divides by zero) and
// pauses the music around every request.
//
// One full-screen ad at a time: a request that arrives while another is between its readiness
// check and the later of its completion and its ad's close is answered "not ready" at once
// (a rewarded one with the "Sorry!" toast) and leaves the music as it is. The music resumes
// only once no full-screen ad is open: a completion that comes while the ad is still open (a
// reward) resumes it at the close.
//
// A missing SettingManager or ToastMessage refuses the request (completion false) with an
// error line. An "ads_data" text that does not decode is logged and counts as no record; the
// pacing core is initialised with the current record all the same. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "ads/ads_data.h"
#include "ads/ads_manager.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/lifetime.h"
#include "engine/routine.h"
#include "hub/hub_types.h"

namespace Ads {

class AdsGlobalSystem : public engine::Component {
 public:
  static inline AdsGlobalSystem* Instance = nullptr;
  static constexpr float kBreakSeconds = 1;  // real time from "Ads Break!" to the show

  // Scene data.
  Ads::AdsManager* AdsManager = nullptr;
  std::function<void(bool)> OnAdsShowToggle;  // true before an ad shows, false at its completion
  std::shared_ptr<RemoteAdsData> adsData = std::make_shared<RemoteAdsData>();

  bool IsLoadAds(AdsType adsType, bool isBackButton);
  void ShowRv();

  // A full-screen request is between its readiness check and the later of its completion and
  // its ad's close.
  bool fullScreenBusy() const { return busy_; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 protected:
  virtual void Show(AdsType adsType, CompletionCallback onShowSuccess, bool isBackButton);
  // The busy rule's refusal: "not ready" at once, the "Sorry!" toast for a rewarded request.
  bool RefuseWhileBusy(AdsType adsType, const CompletionCallback& onShowSuccess);
  virtual void OnFullScreenClosed();

  engine::Lifetime life_;  // ends at OnDestroy: a completion that comes later leaves it alone

 private:
  static constexpr const char* key = "ads_data";
  void OnRequestingAd(AdsType adsType, const CompletionCallback& _endCallback);
  void OnRemoteInitialized();
  engine::Routine LoadRemoteSettings();
  void BeginBusy(AdsType adsType);
  void EndBusyOnCompletion();

  bool isRemoteEnable = false;
  bool busy_ = false;
  bool completionArrived_ = false;
  engine::Connection requestingAd_, remoteInitialized_, fullScreenClosed_;
};

class AdsCustomSystem : public AdsGlobalSystem {
 public:
  // The level rule alone: whether `level` may get a level-end interstitial.
  static bool LevelQualifies(int32_t level, const InterstitialAdData& rule);

  void Start() override;
  void OnDestroy() override;

 protected:
  void Show(AdsType adsType, CompletionCallback onShowSuccess, bool isBackButton) override;
  void OnFullScreenClosed() override;

 private:
  void RequestInterstitialAds(int32_t level, const CompletionCallback& onShowSuccess);
  void ShowAds(AdsType adsType, CompletionCallback onShowSuccess, bool isBackButton);

  bool resumeAtClose_ = false;
  engine::Connection requestInterstitial_;
};

}  // namespace Ads
