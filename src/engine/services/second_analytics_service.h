// The second analytics service: progression and design events, and its own report of ad
// revenue taken straight from the ad-mediation service.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/enum_names.h"
#include "engine/services/analytics_value.h"

namespace engine {

// The user's or the system's answer to the tracking-authorisation request.
enum class TrackingAuthorization { NotDetermined, Restricted, Denied, Authorized };

enum class ProgressionStatus { Start = 1, Complete = 2, Fail = 3 };

inline std::string_view EnumName(ProgressionStatus value) {  // "Complete"
  constexpr NameTable<ProgressionStatus, 3> kNames{{{ProgressionStatus::Start, "Start"},
                                                    {ProgressionStatus::Complete, "Complete"},
                                                    {ProgressionStatus::Fail, "Fail"}}};
  return NameOf(kNames, value);
}

// A custom field of a design event; monostate is a field without a value.
using DesignFieldValue = AnalyticsValue;

struct DesignField {
  std::string name;
  DesignFieldValue value;
};

class SecondAnalyticsService {
 public:
  virtual ~SecondAnalyticsService() = default;

  virtual void Initialize() = 0;
  // Asks for tracking authorisation; `answer` is called once, on the main thread.
  virtual void RequestTrackingAuthorization(std::function<void(TrackingAuthorization)> answer) = 0;
  virtual void NewProgressionEvent(ProgressionStatus status, const std::string& progression) = 0;
  // `fields` in order; `mergeFields` merges them with the service's global fields.
  virtual void NewDesignEvent(const std::string& eventName, const std::vector<DesignField>& fields,
                              bool mergeFields) = 0;
  // Subscribes the service to the ad-mediation service's impression-level revenue reports.
  virtual void SubscribeAdImpressions() = 0;
};

}  // namespace engine
