// The events the game's own second-analytics services keep (the desktop's event store, the
// page's queue): each host writes these rows into its sink, so their names and fields are the
// same on both.
#pragma once

#include <string>
#include <vector>

#include "engine/enum_names.h"
#include "engine/services/ad_mediation_service.h"
#include "engine/services/second_analytics_service.h"

namespace engine {

struct SecondAnalyticsRow {
  std::string name;
  std::vector<DesignField> fields;
};

// "progression:complete" with the progression's name.
inline SecondAnalyticsRow ProgressionRow(ProgressionStatus status, const std::string& progression) {
  return {"progression:" + AsciiLower(EnumName(status)), {{"progression", progression}}};
}

// "ad_revenue" with the impression's network, unit and instance; the revenues when it has them.
inline SecondAnalyticsRow ImpressionRow(const ImpressionData& impression) {
  SecondAnalyticsRow row{"ad_revenue",
                         {{"ad_network", impression.adNetwork},
                          {"ad_unit", impression.adUnit},
                          {"instance_name", impression.instanceName}}};
  if (impression.revenue) row.fields.push_back({"revenue", *impression.revenue});
  if (impression.lifetimeRevenue)
    row.fields.push_back({"lifetime_revenue", *impression.lifetimeRevenue});
  return row;
}

}  // namespace engine
