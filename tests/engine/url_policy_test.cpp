// Which addresses the openers hand to the system. The openers themselves are tested with
// their back ends (tests/backends/headless/url_opener_test.cpp, tests/backends/desktop/).
#include "engine/url_policy.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// UrlRefusal returns the reason as text, empty for an address that passes, so the table compares
// emptiness with allowed. The scheme is matched in either case and needs "://" with something
// after it; a space, tab, newline or 0x7f byte refuses an otherwise good address.
TEST(UrlPolicyTest, OnlyPlainHttpAndHttpsAddressesPass) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://play.google.com/store/apps/details?id=com.example", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM/a", true},
      {"https://example.com/a;b&c|d$(x)`y`", true},  // no shell ever sees it
      {"", false},
      {"-", false},
      {"--help", false},
      {"-https://example.com", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"market://details?id=com.example", false},
      {"ftp://example.com", false},
      {"example.com", false},
      {"https://", false},
      {"https:/example.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\nhttps://evil", false},
      {"https://example.com/\t", false},
      {"https://example.com/\x7f", false},
      {" https://example.com", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlRefusal(c.url).empty(), c.allowed) << UrlRefusal(c.url);
  }
  // "-x" has no http scheme either, so this exact text pins that the leading dash is checked
  // first.
  EXPECT_EQ(UrlRefusal("-x"), "address starts with '-'");
  EXPECT_EQ(UrlRefusal("mailto:a@b"), "only http and https addresses are opened");
}

TEST(UrlPolicyTest, EveryRedirectHopPassesTheServiceRuleAndHttpsNeverLeadsToHttp) {
  const struct {
    const char* from;
    const char* to;
    const char* refusal;  // empty: followed
  } cases[] = {
      {"http://127.0.0.1:8000/a", "http://127.0.0.1:8000/b", ""},
      {"http://127.0.0.1:8000/a", "https://cdn.example.com/b", ""},
      {"https://a.example.com/", "https://b.example.com/x", ""},
      {"http://127.0.0.1:8000/redir", "http://2130706433:8000/icon.png",
       "redirect to \"http://2130706433:8000/icon.png\" refused: plain http is accepted only "
       "to this machine"},
      {"http://localhost/", "http://cdn.example.com/", "plain http is accepted only"},
      {"https://a.example.com/", "http://127.0.0.1/",
       "refused: an https address may not lead to plain http"},
      {"HTTPS://a.example.com/", "HTTP://a.example.com/", "plain http"},
      {"http://127.0.0.1/", "file:///etc/passwd",
       "redirect to \"file:///etc/passwd\" refused: only http and https"},
      {"https://a.example.com/", "https://user:pw@b.example.com/", "credentials"},
  };
  for (const auto& c : cases) {
    const std::string why = RedirectRefusal(c.from, c.to);
    // An empty refusal needs its own comparison: find("") returns 0 for every string, so the
    // substring check below would pass whatever RedirectRefusal said.
    if (*c.refusal == '\0')
      EXPECT_EQ(why, "") << c.from << " -> " << c.to;
    else
      EXPECT_NE(why.find(c.refusal), std::string::npos) << c.from << " -> " << c.to << ": " << why;
  }
}

TEST(UrlPolicyTest, PrintableUrlEscapesControlBytesAndCutsLongAddresses) {
  // A control byte becomes a backslash, an x and two lowercase hex digits, so the newline takes
  // four characters.
  EXPECT_EQ(PrintableUrl("https://a/\n\x1b[2J"), "https://a/\\x0a\\x1b[2J");
  // The limit counts the kept characters without the dots: 300 in, 200 kept, 203 out.
  EXPECT_EQ(PrintableUrl(std::string(300, 'a')), std::string(200, 'a') + "...");
}

}  // namespace
}  // namespace engine
