// Share texts: decoded from the link list's "shareData", held by the manager.
#include "util/share_manager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

TEST(ShareManagerTest, DecodesTheTextsKeepsMissingOnesEmptyAndNamesAWrongKey) {
  const auto data = ShareData::FromJson(nlohmann::json::parse(R"({"subject":"S","message":"M"})"),
                                        "links.json", "shareData");
  EXPECT_EQ(data.subject, "S");
  EXPECT_EQ(data.message, "M");
  EXPECT_EQ(data.url, "");
  // A root that is not an object, a number and a null. Only an absent key counts as empty, so an
  // explicit null is an error.
  for (const char* bad : {R"([])", R"({"url":3})", R"({"message":null})"}) {
    SCOPED_TRACE(bad);
    try {
      ShareData::FromJson(nlohmann::json::parse(bad), "links.json", "shareData");
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      // The text searched for has no closing quote, so it matches the bare key as well as a longer
      // path that starts with it.
      EXPECT_NE(std::string(e.what()).find("links.json: key \"shareData"), std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
