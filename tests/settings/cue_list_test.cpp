// The settings manager's scene data file: the shipped one loads with real clip lengths, and a
// broken one is refused with the file and key at fault.
#include "settings/cue_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "backends/headless/headless_audio.h"

namespace {

// Follows a cue document through its two stages. Parsing turns the text into a CueList and needs
// no audio system; LoadCues then turns the entries into AudioData, with clips loaded through a
// headless one. The directory below is the root for the shipped document and for the clip paths in
// it. The first test goes through both stages, the next two give text straight to the parser, and
// the last gives handmade entries to LoadCues. Both stages report bad input as a runtime_error
// whose message starts with the document's name, which the caller passes in.
const std::filesystem::path kAssets = ONESTROKE_ASSETS_DIR;

TEST(SettingsCueList, ShippedCueListLoadsWithTheGeneratedSounds) {
  const CueList list = LoadCueList(kAssets / "audio" / "cues.json");
  EXPECT_TRUE(list.MusicOnAwake);
  // Fatal, because the lines below index into the list.
  ASSERT_EQ(list.settingDatas.size(), 3u);
  EXPECT_EQ(list.settingDatas[0].settingType, SettingType::SOUND);
  EXPECT_EQ(list.settingDatas[2].settingType, SettingType::VIBRATION);

  backends::headless::HeadlessAudioSystem audio;
  const auto cues = LoadCues(list.AudioDatas, audio, kAssets, "cues.json");
  ASSERT_EQ(cues.size(), list.AudioDatas.size());
  // The loop checks whichever cues are there and would not notice an absent one, so these flags
  // record that the music and the click were met.
  bool music = false, click = false;
  for (const AudioData& cue : cues) {
    SCOPED_TRACE(std::string(EnumName(cue.AudioType)));
    ASSERT_NE(cue.Clip, nullptr);
    EXPECT_GT(cue.Clip->length, 0.0f);
    if (cue.AudioType == AudioType::BACKGROUND) {
      music = true;
      EXPECT_TRUE(cue.IsLoop);
      EXPECT_FLOAT_EQ(cue.Clip->length, 4.0f);  // a few seconds of loop
    } else {
      EXPECT_FALSE(cue.IsLoop);
      EXPECT_LE(cue.Clip->length, 1.0f);  // effects are short
    }
    click = click || cue.AudioType == AudioType::BUTTON_CLICK;
  }
  EXPECT_TRUE(music);
  EXPECT_TRUE(click);  // the links play it
}

// An absent key is not an error, and even an empty object makes an entry. The cue then has full
// volume, no loop, no haptic and an empty clip path, and the setting has the kind NONE.
TEST(SettingsCueList, MissingKeysKeepTheDefaults) {
  const CueList list =
      ParseCueList(R"({"AudioDatas":[{"AudioType":"WIN"}],"settingDatas":[{}]})", "c.json");
  EXPECT_FALSE(list.MusicOnAwake);
  ASSERT_EQ(list.AudioDatas.size(), 1u);
  EXPECT_EQ(list.AudioDatas[0].AudioType, AudioType::WIN);
  EXPECT_FLOAT_EQ(list.AudioDatas[0].Volume, 1.0f);
  EXPECT_FALSE(list.AudioDatas[0].IsLoop);
  EXPECT_EQ(list.AudioDatas[0].Haptic, engine::HapticKind::None);
  EXPECT_TRUE(list.AudioDatas[0].Clip.empty());
  ASSERT_EQ(list.settingDatas.size(), 1u);
  EXPECT_EQ(list.settingDatas[0].settingType, SettingType::NONE);
}

TEST(SettingsCueList, BadDocumentsNameTheFileAndKey) {
  struct Case {
    const char* text;
    const char* key;  // expected in the message
  };
  // The values cover wrong types, unknown names and numbers out of range. 4294967296 is 2 to the
  // power 32, which would become 0 if it were cut to 32 bits, so it has to be refused before any
  // conversion. Unlike the scene catalogue, a cue's kind can't be given as a number.
  const Case cases[] = {
      {"{", "(document)"},
      {"[]", "(document)"},
      {R"({"MusicOnAwake": 1})", "MusicOnAwake"},
      {R"({"AudioDatas": {}})", "AudioDatas"},
      {R"({"AudioDatas": [1]})", "AudioDatas[0]"},
      {R"({"AudioDatas": [{}, {"Volume": "loud"}]})", "AudioDatas[1].Volume"},
      {R"({"AudioDatas": [{"Volume": 1.5}]})", "AudioDatas[0].Volume"},
      {R"({"AudioDatas": [{"AudioType": "SHOUT"}]})", "AudioDatas[0].AudioType"},
      {R"({"AudioDatas": [{"AudioType": 5}]})", "AudioDatas[0].AudioType"},
      {R"({"AudioDatas": [{"Haptic": "Buzz"}]})", "AudioDatas[0].Haptic"},
      {R"({"AudioDatas": [{"Clip": 3}]})", "AudioDatas[0].Clip"},
      {R"({"settingDatas": [{"defaultValue": 1e30}]})", "settingDatas[0].defaultValue"},
      {R"({"settingDatas": [{"defaultValue": 4294967296}]})", "settingDatas[0].defaultValue"},
      {R"({"settingDatas": [{"settingType": "LOUDNESS"}]})", "settingDatas[0].settingType"},
      {R"({"a":[[[[[[[[[[1]]]]]]]]]]})", "(document)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseCueList(c.text, "cues.json");
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      const std::string message = e.what();
      // Faults of the whole document have no key, so just the file prefix is expected for them.
      // For the others the full start is built, for example: cues.json: key
      // "AudioDatas[1].Volume": and so on.
      const std::string at = std::string(c.key) == "(document)"
                                 ? std::string("cues.json: ")
                                 : std::string("cues.json: key \"") + c.key + "\": ";
      // Searching backwards from position 0 can only match at the start, so this tests the
      // beginning of the message.
      EXPECT_EQ(message.rfind(at, 0), 0u) << message;
    }
  }
}

TEST(SettingsCueList, ClipsMustBeFilesInsideTheAssets) {
  backends::headless::HeadlessAudioSystem audio;
  // One path climbs out directly, one is absolute, one climbs out after entering a folder, and one
  // stays inside but has no file. The absolute one matters because joining it to a directory with
  // the path operator discards the directory.
  const char* bad[] = {"../CMakeLists.txt", "/etc/passwd", "audio/../../CMakeLists.txt",
                       "audio/missing.wav"};
  for (const char* clip : bad) {
    SCOPED_TRACE(clip);
    CueEntry entry;
    entry.Clip = clip;
    try {
      // The default entry comes first so that the faulty one has index 1. The expected key thus
      // also proves that the position is reported and that an entry without a clip gets through.
      LoadCues({CueEntry{}, entry}, audio, kAssets, "cues.json");
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("cues.json: key \"AudioDatas[1].Clip\":", 0), 0u)
          << e.what();
    }
  }
  CueEntry none;  // no clip at all is allowed: the cue then plays nothing
  EXPECT_EQ(LoadCues({none}, audio, kAssets, "cues.json").at(0).Clip, nullptr);
}

}  // namespace
