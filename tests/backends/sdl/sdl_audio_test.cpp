// SDL_mixer channels on SDL's dummy audio driver, which plays in real time without a sound
// card: the cue assets load, play, pause, resume and end as the channel interface says.
#include "backends/sdl/sdl_audio.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "backends/sdl/sdl_test_util.h"

namespace {

std::string Asset(const char* name) { return (sdltest::AssetsDir() / "audio" / name).string(); }

class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    audio = engine::SdlAudioSystem::Open(&error);
    ASSERT_TRUE(audio) << error;
  }
  std::unique_ptr<engine::SdlAudioSystem> audio;
};

// Waits up to `seconds` for `done`.
template <class F>
bool Within(double seconds, F done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

TEST_F(SdlAudioTest, TwentyMixerChannelsAndOnePerChannelObject) {
  EXPECT_EQ(audio->mixerChannels(), 20);
  std::vector<std::unique_ptr<engine::AudioChannel>> pool;
  for (int i = 0; i < 21; ++i) pool.push_back(audio->CreateChannel("c" + std::to_string(i)));
  EXPECT_EQ(audio->mixerChannels(), 21) << "a 21st channel object gets a mixer channel of its own";
  std::set<int> indices;
  for (auto& c : pool) indices.insert(static_cast<engine::SdlAudioChannel&>(*c).mixerIndex());
  EXPECT_EQ(indices.size(), 21u);
  pool.erase(pool.begin() + 3);
  auto again = audio->CreateChannel("again");
  EXPECT_EQ(static_cast<engine::SdlAudioChannel&>(*again).mixerIndex(), 3) << "freed channels are reused";
}

TEST_F(SdlAudioTest, AClipPlaysPausesResumesAndEnds) {
  auto click = audio->LoadClip(Asset("click.wav"));
  EXPECT_NEAR(click->length, 0.06, 0.002) << "the asset's length";
  EXPECT_EQ(audio->LoadClip(Asset("click.wav")), click) << "one decoded copy per asset";
  auto win = audio->LoadClip(Asset("win.wav"));
  auto channel = audio->CreateChannel("cue");
  EXPECT_FALSE(channel->IsPlaying());
  channel->Play();
  EXPECT_FALSE(channel->IsPlaying()) << "no clip: nothing plays";

  channel->SetClip(win);
  channel->SetVolume(0.5f);
  channel->Play();
  EXPECT_TRUE(channel->IsPlaying());
  channel->Pause();
  EXPECT_FALSE(channel->IsPlaying()) << "a paused channel is not playing";
  channel->UnPause();
  EXPECT_TRUE(channel->IsPlaying());
  channel->SetClip(click);
  EXPECT_FALSE(channel->IsPlaying()) << "a new clip stops the old one";
  channel->Play();
  EXPECT_TRUE(Within(2, [&] { return !channel->IsPlaying(); })) << "a short cue ends by itself";
  channel->SetPitch(1.5f);
  EXPECT_EQ(static_cast<engine::SdlAudioChannel&>(*channel).pitch(), 1.5f) << "kept, not heard";
}

TEST_F(SdlAudioTest, ALoopKeepsPlayingAndTheAppPauseSilencesOnlyWhatPlayed) {
  auto music = audio->CreateChannel("music");
  auto cue = audio->CreateChannel("cue");
  music->SetClip(audio->LoadClip(Asset("click.wav")));
  music->SetLoop(true);
  music->Play();
  cue->SetClip(audio->LoadClip(Asset("win.wav")));
  cue->Play();
  cue->Pause();  // the game paused this one itself
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_TRUE(music->IsPlaying()) << "longer than the clip: the loop goes on";
  audio->SetAppPaused(true);
  EXPECT_FALSE(music->IsPlaying());
  audio->SetAppPaused(false);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_FALSE(cue->IsPlaying()) << "the game's own pause outlasts the app's";
}

TEST_F(SdlAudioTest, AMissingClipIsAnErrorNamingIt) {
  try {
    audio->LoadClip("/no/such/clip.wav");
    FAIL() << "loaded";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/no/such/clip.wav"), std::string::npos) << e.what();
  }
}

TEST(SdlAudioOpen, WithoutAUsableDeviceOpenReportsWhy) {
  ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  std::string error;
  auto audio = engine::SdlAudioSystem::Open(&error);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_FALSE(audio);
  EXPECT_FALSE(error.empty());
}

}  // namespace
