// The probe list from scene data: refused entries are named with their file and key and the
// rest stand; a broken file leaves the monitor with no probes and the game running.
#include "probe_list.h"

#include <gtest/gtest.h>

#include "engine/log.h"

namespace {

// The capture must exist before decoding, since the reasons for a refusal appear in the log and
// not in the returned list.
TEST(ProbeList, BadEntriesAreRefusedOneByOneAndNamed) {
  engine::LogCapture log;
  const app::ProbeList list = app::DecodeProbeList(
      R"({"checkIntervalTime": 0, "requestUris": ["https://a.example/", "http://b.example/",
          7, "http://127.0.0.1:9/", "https://user:pw@c.example/", "ftp://d.example/"]})",
      "assets/network.json");
  EXPECT_EQ(list.checkIntervalTime, 5);
  EXPECT_EQ(list.requestUris,
            (std::vector<std::string>{"https://a.example/", "http://127.0.0.1:9/"}));
  struct Expected {
    const char* key;
    const char* why;
  };
  // The index is the entry's place in the document, not among those kept: the ftp address is [5]
  // although two entries survive.
  for (const Expected e : {Expected{"checkIntervalTime", "1 to 3600"},
                           Expected{"requestUris[1]", "plain http is accepted only"},
                           Expected{"requestUris[2]", "expected an address"},
                           Expected{"requestUris[4]", "credentials"},
                           Expected{"requestUris[5]", "only http and https"}}) {
    SCOPED_TRACE(e.key);
    bool found = false;
    // The line has to begin with the file and the key, while the reason may stand anywhere in it.
    for (const auto& line : log.Lines())
      found |= line.level == engine::LogLevel::Error &&
               line.text.find("assets/network.json: key \"" + std::string(e.key)) == 0 &&
               line.text.find(e.why) != std::string::npos;
    EXPECT_TRUE(found);
  }
}

TEST(ProbeList, ABrokenDocumentGivesNoProbes) {
  // An array at the top, a wrong type under the right key, text that is not JSON, and an empty
  // document all end alike: no probes and an error naming the file.
  for (const char* text : {"[1, 2]", "{\"requestUris\": {}}", "not json", ""}) {
    SCOPED_TRACE(text);
    engine::LogCapture log;
    const app::ProbeList list = app::DecodeProbeList(text, "x.json");
    EXPECT_TRUE(list.requestUris.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "x.json"));
  }
  engine::LogCapture log;
  // A file that cannot be read ends the same way as a broken one, with its path in the error.
  EXPECT_TRUE(app::ReadProbeList("/nonexistent/network.json").requestUris.empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "/nonexistent/network.json"));
}

TEST(ProbeList, TheBundledListIsFiveHttpsAddressesWithTheResolverThird) {
  const app::ProbeList list =
      app::ReadProbeList(std::string(ONESTROKE_ASSETS_DIR) + "/network.json");
  ASSERT_EQ(list.requestUris.size(), 5u);
  EXPECT_EQ(list.checkIntervalTime, 5);
  // rfind with position 0 can match at the very start and nowhere else, so this is a prefix test.
  for (const auto& uri : list.requestUris) EXPECT_EQ(uri.rfind("https://", 0), 0u) << uri;
  // A numeric address needs no name lookup, so this probe can answer even when name resolution
  // fails.
  EXPECT_EQ(list.requestUris[2], "https://1.1.1.1/");
}

}  // namespace
