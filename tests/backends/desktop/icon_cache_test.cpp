// The icon cache against a real loopback server: what is kept, under which name, what is
// refused before any decoding, the caps, and emptying the folder.
#include "backends/desktop/icon_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "backends/desktop/desktop_test_util.h"
#include "backends/desktop/http_module/curl_http.h"
#include "backends/desktop/test_http_server.h"
#include "engine/log.h"

namespace {

namespace fs = std::filesystem;

// Each cast keeps the lowest eight bits of the shifted value, so 20000 (0x4E20) gives the bytes 00
// 00 4E 20. The braces make a string of exactly four characters, zero bytes included.
std::string BigEndian(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// A PNG signature and IHDR declaring w x h, padded to `size` bytes (the cache decodes nothing).
std::string Png(std::uint32_t w, std::uint32_t h, std::size_t size = 64) {
  std::string b("\x89PNG\r\n\x1a\n", 8);
  // 13 is the length of the IHDR data: four bytes each for width and height, and the five that
  // follow.
  b += BigEndian(13) + "IHDR" + BigEndian(w) + BigEndian(h);
  // The length is given because the literal holds zero bytes, at which the string would otherwise
  // end.
  b += std::string("\x08\x06\x00\x00\x00", 5);
  // The padding only ever lengthens: the header takes 29 bytes, and a smaller size leaves it
  // whole.
  if (b.size() < size) b.resize(size, '\0');
  return b;
}

// SOI, an APP0 segment, then SOF0 with h x w.
std::string Jpeg(std::uint16_t w, std::uint16_t h) {
  std::string b("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x0B\x08", 13);
  // JPEG stores the height before the width, the reverse of this function's parameters and of PNG.
  // A width of 600 (0x0258) becomes 02 58.
  b += {static_cast<char>(h >> 8), static_cast<char>(h), static_cast<char>(w >> 8),
        static_cast<char>(w)};
  b += std::string("\x01\x01\x11\x00", 4);
  b.resize(200, '\0');
  return b;
}

class IconCacheTest : public ::testing::Test {
 protected:
  backends::desktop::IconCacheOptions Options() {
    backends::desktop::IconCacheOptions o;
    o.dir = dir.path() / "icons";
    o.maxIconBytes = 4096;
    o.maxCacheBytes = 10000;
    o.maxSide = 512;
    o.timeoutSeconds = 5;
    return o;
  }
  engine::Task<backends::desktop::CachedPicture> Fetch(const std::string& path,
                                                       bool useCache = true) {
    auto task = cache.Fetch(server.Url(path), useCache);
    EXPECT_TRUE(desktoptest::DrainUntil(dispatcher, task)) << path;
    cache.Flush();  // the picture is handed over before it is stored
    return task;
  }
  static std::string ErrorOf(const engine::Task<backends::desktop::CachedPicture>& task) {
    try {
      task.Result();
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }
  // What is on disk once the disk work asked for so far is done.
  std::vector<std::string> Files() {
    cache.Flush();
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Options().dir))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  desktoptest::TempDir dir;
  engine::Dispatcher dispatcher;
  backends::desktop::CurlHttpClient http{dispatcher};
  testhttp::TestHttpServer server;
  backends::desktop::IconCache cache{http, dispatcher, Options()};
};

TEST_F(IconCacheTest, KeepsAPictureUnderTheHashOfItsAddressAndServesItAgainFromDisk) {
  server.Route("/icons/Voz%20Orud.png?v=2", testhttp::Ok(Png(64, 64)));
  const std::string url = server.Url("/icons/Voz%20Orud.png?v=2");
  auto first = Fetch("/icons/Voz%20Orud.png?v=2");
  ASSERT_EQ(ErrorOf(first), "");
  EXPECT_FALSE(first.Result().fromCache);
  EXPECT_EQ(first.Result().header.width, 64);
  const auto files = Files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(std::regex_match(files[0], std::regex("[0-9a-f]{16}")));
  EXPECT_EQ(files[0], backends::desktop::IconCache::KeyFor(url));
  EXPECT_NE(backends::desktop::IconCache::KeyFor(url),
            backends::desktop::IconCache::KeyFor(url + "x"));

  auto again = Fetch("/icons/Voz%20Orud.png?v=2");
  EXPECT_TRUE(again.Result().fromCache);
  EXPECT_EQ(server.Requests().size(), 1u);
  auto fresh = Fetch("/icons/Voz%20Orud.png?v=2", false);
  EXPECT_FALSE(fresh.Result().fromCache);
}

TEST_F(IconCacheTest, RefusesBeforeDecodingAndKeepsNothing) {
  struct Case {
    const char* name;
    testhttp::Reply reply;
    const char* error;
  };
  // The oversized bodies have 5000 bytes against a limit of 4096. In the JPEG case only the width,
  // 600, passes the 512 limit, so one side too long is enough for a refusal.
  const Case cases[] = {
      {"declared larger than the cap", testhttp::Ok(Png(64, 64, 5000)), "exceeds 4096"},
      {"streamed larger than the cap", testhttp::Streamed(Png(64, 64, 5000)), "exceeds 4096"},
      {"a PNG declaring a huge picture", testhttp::Ok(Png(20000, 20000)), "20000x20000"},
      {"a JPEG declaring a huge picture", testhttp::Ok(Jpeg(600, 10)), "600x10"},
      {"not a picture", testhttp::Ok("<html>hello</html>"), "neither a PNG nor a JPEG"},
      {"an SVG", testhttp::Ok("<svg xmlns='http://www.w3.org/2000/svg'/>"), "neither a PNG"},
      {"an error status", testhttp::Status(404), "HTTP status 404"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A path of its own for each case lets the check below prove that the error names the address
    // that failed.
    const std::string path = "/bad" + std::to_string(n++);
    server.Route(path, c.reply);
    auto task = Fetch(path);
    EXPECT_NE(ErrorOf(task).find(c.error), std::string::npos) << ErrorOf(task);
    EXPECT_NE(ErrorOf(task).find(path), std::string::npos);
  }
  EXPECT_TRUE(Files().empty());
}

TEST_F(IconCacheTest, AcceptsAJpegWithinTheLimits) {
  server.Route("/a.jpg", testhttp::Ok(Jpeg(120, 80)));
  auto task = Fetch("/a.jpg");
  ASSERT_EQ(ErrorOf(task), "");
  EXPECT_EQ(task.Result().header.format, engine::PictureFormat::Jpeg);
  // The sides differ, so reading height and width in the wrong order would be noticed.
  EXPECT_EQ(task.Result().header.width, 120);
  EXPECT_EQ(task.Result().header.height, 80);
}

TEST_F(IconCacheTest, OnlyHttpsOrThisMachine) {
  auto task = cache.Fetch("http://cdn.example.com/icon.png", true);
  // Refused at once: the task is complete without the dispatcher having been drained.
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_NE(ErrorOf(task).find("plain http is accepted only to this machine"), std::string::npos);
  EXPECT_TRUE(server.Requests().empty());
}

// A redirect is held to the rule the first address is: the same icon given by its decimal
// address is refused, and so it is when a loopback address redirects to it.
TEST_F(IconCacheTest, ARedirectPassesTheSameAddressRuleAsTheFirstAddress) {
  const std::string hidden =
      "http://2130706433:" + std::to_string(server.port()) + "/icon.png";  // 127.0.0.1
  server.Route("/icon.png", testhttp::Ok(Png(32, 32)));
  server.Route("/redir", testhttp::Redirect(hidden));
  auto direct = cache.Fetch(hidden, true);
  ASSERT_TRUE(direct.IsCompleted());
  EXPECT_NE(ErrorOf(direct).find("plain http is accepted only to this machine"), std::string::npos);
  const std::string error = ErrorOf(Fetch("/redir"));
  EXPECT_NE(error.find("redirect to \"" + hidden +
                       "\" refused: plain http is accepted only to this machine"),
            std::string::npos)
      << error;
  EXPECT_EQ(server.Count("/icon.png"), 0u) << "the redirect was followed";
  EXPECT_TRUE(Files().empty());
}

// A cached file that the decoder could not decode is forgotten, and the log names the
// address it came from.
TEST_F(IconCacheTest, ForgetDeletesTheFileOfAnAddress) {
  server.Route("/i.png", testhttp::Ok(Png(32, 32)));
  Fetch("/i.png");
  ASSERT_EQ(Files().size(), 1u);
  engine::LogCapture log;
  cache.Forget(server.Url("/i.png"));
  EXPECT_TRUE(Files().empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                           "picture \"" + server.Url("/i.png") + "\" cannot be decoded"));
  EXPECT_FALSE(Fetch("/i.png").Result().fromCache);
}

TEST_F(IconCacheTest, ACorruptedCachedFileIsFetchedAgain) {
  server.Route("/i.png", testhttp::Ok(Png(32, 32)));
  Fetch("/i.png");
  { std::ofstream(cache.PathFor(server.Url("/i.png")), std::ios::trunc) << "garbage"; }
  auto task = Fetch("/i.png");
  ASSERT_EQ(ErrorOf(task), "");
  EXPECT_FALSE(task.Result().fromCache);
  // Two requests: the first download, and the one made because the kept file no longer held a
  // picture.
  EXPECT_EQ(server.Count("/i.png"), 2u);
}

TEST_F(IconCacheTest, TheWholeCacheStaysUnderItsCapOldestFirstAndClearEmptiesIt) {
  for (int i = 0; i < 4; ++i) {
    const std::string path = "/p" + std::to_string(i);
    server.Route(path, testhttp::Ok(Png(16, 16, 4000)));
    ASSERT_EQ(ErrorOf(Fetch(path)), "");
    // Gives the files clearly different ages, from 10 hours for p0 to 7 for p3, as files written
    // in quick succession could share a time. Two pictures of 4000 bytes fit under 10000 but three
    // make 12000, so the third already forces p0 out.
    fs::last_write_time(cache.PathFor(server.Url(path)),
                        fs::file_time_type::clock::now() - std::chrono::hours(10 - i));
  }
  std::uintmax_t total = 0;
  for (const auto& e : fs::directory_iterator(Options().dir)) total += e.file_size();
  EXPECT_LE(total, Options().maxCacheBytes);
  EXPECT_FALSE(fs::exists(cache.PathFor(server.Url("/p0"))));
  EXPECT_TRUE(fs::exists(cache.PathFor(server.Url("/p3"))));
  cache.Clear();
  EXPECT_TRUE(Files().empty());
  // Clear empties the folder but leaves the folder itself in place.
  EXPECT_TRUE(fs::is_directory(Options().dir));
}

// The files are read and written on the cache's disk thread, in the order asked for, and the
// answers come back through the dispatcher; none of it may outlive the cache.
TEST_F(IconCacheTest, ThreadedDiskWorkKeepsItsOrderAndAnswersAfterTheCacheAreDropped) {
  server.Route("/a.png", testhttp::Ok(Png(32, 32)));
  ASSERT_EQ(ErrorOf(Fetch("/a.png")), "");
  // A read asked for before a Clear finds the file; one asked for after it does not.
  auto before = cache.Fetch(server.Url("/a.png"), true);
  cache.Clear();
  auto after = cache.Fetch(server.Url("/a.png"), true);
  ASSERT_TRUE(desktoptest::DrainUntil(dispatcher, before));
  ASSERT_TRUE(desktoptest::DrainUntil(dispatcher, after));
  EXPECT_TRUE(before.Result().fromCache);
  EXPECT_FALSE(after.Result().fromCache);
  EXPECT_EQ(server.Count("/a.png"), 2u);
  EXPECT_EQ(Files().size(), 1u) << "the download asked for after the Clear is kept";

  // The cache goes while its answer waits in the dispatcher: the task faults, nothing is
  // touched.
  engine::Task<backends::desktop::CachedPicture> orphan;
  {
    backends::desktop::IconCache other{http, dispatcher, Options()};
    orphan = other.Fetch(server.Url("/a.png"), true);
    other.Flush();
  }
  ASSERT_TRUE(desktoptest::DrainUntil(dispatcher, orphan));
  EXPECT_NE(ErrorOf(orphan).find("the icon cache is closed"), std::string::npos) << ErrorOf(orphan);

  // Once closed, the work is done on the calling thread and answered at once.
  cache.Close();
  auto closed = cache.Fetch(server.Url("/a.png"), true);
  ASSERT_TRUE(closed.IsCompleted());
  EXPECT_TRUE(closed.Result().fromCache);
}

TEST_F(IconCacheTest, ADownloadUnderWayWhenTheCacheIsClearedIsShownButNotKept) {
  server.Route("/slow.png", testhttp::Delayed(0.3, Png(32, 32)));
  auto task = cache.Fetch(server.Url("/slow.png"), true);
  // The reply is held back for 0.3 seconds, so the folder is cleared before the picture arrives.
  // The caller still gets it, but writing it now would undo the clearing.
  cache.Clear();
  ASSERT_TRUE(desktoptest::DrainUntil(dispatcher, task));
  EXPECT_EQ(ErrorOf(task), "");
  EXPECT_TRUE(Files().empty());
}

TEST(IconCacheDir, FollowsTheXdgRules) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {{"/tmp/xdgcache", "/home/p", "/tmp/xdgcache/onestroke"},
                        {"relative/cache", "/home/p", "/home/p/.cache/onestroke"},
                        {nullptr, "/home/p", "/home/p/.cache/onestroke"}};
  const char* savedXdg = std::getenv("XDG_CACHE_HOME");
  const std::string xdgCopy = savedXdg ? savedXdg : "";
  const std::string homeCopy = std::getenv("HOME") ? std::getenv("HOME") : "";
  for (const Case& c : cases) {
    if (c.xdg)
      ::setenv("XDG_CACHE_HOME", c.xdg, 1);
    else
      ::unsetenv("XDG_CACHE_HOME");
    ::setenv("HOME", c.home, 1);
    EXPECT_EQ(backends::desktop::DefaultCacheDir(), c.expected);
  }
  if (savedXdg)
    ::setenv("XDG_CACHE_HOME", xdgCopy.c_str(), 1);
  else
    ::unsetenv("XDG_CACHE_HOME");
  ::setenv("HOME", homeCopy.c_str(), 1);
}

}  // namespace
