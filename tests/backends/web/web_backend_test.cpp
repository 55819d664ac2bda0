// The web back end's parts that need no page: under node there is no localStorage, which the
// stores meet as storage the page may not use; the checks and the letterbox are plain code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/web/canvas_renderer.h"
#include "backends/web/canvas_view.h"
#include "backends/web/local_storage_preferences.h"
#include "backends/web/web_audio.h"
#include "backends/web/web_event_queue.h"
#include "backends/web/web_http.h"
#include "backends/web/web_image_loader.h"
#include "engine/log.h"

namespace {

using backends::web::CanvasView;

TEST(LocalStoragePreferences, StorageThePageMayNotUseIsARefusedWriteThatLosesNothing) {
  backends::web::LocalStoragePreferences prefs("test.prefs", "test.prefs.damaged");
  try {
    prefs.SetInts({{"game_level", 4}, {"current_level", 3}});
    FAIL() << "the write was not refused";
  } catch (const engine::PreferencesWriteError& e) {
    EXPECT_EQ(e.reason(), "browser storage unavailable");
    EXPECT_NE(std::string(e.what()).find("\"test.prefs\""), std::string::npos) << e.what();
  }
  EXPECT_EQ(prefs.GetInt("game_level"), 4) << "the game goes on with the new values";
  EXPECT_EQ(prefs.GetInt("current_level"), 3);
  EXPECT_TRUE(prefs.HasUnsavedChanges());
  EXPECT_THROW(prefs.RetryUnsaved(), engine::PreferencesWriteError);
  EXPECT_TRUE(prefs.HasUnsavedChanges());
}

TEST(WebEventQueue, KeepsTheNewestEventsAndSaysHowManyWereDropped) {
  engine::LogCapture log;
  backends::web::WebEventQueue queue({"test.events", 3, 2});
  for (const char* name : {"a", "b", "c", "d", "e"}) queue.Add("first", name, {{"n", 1}});
  ASSERT_EQ(queue.size(), 3u);
  std::vector<std::string> names;
  for (const auto& event : queue.events()) names.push_back(event["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"c", "d", "e"}));
  EXPECT_EQ(queue.dropped(), 2u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "1 oldest dropped so far"));
  // Storage refuses the list: said once, and the events stay queued.
  queue.Flush();
  queue.Add("first", "f", {});
  queue.Flush();
  EXPECT_EQ(queue.size(), 3u);
  int told = 0;
  for (const auto& line : log.Lines())
    if (line.text.find("refused the event queue") != std::string::npos) ++told;
  EXPECT_EQ(told, 1);
}

TEST(CheckPictureBytes, RefusesWhatItCannotTellAndWhatDeclaresTooManyPixels) {
  // A PNG signature and IHDR of the given size.
  auto png = [](unsigned w, unsigned h) {
    std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (unsigned v : {w, h})
      for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xff);
    b += std::string("\x08\x06\0\0\0", 5);
    b += std::string(4, '\0');  // CRC, not checked before decoding
    return b;
  };
  struct Case {
    std::string bytes;
    std::string refusal;  // a fragment; empty: accepted
  } cases[] = {
      {"<svg xmlns='http://www.w3.org/2000/svg'/>", ""},
      {"\xEF\xBB\xBF\n  <?xml version='1.0'?><svg/>", ""},
      {"<html><body>not a picture</body></html>", "no SVG"},
      {png(64, 64), ""},
      {png(4096, 4096), ""},
      {png(16000, 16000), "over the limit of 4096"},
      {"GIF89a....", "neither a PNG, a JPEG nor an SVG"},
      {"", "neither"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 20));
    const std::string refusal = backends::web::CheckPictureBytes(c.bytes, 4096);
    if (c.refusal.empty())
      EXPECT_EQ(refusal, "");
    else
      EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
  }
}

TEST(WavSeconds, ReadsTheLengthFromTheHeaderAndRefusesWhatIsNotPcm) {
  auto wav = [](std::uint16_t format, std::uint32_t byteRate, std::uint32_t dataBytes) {
    auto le = [](std::uint32_t v, int n) {
      std::string s;
      for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
      return s;
    };
    std::string b = "RIFF" + le(36 + dataBytes, 4) + "WAVE" + "fmt " + le(16, 4) + le(format, 2) +
                    le(1, 2) + le(byteRate / 2, 4) + le(byteRate, 4) + le(2, 2) + le(16, 2) +
                    "data" + le(dataBytes, 4);
    return b + std::string(dataBytes, '\0');
  };
  EXPECT_FLOAT_EQ(backends::web::WavSeconds(wav(1, 88200, 44100), "half.wav"), 0.5f);
  EXPECT_THROW(backends::web::WavSeconds(wav(2, 88200, 100), "adpcm.wav"), std::runtime_error);
  EXPECT_THROW(backends::web::WavSeconds("OggS....", "music.ogg"), std::runtime_error);
  try {
    backends::web::WavSeconds(wav(1, 88200, 0).substr(0, 30), "cut.wav");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("cut.wav"), std::string::npos) << e.what();
  }
}

TEST(WebFetches, AnAddressThePolicyRefusesIsNeverFetched) {
  // Answered here, before the page's glue is asked (there is none under node).
  backends::web::WebHttpClient http;
  backends::web::WebImageLoader images;
  for (const char* url : {"file:///etc/passwd", "http://example.com/plain", "javascript:alert(1)",
                          "https://user:secret@example.com/"}) {
    SCOPED_TRACE(url);
    const auto answer = http.Get(url, {});
    ASSERT_TRUE(answer.IsCompleted());
    EXPECT_EQ(answer.Result().result, engine::HttpResult::ConnectionError);
    EXPECT_NE(answer.Result().error.find("address refused"), std::string::npos);
    const auto picture = images.Load(url, {});
    ASSERT_TRUE(picture.IsFaulted());
    EXPECT_THROW(picture.Result(), engine::ImageLoadError);
  }
  EXPECT_EQ(http.pending(), 0u);
}

TEST(CanvasView, LetterboxesTheDisplayInTheMiddleOfTheCanvas) {
  struct Case {
    int w, h;
    float scale, x, y;
  } cases[] = {
      {540, 960, 1, 0, 0},     // the display's own size
      {1080, 1920, 2, 0, 0},   // devicePixelRatio 2
      {1920, 960, 1, 690, 0},  // a landscape window: bars left and right
      {540, 1920, 1, 0, 480},  // a tall one: bars above and below
  };
  for (const Case& c : cases) {
    const CanvasView v = CanvasView::Fit(c.w, c.h, 540, 960);
    EXPECT_FLOAT_EQ(v.scale, c.scale) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(v.offsetX, c.x) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(v.offsetY, c.y) << c.w << "x" << c.h;
  }
}

}  // namespace
