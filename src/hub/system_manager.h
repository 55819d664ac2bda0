// The event hub: the one place through which the game talks to the services around it. The
// game calls a class-wide operation, the hub raises one of six class-wide events, and the
// services (analytics, ads, review, cross promotion) subscribe to those events. The hub holds
// no state besides the six listener lists and is never constructed.
//
// Each event is exposed as a Sink: anyone may subscribe and unsubscribe, only the hub raises.
//
//   SystemManager::OnLogEvent.Subscribe(
//       SystemManager::LogEventListener::Bind<&AnalyticsManager::LogEvent>(this));
//
// A raise nobody listens to does nothing; in particular an ad request's completion callback
// is then never called. An exception thrown by a listener reaches the caller of the hub.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/event.h"
#include "hub/hub_types.h"

namespace CustomSystem {

class SystemManager {
 public:
  SystemManager() = delete;

  // Listener kinds, one per event. Argument names follow what each listener receives.
  using LogEventListener =
      engine::Delegate<void(const std::string& eventName, const ParamMap& args)>;
  using ProgressEventListener =
      engine::Delegate<void(ProgressType progressType, int32_t level, int32_t score)>;
  using AskReviewListener = engine::Delegate<void()>;
  using CrossPromoListener = engine::Delegate<void(bool status)>;
  using RequestingAdListener =
      engine::Delegate<void(AdsType adsType, const CompletionCallback& callback)>;
  // The listener of OnRequestInterstitialAds: the level number the raiser passes on, and the
  // callback to call once the level-end interstitial has been dealt with.
  using RequestInterstitialAds =
      engine::Delegate<void(int32_t level, const CompletionCallback& _endCallback)>;

 private:
  static constinit engine::Event<const std::string&, const ParamMap&> logEvent_;
  static constinit engine::Event<ProgressType, int32_t, int32_t> progressEvent_;
  static constinit engine::Event<> askReview_;
  static constinit engine::Event<bool> crossPromo_;
  static constinit engine::Event<AdsType, const CompletionCallback&> requestingAd_;
  static constinit engine::Event<int32_t, const CompletionCallback&> requestInterstitialAds_;

 public:
  static constexpr engine::Sink<const std::string&, const ParamMap&> OnLogEvent{logEvent_};
  static constexpr engine::Sink<ProgressType, int32_t, int32_t> OnProgressEvent{progressEvent_};
  static constexpr engine::Sink<> OnAskReview{askReview_};
  static constexpr engine::Sink<bool> OnCrossPromo{crossPromo_};
  static constexpr engine::Sink<AdsType, const CompletionCallback&> OnRequestingAd{requestingAd_};
  static constexpr engine::Sink<int32_t, const CompletionCallback&> OnRequestInterstitialAds{
      requestInterstitialAds_};

  // Reports an analytics event: the name lower-cased, and when `param` is present and not
  // empty, one entry "custom_event_data" holding `param` lower-cased. Absent or empty `param`
  // gives listeners an empty map.
  static void LogEvent(std::string_view eventName, std::optional<std::string_view> param = {});
  // The same, for a C string; a null `param` counts as absent.
  static void LogEvent(std::string_view eventName, const char* param);

  static void Progress(ProgressType progressType, int32_t level, int32_t score);
  static void AskReview();
  static void CrossPromo(bool status);

  // Asks for an ad of `_adsType`. When a listener reports the request dealt with,
  // `endCallBack` (if any) runs first, then a shown ad is reported as "ad_<unit>_<placement>".
  static void ShowAds(AdsType _adsType, CompletionCallback endCallBack, AdsPlacement adsPlacement);

  // Offers the level-end interstitial for `level`; a shown ad is reported as
  // "ad_interstitial_levelend" after `onShowSuccess` (if any) has run.
  static void LevelEndAdsShow(int32_t level, CompletionCallback onShowSuccess = {});

 private:
  static void LogEvent(const std::string& eventName, const ParamMap& args);
  static void AdsEventLog(AdsType _adType, AdsPlacement _adsPlacement);
};

}  // namespace CustomSystem
