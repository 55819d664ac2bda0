/*
 * Turns each hub call into one raise of a static event, and adds an analytics report to ad
 * requests. Both ad calls wrap the caller's callback in a lambda, so that a listener's true answer
 * sends the report through the same LogEvent path as the game's own events. The events are
 * constant-initialized, so code that subscribes during static initialization finds them ready.
 */
#include "hub/system_manager.h"

#include <utility>

namespace CustomSystem {

constinit engine::Event<const std::string&, const ParamMap&> SystemManager::logEvent_;
constinit engine::Event<ProgressType, int32_t, int32_t> SystemManager::progressEvent_;
constinit engine::Event<> SystemManager::askReview_;
constinit engine::Event<bool> SystemManager::crossPromo_;
constinit engine::Event<AdsType, const CompletionCallback&> SystemManager::requestingAd_;
constinit engine::Event<int32_t, const CompletionCallback&> SystemManager::requestInterstitialAds_;

void SystemManager::LogEvent(std::string_view eventName, std::optional<std::string_view> param) {
  ParamMap args;
  if (param.has_value() && !param->empty()) args.Set("custom_event_data", AsciiLower(*param));
  // The std::string and ParamMap arguments select the private overload, which raises the event, so
  // this is not a recursive call.
  LogEvent(AsciiLower(eventName), args);
}

void SystemManager::LogEvent(std::string_view eventName, const char* param) {
  // Building a string_view from a null pointer is undefined, so null becomes nullopt first.
  LogEvent(eventName, param == nullptr ? std::nullopt : std::optional<std::string_view>(param));
}

void SystemManager::LogEvent(const std::string& eventName, const ParamMap& args) {
  logEvent_.Raise(eventName, args);
}

void SystemManager::Progress(ProgressType progressType, int32_t level, int32_t score) {
  progressEvent_.Raise(progressType, level, score);
}

void SystemManager::AskReview() { askReview_.Raise(); }

void SystemManager::CrossPromo(bool status) { crossPromo_.Raise(status); }

void SystemManager::ShowAds(AdsType _adsType, CompletionCallback endCallBack,
                            AdsPlacement adsPlacement) {
  // Nobody to show the ad: the request is dropped and its callback never runs.
  if (requestingAd_.Empty()) return;
  // The wrapper owns the callback by move, since the answer may come after this call has returned.
  CompletionCallback wrapped = [endCallBack = std::move(endCallBack), _adsType,
                                adsPlacement](bool isDone) {
    if (endCallBack) endCallBack(isDone);
    if (isDone) AdsEventLog(_adsType, adsPlacement);
  };
  requestingAd_.Raise(_adsType, wrapped);
}

void SystemManager::LevelEndAdsShow(int32_t level, CompletionCallback onShowSuccess) {
  if (requestInterstitialAds_.Empty()) return;
  CompletionCallback wrapped = [onShowSuccess = std::move(onShowSuccess)](bool shown) {
    if (onShowSuccess) onShowSuccess(shown);
    if (shown) AdsEventLog(AdsType::INTERSTITIAL, AdsPlacement::LevelEnd);
  };
  requestInterstitialAds_.Raise(level, wrapped);
}

void SystemManager::AdsEventLog(AdsType _adType, AdsPlacement _adsPlacement) {
  // REWARDED with ShoHint gives "ad_rewarded_shohint".
  const std::string name = "ad_" + LowerName(_adType) + "_" + LowerName(_adsPlacement);
  LogEvent(AsciiLower(name), std::optional<std::string_view>(""));
}

}  // namespace CustomSystem
