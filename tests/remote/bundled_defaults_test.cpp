/*
 * Reads the JSON texts bundled in the assets directory and checks their keys, their values and the
 * rules for finding them. Each content test parses one text by its key, compares the exact list of
 * field names, then looks at the values that matter to a new player. The last test covers lookup
 * itself: malformed keys are refused with a RecordError, and a well-formed key without a file
 * gives an error that names the file.
 */
#include "remote/bundled_defaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using engine::RecordJson;
using engine::RecordError;
using engine::ParseRecordText;

const std::filesystem::path kAssets = ONESTROKE_ASSETS_DIR;

// Keys come out in iteration order and are compared with a list, so the order of the fields in the
// file counts as well as their spelling. An added, missing or moved field fails the comparison.
std::vector<std::string> KeysOf(const RecordJson& j) {
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  return keys;
}

// The key serves twice: it selects the file and is passed to the parser along with the text.
RecordJson Bundled(const char* key) {
  return ParseRecordText(ReadBundledRemoteText(kAssets, key), key);
}

// The records that the readers start from, until remote configuration delivers its own: every
// key spelled as the records' fields are, and the pacing a first-time player meets.
TEST(RemoteBundledDefaults, AdSettingsPaceTheFirstInterstitialsGently) {
  const RecordJson ads = Bundled("ads_data");
  EXPECT_EQ(KeysOf(ads),
            (std::vector<std::string>{"remoteKey", "adsActive", "isBackButtonAdsActive",
                                      "bannerAdData", "interstitialAdData", "rewardedAdData",
                                      "adsSystemConfig", "initialGapTime", "interstitialGapTime",
                                      "rewardInterstitialGapTime"}));
  EXPECT_EQ(KeysOf(ads["interstitialAdData"]),
            (std::vector<std::string>{"activeLevel", "intervalRate"}));
  EXPECT_EQ(KeysOf(ads["bannerAdData"]), (std::vector<std::string>{"activeLevel"}));
  // The type is checked too, because empty() alone would also hold for an empty array or a null.
  EXPECT_TRUE(ads["rewardedAdData"].is_object() && ads["rewardedAdData"].empty());
  EXPECT_EQ(KeysOf(ads["adsSystemConfig"]),
            (std::vector<std::string>{"ramSize", "androidVersions", "ramSizeCheck",
                                      "androidVersionCheck"}));
  EXPECT_TRUE(ads["adsActive"].get<bool>());
  // Lower bounds rather than exact values, so the pacing can be tuned without touching the test as
  // long as it does not become harsher than this.
  EXPECT_GE(ads["interstitialAdData"]["activeLevel"].get<int>(), 3);
  EXPECT_GE(ads["interstitialAdData"]["intervalRate"].get<int>(), 1);
  EXPECT_GE(ads["initialGapTime"].get<double>(), 60);
  EXPECT_GE(ads["interstitialGapTime"].get<double>(), 60);
  EXPECT_GE(ads["rewardInterstitialGapTime"].get<double>(), 60);
}

TEST(RemoteBundledDefaults, RemindersComeAfterAboutOneThreeAndSevenDays) {
  const RecordJson data = Bundled("local_notification");
  EXPECT_EQ(KeysOf(data), (std::vector<std::string>{"notifications"}));
  std::vector<double> hours;
  for (const auto& n : data["notifications"]) {
    EXPECT_EQ(KeysOf(n), (std::vector<std::string>{"title", "message", "hours"}));
    EXPECT_FALSE(n["title"].get<std::string>().empty());
    EXPECT_FALSE(n["message"].get<std::string>().empty());
    hours.push_back(n["hours"].get<double>());
  }
  // In days these are 24 / 24 = 1, 72 / 24 = 3 and 168 / 24 = 7.
  EXPECT_EQ(hours, (std::vector<double>{24, 72, 168}));
}

TEST(RemoteBundledDefaults, CrossPromotionIsOff) {
  const RecordJson promo = Bundled("cross_promo");
  EXPECT_EQ(KeysOf(promo),
            (std::vector<std::string>{"remoteKey", "isActive", "versionCode", "crossGameData"}));
  EXPECT_FALSE(promo["isActive"].get<bool>());
  EXPECT_TRUE(promo["crossGameData"].is_array() && promo["crossGameData"].empty());
}

TEST(RemoteBundledDefaults, KeysNeverLeaveTheDirectoryAndMissingFilesAreNamed) {
  // One key for each kind of refusal: climbing out, a separator, empty, capital letters and a dot.
  for (const char* bad : {"../secrets", "a/b", "", "Ads_Data", "x.json"})
    EXPECT_THROW(BundledRemotePath(kAssets, bad), RecordError) << bad;
  try {
    ReadBundledRemoteText(kAssets, "no_such_key");
    // Reached only when the read did not throw, which would otherwise let the test pass unnoticed.
    ADD_FAILURE();
  } catch (const RecordError& e) {
    EXPECT_NE(std::string(e.what()).find("no_such_key.json: no such file"), std::string::npos);
  }
}

}  // namespace
