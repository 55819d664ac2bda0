/*
 * Answers each load and show request with a failure to the listeners of that ad kind, before the
 * call returns. Listener lists and the initialised flag share one mutex, which is held to change
 * or copy them but not while listeners run. A listener may therefore add or remove listeners from
 * within its report; the change counts from the next report on.
 */
#include "backends/desktop/desktop_ad_mediation.h"

#include <algorithm>

#include "engine/log.h"

namespace engine {

namespace {

AdError NoFill() { return {DesktopAdMediation::kNoFill, "no fill: there is no ad network here"}; }

template <class L>
void Remove(std::vector<L*>& list, L* listener) {
  // The search runs from the back, so the latest registration goes first: removing A from [A, B,
  // A] leaves [A, B]. A reverse iterator's base() lies one past its element, hence the std::next.
  // An unknown listener changes nothing.
  const auto it = std::find(list.rbegin(), list.rend(), listener);
  if (it != list.rend()) list.erase(std::next(it).base());
}

}  // namespace

void DesktopAdMediation::AddImpressionListener(ImpressionListener) {}  // no impression comes

void DesktopAdMediation::AddInitializationListener(InitializationListener listener) {
  std::lock_guard lock(mutex_);
  initListeners_.push_back(std::move(listener));
}

void DesktopAdMediation::Init(const std::string&, const std::vector<AdUnit>&) {
  notice_.Note();
  std::vector<InitializationListener> listeners;
  {
    std::lock_guard lock(mutex_);
    // Flag and copy are taken under one lock, so of several Init calls, even concurrent ones, just
    // the first tells the listeners.
    if (initialized_) return;
    initialized_ = true;
    listeners = initListeners_;
  }
  for (auto& listener : listeners) listener();
}

bool DesktopAdMediation::initialized() const {
  std::lock_guard lock(mutex_);
  return initialized_;
}

void DesktopAdMediation::ValidateIntegration() {
  notice_.Note();
  Log::Info("ad integration: no ad network on this platform");
}

void DesktopAdMediation::LoadBanner(BannerSize, BannerPosition, const std::string&) {
  notice_.Note();
  // The loop walks a copy, so a listener removed during it is still called and must stay alive
  // until it ends.
  for (auto* l : Snapshot(banner_)) l->OnBannerLoadFailed(NoFill());
}

void DesktopAdMediation::LoadInterstitial() {
  notice_.Note();
  for (auto* l : Snapshot(interstitial_)) l->OnInterstitialLoadFailed(NoFill());
}

void DesktopAdMediation::ShowInterstitial() {
  notice_.Note();
  // No ad was chosen, so the ad info stays at its defaults.
  for (auto* l : Snapshot(interstitial_)) l->OnInterstitialShowFailed(NoFill(), AdInfo{});
}

void DesktopAdMediation::ShowRewardedVideo() {
  notice_.Note();
  for (auto* l : Snapshot(rewarded_)) l->OnRewardedShowFailed(NoFill(), AdInfo{});
}

void DesktopAdMediation::AddBannerListener(BannerAdListener* listener) {
  std::lock_guard lock(mutex_);
  banner_.push_back(listener);
}
void DesktopAdMediation::RemoveBannerListener(BannerAdListener* listener) {
  std::lock_guard lock(mutex_);
  Remove(banner_, listener);
}
void DesktopAdMediation::AddInterstitialListener(InterstitialAdListener* listener) {
  std::lock_guard lock(mutex_);
  interstitial_.push_back(listener);
}
void DesktopAdMediation::RemoveInterstitialListener(InterstitialAdListener* listener) {
  std::lock_guard lock(mutex_);
  Remove(interstitial_, listener);
}
void DesktopAdMediation::AddRewardedListener(RewardedAdListener* listener) {
  std::lock_guard lock(mutex_);
  rewarded_.push_back(listener);
}
void DesktopAdMediation::RemoveRewardedListener(RewardedAdListener* listener) {
  std::lock_guard lock(mutex_);
  Remove(rewarded_, listener);
}

}  // namespace engine
