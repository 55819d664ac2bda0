// Which addresses the openers hand to the system, the headless opener's record of it, and
// the desktop opener's launch: one argument, no shell.
#include "engine/url_policy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "backends/desktop/url_opener.h"
#include "backends/headless/network.h"
#include "engine/log.h"

namespace engine {
namespace {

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
  EXPECT_EQ(UrlRefusal("-x"), "address starts with '-'");
  EXPECT_EQ(UrlRefusal("mailto:a@b"), "only http and https addresses are opened");
}

TEST(UrlPolicyTest, PrintableUrlEscapesControlBytesAndCutsLongAddresses) {
  EXPECT_EQ(PrintableUrl("https://a/\n\x1b[2J"), "https://a/\\x0a\\x1b[2J");
  EXPECT_EQ(PrintableUrl(std::string(300, 'a')), std::string(200, 'a') + "...");
}

TEST(UrlPolicyTest, TheHeadlessOpenerRecordsOpenedAndRefusedAddressesAndLogsRefusals) {
  HeadlessUrlOpener opener;
  std::vector<std::string> seen;
  opener.onOpen = [&](const UrlOpenRecord& r) { seen.push_back(r.url); };
  LogCapture log;
  EXPECT_TRUE(opener.Open("https://example.com"));
  EXPECT_FALSE(opener.Open("-oProxyCommand=x"));
  EXPECT_FALSE(opener.Open("ftp://example.com"));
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

// A stand-in launcher that writes each argument it gets on its own line.
struct DesktopOpenerTest : ::testing::Test {
  DesktopOpenerTest() {
    dir = std::filesystem::temp_directory_path() / ("onestroke_url_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    out = dir / "args.txt";
    launcher = dir / "launcher.sh";
    std::ofstream(launcher) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                            << out.string() << ".tmp\"\nmv \"" << out.string() << ".tmp\" \""
                            << out.string() << "\"\n";
    std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
  }
  ~DesktopOpenerTest() override { std::filesystem::remove_all(dir); }
  std::string WaitForArgs() {
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir, out, launcher;
};

TEST_F(DesktopOpenerTest, HandsTheAddressOverAsOneArgumentWithoutAShell) {
  DesktopUrlOpener opener(launcher.string());
  const std::string url = "https://example.com/a;touch${IFS}x&b=$(id)|`id`";
  ASSERT_TRUE(opener.Open(url));
  EXPECT_EQ(WaitForArgs(), url + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "x"));
}

TEST_F(DesktopOpenerTest, RefusesWithoutStartingAnything) {
  DesktopUrlOpener opener(launcher.string());
  LogCapture log;
  EXPECT_FALSE(opener.Open("--version"));
  EXPECT_FALSE(opener.Open("file:///etc/passwd"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "UrlOpener: refused \"--version\""));
  EXPECT_FALSE(DesktopUrlOpener("/nonexistent/launcher").Open("https://example.com"));
}

}  // namespace
}  // namespace engine
