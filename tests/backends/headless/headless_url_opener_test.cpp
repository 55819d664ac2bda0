// The headless opener's record of what it was asked to open, refusals included.
#include "backends/headless/headless_url_opener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"

namespace engine {
namespace {

// Opens four addresses and checks that each leaves a record, in call order, with either opened set
// or a reason in refused. The onOpen callback runs for refusals as well, so it also sees four.
TEST(UrlPolicyTest, TheHeadlessOpenerRecordsOpenedAndRefusedAddressesAndLogsRefusals) {
  backends::headless::HeadlessUrlOpener opener;
  std::vector<std::string> seen;
  opener.onOpen = [&](const backends::headless::UrlOpenRecord& r) { seen.push_back(r.url); };
  LogCapture log;
  EXPECT_TRUE(opener.Open("https://example.com"));
  EXPECT_FALSE(opener.Open("-oProxyCommand=x"));
  EXPECT_FALSE(opener.Open("ftp://example.com"));
  // From here even an address that passes the policy is not opened. The same URL succeeded above,
  // so the refusal in r[3] can only come from this switch.
  opener.SetOpens(false);
  EXPECT_FALSE(opener.Open("https://example.com"));
  const auto& r = opener.Opened();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_TRUE(r[0].opened);
  EXPECT_EQ(r[0].refused, "");
  EXPECT_EQ(r[1].refused, "address starts with '-'");
  EXPECT_FALSE(r[1].opened);
  EXPECT_EQ(r[2].refused, "only http and https addresses are opened");
  EXPECT_FALSE(r[3].opened);
  EXPECT_FALSE(r[3].refused.empty());
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "UrlOpener: refused \"-oProxyCommand=x\""));
}

}  // namespace
}  // namespace engine
