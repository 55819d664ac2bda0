// Links by kind: the first entry of a kind wins, an empty address or a missing kind does
// nothing, and what the platform's opener receives. Also the link list's decoding.
#include "util/url_manager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "backends/headless/headless_host.h"
#include "settings/setting_manager.h"

namespace {

// Builds one screen with a settings manager and a link manager, then logs clicks and openings into
// one shared list so that tests can check their relative order.
struct UrlManagerTest : ::testing::Test {
  UrlManagerTest() {
    host.engine.screens().Register("System", [this](engine::Screen& s) {
      engine::Node& root = s.CreateRoot("System");
      auto& settings = root.AddComponent<SettingManager>();
      SettingData sound;
      sound.settingType = SettingType::SOUND;
      settings.settingDatas.push_back(sound);
      AudioData click;
      click.AudioType = AudioType::BUTTON_CLICK;
      click.Clip = host.services.audio.LoadClip("click");
      settings.AudioDatas.push_back(click);
      // Repeated kinds carry different addresses, so a test can tell which entry was picked.
      // JOIN_FACEBOOK is left out on purpose of the table and serves as the missing kind.
      root.AddComponent<UrlManager>().OpenUrlDatas = {
          {UrlType::RATE_US, ""},
          {UrlType::RATE_US, "https://store.example/other"},
          {UrlType::ABOUT_US, "https://example.com/about"},
          {UrlType::ABOUT_US, "https://example.com/second"},
          {UrlType::PRIVACY_POLICY, "file:///etc/passwd"},
      };
    });
    host.engine.screens().LoadNow("System");
    host.Frame();  // the settings manager makes its channels
    // Only Play reports are logged; other channel operations would otherwise add entries and break
    // the exact comparisons of `order`.
    clicks = engine::Connection(SettingManager::OnChannelReport, [this](const ChannelReport& r) {
      if (r.op == ChannelReport::Op::Play) order.push_back("click");
    });
    host.services.urlOpener.onOpen = [this](const backends::headless::UrlOpenRecord&) {
      order.push_back("open");
    };
  }
  const std::vector<backends::headless::UrlOpenRecord>& opened() {
    return host.services.urlOpener.Opened();
  }
  backends::headless::HeadlessHost host;
  std::vector<std::string> order;
  // Declared after `order`, so it is destroyed first; its callback writes into that vector.
  engine::Connection clicks;
};

TEST_F(UrlManagerTest, TheFirstEntryOfTheKindIsOpenedAfterAClick) {
  UrlManager::Open(UrlType::ABOUT_US);
  // Comparing the whole list checks the sequence and also that each event happened exactly once.
  EXPECT_EQ(order, (std::vector<std::string>{"click", "open"}));
  ASSERT_EQ(opened().size(), 1u);
  EXPECT_EQ(opened()[0].url, "https://example.com/about");
  EXPECT_TRUE(opened()[0].opened);
}

TEST_F(UrlManagerTest, AnEmptyFirstEntryOrAMissingKindOpensNothing) {
  UrlManager::Open(UrlType::RATE_US);  // the first RATE_US is empty: the second is not tried
  UrlManager::Open(UrlType::JOIN_FACEBOOK);
  UrlManager::Open(UrlType::NONE);
  EXPECT_TRUE(opened().empty());
  EXPECT_TRUE(order.empty()) << "no sound either";
}

TEST_F(UrlManagerTest, AnAddressThePolicyRefusesReachesTheOpenerAndIsRefusedThere) {
  UrlManager::Open(UrlType::PRIVACY_POLICY);
  // A refused address still leaves a record, with `opened` false and a reason in `refused`. An
  // empty list would mean that the manager had filtered the address itself.
  ASSERT_EQ(opened().size(), 1u);
  EXPECT_FALSE(opened()[0].opened);
  EXPECT_FALSE(opened()[0].refused.empty());
}

TEST(UrlManagerNoInstanceTest, OpenWithoutAManagerDoesNothing) {
  // Instance is static, so a manager left by an earlier test in the same process would make the
  // call below test something else.
  ASSERT_EQ(UrlManager::Instance, nullptr);
  UrlManager::Open(UrlType::RATE_US);
}

TEST(UrlDataDecodeTest, DecodesKindsByNameOrNumberAndNamesTheKeyAtFault) {
  // A name and a number are both accepted for the kind, 4 being ABOUT_US. An object without a type
  // decodes to NONE instead of failing.
  const auto links = DecodeUrlDatas(
      nlohmann::json::parse(R"([{"type":"RATE_US","url":"https://a"},{"type":4},{}])"),
      "links.json", "OpenUrlDatas");
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0].type, UrlType::RATE_US);
  EXPECT_EQ(links[0].url, "https://a");
  EXPECT_EQ(links[1].type, UrlType::ABOUT_US);
  EXPECT_EQ(links[2].type, UrlType::NONE);

  // Each key includes its closing quote, so "OpenUrlDatas" can't match a message that names an
  // element such as "OpenUrlDatas[0]". The third case starts with a valid empty object, which
  // proves that the index reported is that of the faulty entry.
  struct Case {
    const char* json;
    const char* key;
  } cases[] = {
      {R"({})", "\"OpenUrlDatas\""},
      {R"([1])", "\"OpenUrlDatas[0]\""},
      {R"([{},{"type":"RATE_ME"}])", "\"OpenUrlDatas[1].type\""},
      {R"([{"type":7}])", "\"OpenUrlDatas[0].type\""},
      {R"([{"type":-1}])", "\"OpenUrlDatas[0].type\""},
      {R"([{"url":["https://a"]}])", "\"OpenUrlDatas[0].url\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      DecodeUrlDatas(nlohmann::json::parse(c.json), "links.json", "OpenUrlDatas");
      // This records a failure without throwing, so the loop goes on to the remaining cases.
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("links.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
    }
  }
}

}  // namespace
