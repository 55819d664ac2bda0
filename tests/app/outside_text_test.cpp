// Outside text that is not UTF-8, or holds a NUL byte, is refused where it comes in, with an
// error naming the option or the key, before it can reach a JSON serializer (which throws on
// the first bad byte) or a parser (which ends a document at a NUL and ignores the rest).
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "app_options.h"
#include "backends/adsim/simulated_ad_network.h"
#include "backends/headless/headless_host.h"
#include "bot_driver.h"
#include "bot_lines.h"
#include "engine/outside_data.h"

namespace {

using namespace std::string_literals;

TEST(OutsideText, Utf8IsCheckedByteByByte) {
  const struct {
    std::string text;
    std::size_t badAt;  // npos: well formed
  } cases[] = {
      {"", std::string::npos},
      {"plain", std::string::npos},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", std::string::npos},
      {"thread=\xFE", 7},
      {"\xC3", 0},                          // cut short
      {"a\xC0\xAF", 1},                     // overlong '/'
      {"\xE0\x80\xAF", 0},                  // overlong, three bytes
      {"ok\xED\xA0\x80", 2},                // a surrogate
      {"\xF4\x90\x80\x80", 0},              // past U+10FFFF
      {"\xE2\x82", 0},                      // cut short
      {"x\x80", 1},                         // a lone continuation byte
      {"nul\0inside"s, std::string::npos},  // NUL is UTF-8; TextFault names it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::InvalidUtf8At(c.text), c.badAt) << c.text;
    EXPECT_EQ(engine::TextFault(c.text).empty(),
              c.badAt == std::string::npos && c.text.find('\0') == std::string::npos)
        << c.text;
  }
  EXPECT_EQ(engine::TextFault("thread=\xFE"), "byte 0xFE at offset 7 is not UTF-8");
  EXPECT_EQ(engine::TextFault("a\0b\xFF"s), "a NUL byte at offset 1");
}

TEST(OutsideText, AnOptionThatIsNotUtf8IsRefusedByName) {
  const struct {
    const char* option;
    const char* value;
  } cases[] = {
      {"--ad-network", "thread=\xFE"},
      {"--ad-network", "ke\xFFy=main"},
      {"--pref", "so\xC3und=1"},
      {"--remote-url", "https://example.org/\xFE"},
      {"--collector-url", "https://example.org/\xC0\xAF"},
  };
  for (const auto& c : cases) {
    const char* argv[] = {"onestroke", "--headless", c.option, c.value};
    try {
      app::ParseOptions(4, argv);
      ADD_FAILURE() << c.option << " " << c.value << " accepted";
    } catch (const std::invalid_argument& e) {
      const std::string message = e.what();
      EXPECT_TRUE(message.starts_with(std::string(c.option) + ": ")) << message;
      EXPECT_NE(message.find("is not UTF-8"), std::string::npos) << message;
    }
  }
  // A path is the system's bytes and is taken as it is.
  const char* path[] = {"onestroke", "--data-dir", "/tmp/d\xFE"};
  EXPECT_EQ(app::ParseOptions(3, path).dataDir, "/tmp/d\xFE");
}

TEST(OutsideText, AnAdNetworkValueThatIsNotUtf8IsRefusedNamingTheKey) {
  // What the fuzz target feeds the script straight, past the option check.
  for (const char* key : {"thread", "init", "openSeconds", "rewardedShow"}) {
    backends::adsim::AdNetworkScript script;
    try {
      backends::adsim::ApplyAdNetworkSetting(script, key,
                                             backends::adsim::AdNetworkOptionValue("\xFE"));
      ADD_FAILURE() << key << " accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("\""s + key + "\""), std::string::npos) << e.what();
    }
  }
}

TEST(OutsideText, ABotLineWithANulInsideIsInvalid) {
  backends::headless::HeadlessHost host;
  std::istringstream in("{\"cmd\":\"frames\",\"n\":1}\0garbage\n{\"cmd\":\"state\"}\n"s);
  std::ostringstream out;
  {
    app::BotDriver driver(host, in, out);
    driver.Serve();
  }
  const auto lines = bottest::Lines(out.str());
  ASSERT_EQ(lines.size(), 3u) << out.str();
  EXPECT_EQ(lines[1]["ok"], false);
  EXPECT_NE(lines[1]["error"].get<std::string>().find("NUL byte at offset 22"), std::string::npos)
      << lines[1];
  EXPECT_EQ(host.engine.frameCount(), 0) << "the line before the NUL ran";
  EXPECT_EQ(lines[2]["ok"], true);
}

}  // namespace
