// The settings manager on a headless host: what the store holds, what the channels play and
// what the haptics service is asked for.
#include "settings/setting_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "backends/headless/headless_host.h"

namespace {

using backends::headless::AudioOp;
using engine::HapticKind;

// Puts a settings manager on a headless host and compares what it was told with what reached the
// store, the channels and the haptics service. SettingsScene holds the host and builds the screen;
// fixture tests inherit it, while table tests make a new one per case. The order of calls matters:
// stored values and listeners go in first, Build creates the manager, and the first frame starts
// it, which loads the settings, makes the channels and begins the music. The music volume is
// neither 0 nor 1, so a muted or unscaled channel can't pass for a correct one.
constexpr float kMusicVolume = 0.5f;

// A headless host with the permanent screen holding the manager.
struct SettingsScene {
  // The scene as the game has it, with `tweak` applied before the manager wakes.
  void Build(std::function<void(SettingManager&)> tweak = {}) {
    // The lengths decide how the tests run: a 1 s effect is over after one simulated second and
    // frees its channel, while the 4 s music has to loop to keep playing.
    host.services.audio.SetClipLength("music", 4.0f);
    host.services.audio.SetClipLength("click", 1.0f);
    host.services.audio.SetClipLength("win", 1.0f);
    // The tweak is captured by copy, because the engine keeps the builder after Build returns.
    host.engine.screens().Register("System", [this, tweak](engine::Screen& screen) {
      auto& manager =
          screen.CreateRoot("System").CreateChild("Settings").AddComponent<SettingManager>();
      manager.MusicOnAwake = true;
      // The order is relied on: tests reach MUSIC as settingDatas[1] and VIBRATION as [2], and
      // remove SOUND by erasing the first.
      for (SettingType type : {SettingType::SOUND, SettingType::MUSIC, SettingType::VIBRATION}) {
        SettingData data;
        data.settingType = type;
        data.keyName = "setting_data_" + LowerName(type);
        manager.settingDatas.push_back(data);
      }
      // The music has to stay first, since tests change or erase it as AudioDatas[0].
      manager.AudioDatas.push_back(
          Cue(AudioType::BACKGROUND, "music", true, kMusicVolume, HapticKind::None));
      manager.AudioDatas.push_back(
          Cue(AudioType::BUTTON_CLICK, "click", false, 0.8f, HapticKind::LightImpact));
      manager.AudioDatas.push_back(Cue(AudioType::WIN, "win", false, 1.0f, HapticKind::Success));
      // Runs after the defaults are in place, so it can override or erase any of them. An empty
      // function is skipped.
      if (tweak) tweak(manager);
    });
    host.engine.screens().LoadNow("System");
  }

  AudioData Cue(AudioType type, const char* clip, bool loop, float volume, HapticKind haptic) {
    AudioData data;
    data.AudioType = type;
    data.Clip = host.services.audio.LoadClip(clip);
    data.IsLoop = loop;
    data.Volume = volume;
    data.Haptic = haptic;
    return data;
  }

  // Looks the channel up by its node name, AudioSource_0 for index 0. The channels are made when
  // the manager starts, so this needs a frame to have run.
  backends::headless::HeadlessAudioChannel& Channel(int i) {
    auto* channel = host.services.audio.Channel("AudioSource_" + std::to_string(i));
    EXPECT_NE(channel, nullptr) << i;
    return *channel;
  }

  // Counts every play since the host was made, so music begun at start adds one.
  int PlayCalls() const {
    int n = 0;
    for (const auto& call : host.services.audio.Calls()) n += call.op == AudioOp::Play;
    return n;
  }

  // In the order they were asked for. An entry whose haptic is None still leaves a None here,
  // which adds to the size.
  std::vector<HapticKind> Haptics() const { return host.services.haptics.Played(); }

