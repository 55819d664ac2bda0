#include "ads/ads_abstract.h"

#include <utility>

#include "engine/log.h"

namespace Ads {

void AdsAbstract::BeginRequest(CompletionCallback onComplete, std::string_view unit) {
  if (pending_) {
    engine::Log::Info(std::string(unit) +
                      ": a new show request replaces one still waiting; it "
                      "completes false");
    Complete(false, "replaced request");
  }
  OnAdShowSuccess = std::move(onComplete);
  pending_ = true;
}

void AdsAbstract::Complete(bool result, std::string_view what) {
  if (!pending_) {
    engine::Log::Info(std::string(what) + ": no show request waits for it; dropped");
    return;
  }
  pending_ = false;
  // A copy: the callback may start the next request, which replaces the stored one.
  CompletionCallback callback = OnAdShowSuccess;
  if (callback) callback(result);
}

}  // namespace Ads