  backends::headless::HeadlessHost host;
};

// Inheriting the scene lets tests use Build, host and Channel as their own. GoogleTest makes a new
// fixture per test, so each one begins with an empty store.
struct SettingsManagerTest : ::testing::Test, SettingsScene {};

TEST_F(SettingsManagerTest, CreationSetsRuntimeOptionsBeforeAnyStart) {
  Build();
  ASSERT_NE(SettingManager::Instance, nullptr);
  EXPECT_EQ(host.engine.app().targetFrameRate, 60);
  EXPECT_EQ(host.engine.app().sleepTimeout, engine::SleepTimeout::NeverSleep);
  EXPECT_FALSE(host.engine.input().multiTouchEnabled);
  EXPECT_TRUE(host.services.audio.Channels().empty());  // channels come with the start
}

TEST_F(SettingsManagerTest, StartMakesTwentyNamedChannelsUnderTheManager) {
  Build();
  host.Frame();
  ASSERT_EQ(SettingManager::Instance->Channels.size(), 20u);
  const auto channels = host.services.audio.Channels();
  ASSERT_EQ(channels.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    const std::string name = "AudioSource_" + std::to_string(i);
    EXPECT_EQ(channels[i]->name(), name);
    // The manager's list and the audio system's must agree in order too, since tests use the index
    // to name a channel.
    EXPECT_EQ(SettingManager::Instance->Channels[i], channels[i]);
    // The path is the screen, its root node, the manager's node, then the channel.
    EXPECT_NE(host.engine.FindNode("System/System/Settings/" + name), nullptr) << name;
  }
}

TEST_F(SettingsManagerTest, EmptyStoreLoadsDefaultsAndWritesThemBack) {
  std::vector<std::pair<SettingType, bool>> loaded;
  // Subscribed before the first frame, because the load events are raised during the manager's
  // start.
  engine::Connection listener(SettingManager::OnSettingValueLoaded,
                              [&](SettingType type, bool on) { loaded.emplace_back(type, on); });
  // Whatever keys and defaults the scene data holds are replaced at start.
  Build([](SettingManager& m) {
    for (auto& s : m.settingDatas) {
      s.keyName = "stale";
      s.defaultValue = 7;
    }
  });
  host.Frame();
  listener.Reset();

  using P = std::pair<SettingType, bool>;
  EXPECT_EQ(loaded, (std::vector<P>{P{SettingType::SOUND, true}, P{SettingType::MUSIC, true},
                                    P{SettingType::VIBRATION, false}}));
  auto& prefs = host.prefs();
  // The fallback of -1 tells a key that was never written from a stored 0.
  EXPECT_EQ(prefs.GetInt("setting_data_sound", -1), 1);
  EXPECT_EQ(prefs.GetInt("setting_data_music", -1), 1);
  EXPECT_EQ(prefs.GetInt("setting_data_vibration", -1), 0);
  EXPECT_FALSE(prefs.HasKey("stale"));
  EXPECT_EQ(SettingManager::Instance->settingDatas[2].keyName, "setting_data_vibration");
  EXPECT_EQ(SettingManager::Instance->settingDatas[2].defaultValue, 0);

  // The music started on the first channel, looping and heard.
  EXPECT_TRUE(Channel(0).IsPlaying());
  EXPECT_TRUE(Channel(0).loop());
  EXPECT_EQ(Channel(0).clip()->name, "music");
  EXPECT_FLOAT_EQ(Channel(0).volume(), kMusicVolume);
}

// The store is read when the manager starts, so each case needs its own scene with the value put
// in beforehand.
TEST(SettingsManagerStore, StoredValuesReadAsOnOnlyWhenExactlyOne) {
  struct Case {
    const char* key;
    int stored;
    SettingType type;
    bool on;
  };
  const Case cases[] = {
      {"setting_data_sound", 2, SettingType::SOUND, false},
      {"setting_data_sound", -1, SettingType::SOUND, false},
      {"setting_data_sound", 1, SettingType::SOUND, true},
      {"setting_data_music", 0, SettingType::MUSIC, false},
      {"setting_data_vibration", 1, SettingType::VIBRATION, true},
      {"setting_data_vibration", 2, SettingType::VIBRATION, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
    SettingsScene scene;
    scene.host.prefs().SetInt(c.key, c.stored);
    // Starts as the opposite of the expected value, so the case fails if the event never comes.
    bool loaded = !c.on;
    engine::Connection listener(SettingManager::OnSettingValueLoaded,
                                [&](SettingType type, bool on) {
                                  // The event is raised once per setting, so the others have to be
                                  // filtered out.
                                  if (type == c.type) loaded = on;
                                });
    scene.Build();
    scene.host.Frame();
    listener.Reset();
    EXPECT_EQ(loaded, c.on);
    // Written back as read: a stray value becomes a clean 0.
    EXPECT_EQ(scene.host.prefs().GetInt(c.key, -9), c.on ? 1 : 0);
  }
}

TEST_F(SettingsManagerTest, MusicSwitchSetsTheVolumeAndNeverStopsTheMusic) {
  // The real key holds 0 while the stale key isn't stored and defaults to 1. The music therefore
  // begins at 0.5, and only the later pass over the settings, which uses the real key, takes it to
  // 0.
  host.prefs().SetInt("setting_data_music", 0);
  // The music starts before the keys are fixed: under the scene's stale key it is heard at
  // first, and the MUSIC entry then silences it for the real key.
  Build([](SettingManager& m) {
    m.settingDatas[1].keyName = "stale_music_key";
    m.settingDatas[1].defaultValue = 1;
  });
  host.Frame();
  auto& music = Channel(0);
  EXPECT_TRUE(music.IsPlaying());
  EXPECT_FLOAT_EQ(music.volume(), 0.0f);
  // The final volume alone would hide the order, so the whole history of the channel is compared.
  std::vector<float> volumes;
  for (const auto& call : host.services.audio.Calls())
    if (call.channel == "AudioSource_0" && call.op == AudioOp::SetVolume)
      volumes.push_back(call.value);
  EXPECT_EQ(volumes, (std::vector<float>{kMusicVolume, kMusicVolume, 0.0f}));

  SettingManager::UpdateSettingData(SettingType::MUSIC, true);
  EXPECT_FLOAT_EQ(music.volume(), kMusicVolume);
  EXPECT_EQ(host.prefs().GetInt("setting_data_music"), 1);
  // Ten seconds is two and a half passes of the 4 s clip.
  host.Seconds(10);  // longer than the clip: it loops
  SettingManager::UpdateSettingData(SettingType::MUSIC, false);
  EXPECT_FLOAT_EQ(music.volume(), 0.0f);
  // Off means volume 0 on a channel that keeps running, so switching the music on again is heard
  // at once, without a new start.
  EXPECT_TRUE(music.IsPlaying());
  EXPECT_FALSE(music.paused());
  EXPECT_EQ(host.prefs().GetInt("setting_data_music"), 0);
}

// The SOUND switch holds back effects such as the click, but not the music, which depends on its
// own switch.
TEST_F(SettingsManagerTest, MusicStartsWhateverTheSoundSwitchSays) {
  host.prefs().SetInt("setting_data_sound", 0);
  Build();
  host.Frame();
  EXPECT_TRUE(Channel(0).IsPlaying());
  EXPECT_FLOAT_EQ(Channel(0).volume(), kMusicVolume);
}

TEST_F(SettingsManagerTest, CuesFollowTheSoundAndVibrationSwitches) {
  struct Case {
    bool sound, vibration;
    int plays;  // channel plays of the click
    std::vector<HapticKind> haptics;
  };
  // The two switches act independently: sound decides whether a channel plays, vibration whether
  // the haptic is sent. The third row shows the haptic without any channel.
  const Case cases[] = {
      {true, false, 1, {}},
      {true, true, 1, {HapticKind::LightImpact}},
      {false, true, 0, {HapticKind::LightImpact}},  // only the haptic
      {false, false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sound " << c.sound << " vibration " << c.vibration);
    SettingsScene scene;
    // Without music, channel 0 is free for the click and the play count holds nothing else.
    scene.Build([](SettingManager& m) { m.MusicOnAwake = false; });
    scene.host.Frame();
    SettingManager::UpdateSettingData(SettingType::SOUND, c.sound);
    SettingManager::UpdateSettingData(SettingType::VIBRATION, c.vibration);
    SettingManager::Play(AudioType::BUTTON_CLICK, 1.0f);
    EXPECT_EQ(scene.PlayCalls(), c.plays);
    EXPECT_EQ(scene.Haptics(), c.haptics);
    if (c.plays) {
      auto& channel = scene.Channel(0);
      EXPECT_TRUE(channel.IsPlaying());
      EXPECT_EQ(channel.clip()->name, "click");
      EXPECT_FALSE(channel.loop());
      EXPECT_FLOAT_EQ(channel.volume(), 0.8f);
    }
  }
}

TEST_F(SettingsManagerTest, MusicPlaysTheHapticOfItsEntryToo) {
  // Vibration is off by default, so it has to be stored as on before the start for the music's
  // haptic to be sent.
  host.prefs().SetInt("setting_data_vibration", 1);
  Build([](SettingManager& m) { m.AudioDatas[0].Haptic = HapticKind::SoftImpact; });
  host.Frame();
  EXPECT_EQ(Haptics(), (std::vector<HapticKind>{HapticKind::SoftImpact}));
}

TEST_F(SettingsManagerTest, TwentyFirstOverlappingCueIsNotHeardButItsHapticPlays) {
  host.prefs().SetInt("setting_data_vibration", 1);
  Build();  // the music holds channel 0
  host.Frame();
  // The music has channel 0, so the first 19 cues take channels 1 to 19 and the twentieth finds
  // none.
  for (int i = 0; i < 20; ++i) SettingManager::Play(AudioType::WIN, 1.0f);
  EXPECT_EQ(PlayCalls(), 1 + 19);
  EXPECT_EQ(SettingManager::Instance->GetChannel(), nullptr);
  // A cue that gets no channel also clears the channel kept in its entry, so the entry no longer
  // points at one of the earlier plays.
  EXPECT_EQ(SettingManager::Instance->GetAudioData(AudioType::WIN)->Channel, nullptr);
  EXPECT_EQ(Haptics().size(), 1u + 20u);  // the music's None and one per cue
  EXPECT_EQ(Haptics().back(), HapticKind::Success);
  EXPECT_EQ(Channel(0).clip()->name, "music");

  host.Seconds(1.0f);  // the 1 s cues end; the music goes on
  // The search takes the lowest free channel, which is 1 because the music still holds 0.
  EXPECT_EQ(SettingManager::Instance->GetChannel(), &Channel(1));
  SettingManager::Play(AudioType::BUTTON_CLICK, 1.0f);
  EXPECT_EQ(Channel(1).clip()->name, "click");
  EXPECT_TRUE(Channel(0).IsPlaying());
}

TEST_F(SettingsManagerTest, PausedMusicChannelIsReusedAndResumeResumesWhatItHolds) {
  Build();
  host.Frame();
  auto* manager = SettingManager::Instance;
  host.Seconds(1.5f);
  manager->PauseAudio();
  EXPECT_TRUE(Channel(0).paused());
  const double pausedAt = Channel(0).position();
  host.Seconds(1.0f);
  EXPECT_DOUBLE_EQ(Channel(0).position(), pausedAt);

  SettingManager::Play(AudioType::WIN, 1.0f);  // the paused channel counts as free
  EXPECT_EQ(Channel(0).clip()->name, "win");
  // The music entry isn't told that its channel was taken. PauseAudio and ResumeAudio go through
  // that entry, so from here on they act on the win cue.
  EXPECT_EQ(manager->GetAudioData(AudioType::BACKGROUND)->Channel, &Channel(0));
  manager->PauseAudio();  // pauses the win cue now on that channel
  manager->ResumeAudio();
  EXPECT_TRUE(Channel(0).IsPlaying());
  EXPECT_EQ(Channel(0).clip()->name, "win");
}

TEST_F(SettingsManagerTest, ResumeContinuesTheMusicWhereItWasPaused) {
  Build();
  host.Frame();
  host.Seconds(1.0f);
  SettingManager::Instance->PauseAudio();
  const double pausedAt = Channel(0).position();
  host.Seconds(2.0f);
  SettingManager::Instance->ResumeAudio();
  EXPECT_TRUE(Channel(0).IsPlaying());
  // No frame runs between the resume and this check, so the position must match exactly.
  EXPECT_DOUBLE_EQ(Channel(0).position(), pausedAt);
}

TEST_F(SettingsManagerTest, StartingTheMusicAgainTakesAnotherChannel) {
  Build();
  host.Frame();
  // The running music is not stopped: both copies play, and the entry now refers to the newer
  // channel only.
  SettingManager::Play(AudioType::BACKGROUND, 1.0f);
  EXPECT_TRUE(Channel(0).IsPlaying());
  EXPECT_TRUE(Channel(1).IsPlaying());
  EXPECT_EQ(SettingManager::Instance->GetAudioData(AudioType::BACKGROUND)->Channel, &Channel(1));
}

// With its entry gone, the music can't be started, paused or resumed, and its switch has no volume
// to set. The switch's value is stored all the same, because the MUSIC setting still exists. A
// setting without an entry is neither stored nor created.
TEST_F(SettingsManagerTest, MissingEntriesAreNoOps) {
  // No music entry and no sound setting.
  Build([](SettingManager& m) {
    m.AudioDatas.erase(m.AudioDatas.begin());
    m.settingDatas.erase(m.settingDatas.begin());
  });
  host.Frame();
  auto* manager = SettingManager::Instance;
  manager->PauseAudio();
  manager->ResumeAudio();
  SettingManager::UpdateSettingData(SettingType::MUSIC, false);
  EXPECT_EQ(host.prefs().GetInt("setting_data_music", -1), 0);
  SettingManager::UpdateSettingData(SettingType::SOUND, true);
  EXPECT_FALSE(host.prefs().HasKey("setting_data_sound"));
  SettingManager::Play(AudioType::BUTTON_CLICK, 1.0f);  // no SOUND entry reads as off
  SettingManager::Play(AudioType::HINT_SOUND, 1.0f);    // no entry for the cue
  EXPECT_EQ(PlayCalls(), 0);
  // Stricter than the play count: volume, pause and resume calls are ruled out as well.
  EXPECT_TRUE(host.services.audio.Calls().empty());
}

TEST(SettingsManagerAbsent, ClassWideOperationsDoNothingWithoutAManager) {
  // Depends on earlier tests' managers having cleared Instance when their hosts were destroyed.
  // The calls below then pass simply by returning.
  ASSERT_EQ(SettingManager::Instance, nullptr);
  SettingManager::Play(AudioType::BUTTON_CLICK, 1.0f);
  SettingManager::UpdateSettingData(SettingType::SOUND, false);
}

TEST_F(SettingsManagerTest, ToolsSeeEveryChannelOperationWithItsCue) {
  std::vector<std::string> seen;
  engine::Connection listener(SettingManager::OnChannelReport, [&](const ChannelReport& r) {
    // Each report becomes "operation:channel:cue", so "1:0:BACKGROUND" is a pause of the music on
    // channel 0. The cue is the one the channel holds at that moment: the win takes over the
    // paused channel 0, and the resume is therefore reported as WIN.
    seen.push_back(std::to_string(static_cast<int>(r.op)) + ":" + std::to_string(r.channel) + ":" +
                   std::string(EnumName(r.cue)));
  });
  Build();
  host.Frame();
  SettingManager::Instance->PauseAudio();
  SettingManager::Play(AudioType::WIN, 1.0f);
  SettingManager::Instance->ResumeAudio();
  listener.Reset();
  // play, volume (start), volume (music setting), pause, play win, resume (now win).
  EXPECT_EQ(seen, (std::vector<std::string>{"0:0:BACKGROUND", "3:0:BACKGROUND", "3:0:BACKGROUND",
                                            "1:0:BACKGROUND", "0:0:WIN", "2:0:WIN"}));
}

}  // namespace
