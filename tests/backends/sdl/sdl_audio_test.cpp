// The game's own mixer on SDL's audio device: the voice arithmetic on its own, then the
// channels on SDL's dummy driver (plays in real time without a sound card) and on its disk
// driver (writes the mix to a file, which shows what a player would hear).
#include "backends/sdl/sdl_audio.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/sdl_test_util.h"

namespace {

namespace fs = std::filesystem;
using backends::sdl::MixVoice;

std::string Asset(const char* name) { return (sdltest::AssetsDir() / "audio" / name).string(); }

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Stereo frames (left, right) from a list of mono values.
std::vector<std::int16_t> Stereo(std::initializer_list<int> mono) {
  // Every value goes in twice, once per side: {1000, -2000} becomes 1000, 1000, -2000, -2000.
  std::vector<std::int16_t> out;
  for (int v : mono) out.insert(out.end(), {static_cast<std::int16_t>(v), static_cast<std::int16_t>(v)});
  return out;
}

// The voice points into `samples` without owning them, so the vector has to outlive it and must
// not be resized meanwhile. Two samples make one frame, and the gain is a whole number scaled by
// kUnityGain, so a volume of 0.5 is half of that constant.
MixVoice Voice(const std::vector<std::int16_t>& samples, float volume = 1, bool loop = false) {
  MixVoice v;
  v.samples = samples.data();
  v.frames = samples.size() / 2;
  v.gain = static_cast<int>(volume * MixVoice::kUnityGain);
  v.playing = true;
  v.loop = loop;
  return v;
}

// Samples alternate left and right, so the even places are the left side.
std::vector<int> Left(const std::vector<std::int16_t>& out) {
  std::vector<int> left;
  for (std::size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
  return left;
}

// Every case mixes into a fresh buffer and compares the left side with the expected sums. For two
// voices, 1000 at full volume plus 500 at half gives 1500; 30000 twice would be 60000 and stops at
// 32767 instead of wrapping to a negative number.
TEST(MixVoices, AddsTheAudibleVoicesAtTheirGainAndClipsTheSum) {
  const auto ramp = Stereo({1000, -2000, 3000, -4000});
  const auto loud = Stereo({30000, -30000, 30000, -30000});
  struct Case {
    const char* what;
    std::vector<MixVoice> voices;
    std::size_t frames;
    std::vector<int> left;  // the left channel of the mix
  };
  MixVoice paused = Voice(ramp);
  paused.paused = true;
  MixVoice stopped = Voice(ramp);
  stopped.playing = false;
  const Case cases[] = {
      {"one voice at volume 1 is its samples", {Voice(ramp)}, 4, {1000, -2000, 3000, -4000}},
      {"volume 0.5 halves", {Voice(ramp, 0.5f)}, 4, {500, -1000, 1500, -2000}},
      {"two voices add", {Voice(ramp), Voice(ramp, 0.5f)}, 4, {1500, -3000, 4500, -6000}},
      {"the sum clips at 16 bits", {Voice(loud), Voice(loud)}, 4, {32767, -32768, 32767, -32768}},
      {"paused and stopped voices are silent", {paused, stopped}, 4, {0, 0, 0, 0}},
      {"a voice that ends leaves silence", {Voice(ramp)}, 6, {1000, -2000, 3000, -4000, 0, 0}},
      {"a loop starts again", {Voice(ramp, 1, true)}, 6, {1000, -2000, 3000, -4000, 1000, -2000}},
  };
  for (const Case& c : cases) {
    // Mixing moves the voices along, so it works on a copy and leaves the table as it is.
    std::vector<MixVoice> voices = c.voices;
    // The 77s stand for leftovers in the device's buffer: the mixer has to overwrite them, with
    // zeros where nothing sounds, and not add to them.
    std::vector<std::int16_t> out(c.frames * 2, 77);
    backends::sdl::MixVoices(voices, out);
    EXPECT_EQ(Left(out), c.left) << c.what;
    for (std::size_t i = 0; i < out.size(); i += 2) EXPECT_EQ(out[i], out[i + 1]) << c.what;
  }
}

// Two calls of three frames run over clips of five, so the second call crosses the end: one voice
// stops there and the looping one wraps inside the same call.
TEST(MixVoices, VoicesKeepTheirPlaceAcrossCallsAndEndOnTheirLastFrame) {
  const auto ramp = Stereo({1, 2, 3, 4, 5});
  // The second voice is muted music: unheard, still moving on.
  std::vector<MixVoice> voices{Voice(ramp), Voice(ramp, 0), Voice(ramp, 1, true)};
  std::vector<std::int16_t> out(3 * 2);
  backends::sdl::MixVoices(voices, out);
  // The first and third voices add up to 1+1, 2+2 and 3+3; the muted one adds nothing but moves on
  // as they do.
  EXPECT_EQ(Left(out), (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(voices[0].position, 3u);
  EXPECT_EQ(voices[1].position, 3u) << "a voice at volume 0 plays on";
  voices[0].paused = true;
  backends::sdl::MixVoices(voices, out);
  // With the first voice paused and the second muted, the loop is heard alone: frames 4 and 5,
  // then frame 1 again, which leaves its position at 1.
  EXPECT_EQ(Left(out), (std::vector<int>{4, 5, 1}));
  EXPECT_EQ(voices[0].position, 3u) << "a paused voice holds its place";
  EXPECT_FALSE(voices[1].playing) << "ended on its last frame, not one call later";
  // An ended voice is back at the start, not left standing past its last frame.
  EXPECT_EQ(voices[1].position, 0u);
  EXPECT_TRUE(voices[2].playing);
  EXPECT_EQ(voices[2].position, 1u);

  std::vector<MixVoice> odd{Voice(ramp)};
  // Three samples are one whole frame and half of another; the 9 in the last place must not
  // survive.
  std::vector<std::int16_t> three(3, 9);
  backends::sdl::MixVoices(odd, three);
  EXPECT_EQ(three[2], 0) << "a half frame at the end is silence";
}

// Each test gets a mixer of its own on the dummy driver. The driver's name has to be in the
// environment before Open, since SDL looks it up when audio starts. A failed assertion in SetUp
// keeps the test body from running, so the tests can use `audio` without checking it.
class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    audio = backends::sdl::SdlAudioSystem::Open(&error);
    ASSERT_TRUE(audio) << error;
  }
  std::unique_ptr<backends::sdl::SdlAudioSystem> audio;
};

// Waits up to `seconds` for `done`.
template <class F>
bool Within(double seconds, F done) {
  // The steady clock keeps the limit right when the system time is changed. The condition is asked
  // once more after the limit, so something that came true during the last sleep still counts.
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

// The mixer starts with 20 channels and grows when a 21st object asks for one, so creating a
// channel does not fail for want of a free place.
TEST_F(SdlAudioTest, TwentyMixerChannelsAndOnePerChannelObject) {
  EXPECT_EQ(audio->mixerChannels(), 20);
  std::vector<std::unique_ptr<engine::AudioChannel>> pool;
  for (int i = 0; i < 21; ++i) pool.push_back(audio->CreateChannel("c" + std::to_string(i)));
  EXPECT_EQ(audio->mixerChannels(), 21) << "a 21st channel object gets a mixer channel of its own";
  // A set drops duplicates, so 21 entries mean that no two objects share a mixer channel.
  std::set<int> indices;
  for (auto& c : pool)
    indices.insert(static_cast<backends::sdl::SdlAudioChannel&>(*c).mixerIndex());
  EXPECT_EQ(indices.size(), 21u);
  // Erasing the fourth object destroys it and frees index 3, while the others keep theirs. The
  // next object must fill that gap instead of growing the mixer again.
  pool.erase(pool.begin() + 3);
  auto again = audio->CreateChannel("again");
  EXPECT_EQ(static_cast<backends::sdl::SdlAudioChannel&>(*again).mixerIndex(), 3)
      << "freed channels are reused";
}

// One channel is taken through its states in order, so each step relies on the one before it: no
// clip, playing, paused, resumed, stopped by a new clip, and finally run to its end.
TEST_F(SdlAudioTest, AClipPlaysPausesResumesAndEnds) {
  auto click = audio->LoadClip(Asset("click.wav"));
  EXPECT_NEAR(click->length, 0.06, 0.002) << "the asset's length";
  // This compares pointers, not contents: the second load has to return the clip already held.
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
  // The channel is still playing the win cue here, so changing the clip has to stop it, and a
  // separate Play is needed to hear the new one.
  channel->SetClip(click);
  EXPECT_FALSE(channel->IsPlaying()) << "a new clip stops the old one";
  channel->Play();
  // The click lasts about 0.06 s; two seconds leave ample room for a slow machine, and the wait
  // returns as soon as the cue ends.
  EXPECT_TRUE(Within(2, [&] { return !channel->IsPlaying(); })) << "a short cue ends by itself";
  channel->SetPitch(1.5f);
  EXPECT_EQ(static_cast<backends::sdl::SdlAudioChannel&>(*channel).pitch(), 1.5f)
      << "kept, not heard";
}

// Two pauses are kept apart here, the game's on one channel and the app's on the whole mixer. If
// they shared one flag, resuming the app would also start the cue that the game had paused.
TEST_F(SdlAudioTest, ALoopKeepsPlayingAndTheAppPauseSilencesOnlyWhatPlayed) {
  auto music = audio->CreateChannel("music");
  auto cue = audio->CreateChannel("cue");
  music->SetClip(audio->LoadClip(Asset("click.wav")));
  music->SetLoop(true);
  music->Play();
  cue->SetClip(audio->LoadClip(Asset("win.wav")));
  cue->Play();
  cue->Pause();  // the game paused this one itself
  // 150 ms is more than two lengths of the 0.06 s click, so without the loop the music would be
  // over by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_TRUE(music->IsPlaying()) << "longer than the clip: the loop goes on";
  audio->SetAppPaused(true);
  EXPECT_FALSE(music->IsPlaying());
  audio->SetAppPaused(false);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_FALSE(cue->IsPlaying()) << "the game's own pause outlasts the app's";
  // Turning the loop off does not cut the sound; the clip plays on to its end and then stops.
  music->SetLoop(false);
  EXPECT_TRUE(Within(2, [&] { return !music->IsPlaying(); })) << "the loop ends at the clip's end";
}

// The broken files are made from a good one by changing a single thing in each, so each failure
// has one cause. Loading has to throw with the file's full path in the message and leave the mixer
// usable.
TEST_F(SdlAudioTest, AClipThatCannotBePlayedIsAnErrorNamingItAndNothingElseChanges) {
  const fs::path dir = fs::temp_directory_path() / ("onestroke-clips-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string good = ReadAll(Asset("click.wav"));
  std::string badFormat = good;
  badFormat[20] = 0x77;  // format tag: an unknown codec
  std::string huge = good;  // the data chunk declares 4 GiB
  // In a WAV file the chunk's name is followed by its four-byte size, so the size starts four
  // bytes past the match.
  const std::size_t dataSize = good.find("data") + 4;
  for (int i = 0; i < 4; ++i) huge[dataSize + static_cast<std::size_t>(i)] = '\xff';
  std::string badRate = good;
  for (int i = 24; i < 28; ++i) badRate[static_cast<std::size_t>(i)] = 0;  // sample rate 0
  struct Case {
    const char* file;
    // Two cases have no bytes, so `exists` tells the missing file from the one that is there but
    // empty.
    std::string bytes;  // none: no such file
    bool exists = true;
  };
  const Case cases[] = {
      {"missing.wav", "", false},
      {"empty.wav", ""},
      {"text.wav", "this is not a sound"},
      {"header_only.wav", good.substr(0, 30)},
      {"unknown_codec.wav", badFormat},
      {"rate_zero.wav", badRate},
      {"data_past_the_end.wav", huge},
      {"truncated.wav", good.substr(0, good.size() - 100)},
  };
  // Taken before the failures, so that a clip counted before its decoding failed would show as a
  // difference afterwards.
  const std::size_t bytesBefore = audio->decodedBytes();
  for (const Case& c : cases) {
    const fs::path file = dir / c.file;
    if (c.exists) std::ofstream(file, std::ios::binary) << c.bytes;
    try {
      audio->LoadClip(file.string());
      ADD_FAILURE() << c.file << " loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(audio->decodedBytes(), bytesBefore);
  // A good clip after eight failed loads shows that none of them left the mixer stopped or locked.
  auto channel = audio->CreateChannel("after");
  channel->SetClip(audio->LoadClip(Asset("click.wav")));
  channel->Play();
  EXPECT_TRUE(channel->IsPlaying()) << "the mixer plays on";
  fs::remove_all(dir);
}

TEST(SdlAudioClip, ClipsInOtherFormatsAreConvertedToTheMixOnceAtLoad) {
  // An 8-bit stereo file at 11025 Hz: twice the frames at the mix rate, 16 bits, stereo.
  const std::vector<std::uint8_t> pcm8 = {128, 128, 255, 0, 128, 128, 255, 0};
  // The underscores hold the place of the RIFF size, which is filled in once the whole length is
  // known.
  std::string wav = "RIFF____WAVEfmt ";
  // WAV numbers are stored lowest byte first, the opposite of the PNG header's order.
  auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) wav += static_cast<char>(v >> (8 * i)); };
  auto u16 = [&](std::uint16_t v) { for (int i = 0; i < 2; ++i) wav += static_cast<char>(v >> (8 * i)); };
  // In order: the format chunk's size, plain PCM, two channels, the rate, the bytes per second,
  // the bytes per frame and the bits per sample. One 8-bit stereo frame is 2 bytes, hence 11025 *
  // 2 bytes a second.
  u32(16), u16(1), u16(2), u32(11025), u32(11025 * 2), u16(2), u16(8);
  wav += "data";
  u32(static_cast<std::uint32_t>(pcm8.size()));
  wav.append(pcm8.begin(), pcm8.end());
  // The RIFF size leaves out its own first 8 bytes: the file is 52 bytes long, so the field holds
  // 44.
  const std::uint32_t riff = static_cast<std::uint32_t>(wav.size() - 8);
  for (int i = 0; i < 4; ++i) wav[4 + static_cast<std::size_t>(i)] = static_cast<char>(riff >> (8 * i));

  const backends::sdl::MixSamples mix = backends::sdl::DecodeWavClip(wav, "eight_bit.wav");
  // Eight bytes of 8-bit stereo are 4 frames, and doubling the rate makes about 8; the tolerance
  // of one frame is for the resampler's rounding at the edges.
  EXPECT_NEAR(static_cast<double>(mix.frames()), 8.0, 1.0) << "4 frames at half the rate";
  // Unsigned 8-bit sound has its silence at 128, so 255 and 0 are nearly full swing either way.
  // The bounds of 8000 are loose because resampling smooths such short peaks.
  const auto [low, high] = std::minmax_element(mix.samples.begin(), mix.samples.end());
  EXPECT_GT(*high, 8000) << "full-scale 8-bit samples become loud 16-bit ones";
  EXPECT_LT(*low, -8000);

  try {
    // The same bytes that just decoded are refused when the third argument sets a limit of 16, so
    // the exception comes from the limit and not from the file.
    backends::sdl::DecodeWavClip(wav, "eight_bit.wav", 16);
    FAIL() << "decoded past the limit";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("eight_bit.wav"), std::string::npos) << e.what();
  }
}

// SDL's disk driver writes the mix to a file at the device's pace: what the speakers get.
TEST(SdlAudioDisk, TheMixHoldsTheCueAsTheFileHasItAtItsVolume) {
  // The process id keeps test runs going on at the same time from writing to the same file.
  const fs::path out = fs::temp_directory_path() / ("onestroke-mix-" + std::to_string(::getpid()) + ".raw");
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  std::string error;
  // Both variables are read while the device opens. The driver is set back to dummy right after,
  // ahead of the assertion, so that a failure here does not leave later tests on the disk driver.
  auto audio = backends::sdl::SdlAudioSystem::Open(&error);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(audio) << error;
  auto clip = audio->LoadClip(Asset("click.wav"));
  // The file's own samples, mono 16-bit at the mix rate.
  const std::string file = ReadAll(Asset("click.wav"));
  // Skips the chunk's name and its size, 4 bytes each, to reach the first sample.
  const std::size_t data = file.find("data") + 8;
  std::vector<std::int16_t> mono((file.size() - data) / 2);
  std::memcpy(mono.data(), file.data() + data, mono.size() * 2);

  auto loud = audio->CreateChannel("loud");
  auto quiet = audio->CreateChannel("quiet");
  loud->SetClip(clip);
  loud->Play();
  // The loud cue has to be over before the quiet one starts; overlapping, their samples would add
  // up and neither could be compared with the file.
  ASSERT_TRUE(Within(2, [&] { return !loud->IsPlaying(); }));
  quiet->SetClip(clip);
  quiet->SetVolume(0.5f);
  quiet->Play();
  ASSERT_TRUE(Within(2, [&] { return !quiet->IsPlaying(); }));
  // The channels and the clip are let go before the system itself, so nothing is left holding the
  // device when the file is read back.
  loud.reset();
  quiet.reset();
  clip.reset();
  audio.reset();  // the last user gone, the device closes: the file is complete

  const std::string raw = ReadAll(out);
  fs::remove(out);
  std::vector<std::int16_t> mix(raw.size() / 2);
  std::memcpy(mix.data(), raw.data(), mix.size() * 2);
  // Two cues in stereo take four samples for each mono one, so a shorter file cannot hold them
  // both.
  ASSERT_GT(mix.size(), mono.size() * 4);
  std::vector<int> left;
  for (std::size_t i = 0; i + 1 < mix.size(); i += 2) {
    ASSERT_EQ(mix[i], mix[i + 1]) << "a mono clip plays on both sides";
    left.push_back(mix[i]);
  }
  // Silence, the cue at volume 1 as the file has it, silence, the cue at half volume.
  const auto first = std::find_if(left.begin(), left.end(), [](int v) { return v != 0; });
  // How much silence comes before the cue depends on timing, and the clip may itself begin with
  // zeros. Starting both at their first non-zero sample lines them up.
  const auto start = std::find_if(mono.begin(), mono.end(), [](int v) { return v != 0; });
  ASSERT_NE(first, left.end()) << "the cue was never mixed";
  // The cue's length from its first audible sample to its end, with any silence at the end
  // included.
  const std::size_t n = static_cast<std::size_t>(mono.end() - start);
  ASSERT_GE(static_cast<std::size_t>(left.end() - first), n);
  EXPECT_TRUE(std::equal(start, mono.end(), first)) << "the cue is mixed sample for sample";
  // The search for the second cue starts past the whole of the first, so a zero inside the first
  // is not taken for the gap between them.
  const auto rest = first + static_cast<std::ptrdiff_t>(n);
  const auto second = std::find_if(rest, left.end(), [](int v) { return v != 0; });
  ASSERT_GE(static_cast<std::size_t>(left.end() - second), n) << "the quiet cue was not mixed";
  // Half of an odd sample is not a whole number, so 3 may come out as 1 or 2; a difference of up
  // to 1 is allowed.
  for (std::size_t i = 0; i < n; ++i)
    ASSERT_NEAR(second[static_cast<std::ptrdiff_t>(i)], start[static_cast<std::ptrdiff_t>(i)] / 2.0, 1.0)
        << "sample " << i << " at volume 0.5";
}

// The main thread drives the channels while the audio thread mixes them.
TEST(SdlAudioThreaded, ChannelsChangeWhileTheAudioThreadMixes) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  auto audio = backends::sdl::SdlAudioSystem::Open(&error);
  ASSERT_TRUE(audio) << error;
  const std::vector<std::shared_ptr<const engine::AudioClip>> clips{
      audio->LoadClip(Asset("click.wav")), audio->LoadClip(Asset("miss.wav")),
      audio->LoadClip(Asset("play_click.wav"))};
  std::vector<std::unique_ptr<engine::AudioChannel>> channels;
  for (int i = 0; i < backends::sdl::SdlAudioSystem::kChannels; ++i)
    channels.push_back(audio->CreateChannel("c" + std::to_string(i)));
  // The fixed seed gives the same sequence of choices in each run; how they fall against the audio
  // thread still varies.
  std::mt19937 random(7);
  int played = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  while (std::chrono::steady_clock::now() < end) {
    // A reference, so that making a channel again below replaces the entry in the pool.
    auto& channel = channels[random() % channels.size()];
    switch (random() % 8) {
      case 0: channel->SetClip(clips[random() % clips.size()]); break;
      case 1: channel->Play(); break;
      case 2: channel->Pause(); break;
      case 3: channel->UnPause(); break;
      // Gives volumes from 0 to 1 in steps of a tenth, both ends included.
      case 4: channel->SetVolume(static_cast<float>(random() % 11) / 10); break;
      case 5: channel->SetLoop(random() % 2 == 0); break;
      case 6: audio->SetAppPaused(random() % 2 == 0); break;
      case 7:  // a channel made again while the others play
        // The old channel goes first, so its voice is free when the new one asks; the other way
        // round, the mixer would have to grow and the count at the end would be wrong.
        channel.reset();
        channel = audio->CreateChannel("again");
        break;
    }
    // The state is asked for in every round, so reads too are mixed in with the audio thread's
    // writes, and the sum shows that something did play.
    played += channel->IsPlaying() ? 1 : 0;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_GT(played, 0);
  // Only asking, while the audio thread ends every cue: each answer must be the audio
  // thread's, never a torn or stale read.
  audio->SetAppPaused(false);
  // The random phase may have left loops on, so each channel is set up afresh; one that still
  // looped would not end and the wait below would fail.
  for (auto& channel : channels) {
    channel->SetClip(clips[0]);
    channel->SetLoop(false);
    channel->Play();
  }
  EXPECT_TRUE(Within(2, [&] {
    return std::none_of(channels.begin(), channels.end(), [](auto& c) { return c->IsPlaying(); });
  })) << "every cue ends";
  // Freeing the channels must not shrink the mixer, and the count shows that no remake above
  // enlarged it.
  channels.clear();
  EXPECT_EQ(audio->mixerChannels(), backends::sdl::SdlAudioSystem::kChannels)
      << "a channel made again takes the voice the old one freed";
}

// The desktop game has its cues decoded ahead, on a thread of their own, and LoadClip takes
// them from there: one asked for before the thread got to it is waited for and whole; one that
// cannot be decoded throws what LoadClip throws decoding it itself; a name off the list is
// decoded by LoadClip as before; and what LoadClip hands out is the file as the thread read it.
TEST(SdlAudioThreaded, LoadClipTakesTheClipsDecodedAheadAndWaitsForThem) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  const fs::path dir = fs::temp_directory_path() / ("onestroke-ahead-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string good = ReadAll(Asset("click.wav"));
  auto file = [&](const char* name) { return (dir / name).string(); };
  std::ofstream(file("click.wav"), std::ios::binary) << good;
  std::ofstream(file("miss.wav"), std::ios::binary) << ReadAll(Asset("miss.wav"));
  std::ofstream(file("header_only.wav"), std::ios::binary) << good.substr(0, 30);
  std::ofstream(file("text.wav"), std::ios::binary) << "this is not a sound";
  // The errors are collected in this order and compared by index later, so both passes have to
  // walk the same list.
  const std::vector<std::string> broken{file("header_only.wav"), file("text.wav"),
                                        file("missing.wav")};

  // What LoadClip makes of each file on its own (one device at a time on the dummy driver).
  struct Direct {
    // Holds the results of plain loading, to be compared with the same files decoded ahead.
    float click = 0, miss = 0, win = 0;
    std::size_t clickBytes = 0;
    std::vector<std::string> errors;
  } direct;
  {
    // This system lives in a block of its own, so its device is closed before the second one is
    // opened.
    std::string error;
    auto audio = backends::sdl::SdlAudioSystem::Open(&error);
    ASSERT_TRUE(audio) << error;
    const auto clip = audio->LoadClip(file("click.wav"));
    direct.click = clip->length;
    // Read before the other clips are loaded, so it is the size of the click alone.
    direct.clickBytes = audio->decodedBytes();
    direct.miss = audio->LoadClip(file("miss.wav"))->length;
    direct.win = audio->LoadClip(Asset("win.wav"))->length;
    for (const std::string& name : broken) {
      try {
        audio->LoadClip(name);
        ADD_FAILURE() << name << " loaded";
      } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        direct.errors.push_back(e.what());
      }
    }
  }

  std::string error;
  auto audio = backends::sdl::SdlAudioSystem::Open(&error);
  ASSERT_TRUE(audio) << error;
  // The promise holds back the list until the test lets it go, which makes LoadClip arrive first.
  // The function takes its own copy of the shared future and refers to the other names, which
  // therefore have to last as long as it may run.
  std::promise<void> listed;
  std::shared_future<void> release = listed.get_future().share();
  audio->UseClipsDecodedAhead(std::make_unique<backends::sdl::ClipsDecodedAhead>([&, release] {
    release.wait();  // the list comes once LoadClip is already waiting for it
    // The miss cue is first on purpose: once the click has been handed out, the miss is known to
    // be decoded too. The click is listed again at the end, so a repeated name is covered as well.
    std::vector<std::string> names{file("miss.wav"), file("click.wav")};
    names.insert(names.end(), broken.begin(), broken.end());
    names.push_back(file("click.wav"));
    return names;
  }));
  // A second thread has to release the list, because this one will be blocked inside LoadClip.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    listed.set_value();
  });
  const auto asked = std::chrono::steady_clock::now();
  const auto click = audio->LoadClip(file("click.wav"));
  const auto waited = std::chrono::steady_clock::now() - asked;
  releaser.join();
  // The bound is 40 ms and not the 50 slept, since the other thread may have begun its sleep a
  // little before the clock was read here.
  EXPECT_GE(waited, std::chrono::milliseconds(40)) << "LoadClip waited for the decode";
  EXPECT_EQ(click->length, direct.click);
  // The miss cue is decoded by now but has not been asked for, so it must not count yet; the total
  // equals the click's alone.
  EXPECT_EQ(audio->decodedBytes(), direct.clickBytes);
  EXPECT_EQ(audio->LoadClip(file("click.wav")), click) << "one decoded copy per asset";

  // miss.wav came before click.wav on the list, so it is decoded by now: what the file says
  // afterwards does not matter.
  std::ofstream(file("miss.wav"), std::ios::binary | std::ios::trunc) << "changed";
  // Had LoadClip gone back to the file, it would find text and throw; the old length shows that it
  // took what the thread had read.
  EXPECT_EQ(audio->LoadClip(file("miss.wav"))->length, direct.miss);

  // The whole message is compared, not a part of it, so a caller cannot tell whether the failure
  // came from the decoding thread or from LoadClip itself.
  for (std::size_t i = 0; i < broken.size(); ++i) {
    try {
      audio->LoadClip(broken[i]);
      ADD_FAILURE() << broken[i] << " loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), direct.errors.at(i));
    }
  }
  EXPECT_EQ(audio->LoadClip(Asset("win.wav"))->length, direct.win) << "a clip off the list";
  auto channel = audio->CreateChannel("cue");
  channel->SetClip(click);
  channel->Play();
  EXPECT_TRUE(channel->IsPlaying());

  // A list that cannot be made lists nothing; one left untaken is given up at once.
  audio->UseClipsDecodedAhead(std::make_unique<backends::sdl::ClipsDecodedAhead>(
      []() -> std::vector<std::string> { throw std::runtime_error("no cue list"); }));
  // This cue has not been loaded before in this test, so it cannot come from the clips already
  // held: LoadClip has to decode it after the list failed.
  EXPECT_NE(audio->LoadClip(Asset("hint.wav")), nullptr);
  // Nobody takes these clips. The object is destroyed at the end of the test, possibly with its
  // thread still at work, and that must neither hang nor crash. It reads the game's assets, so
  // removing the directory first does not disturb it.
  backends::sdl::ClipsDecodedAhead untaken([] {
    std::vector<std::string> names;
    for (const char* name : {"background.wav", "win.wav", "lose.wav", "hint.wav", "wrong.wav"})
      names.push_back(Asset(name));
    return names;
  });
  fs::remove_all(dir);
}

// A missing device is reported through an empty result and a filled-in message, not through an
// exception. The driver is set back before the checks, so the tests that follow can open theirs.
TEST(SdlAudioOpen, WithoutAUsableDeviceOpenReportsWhy) {
  ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  std::string error;
  auto audio = backends::sdl::SdlAudioSystem::Open(&error);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_FALSE(audio);
  EXPECT_FALSE(error.empty());
}

}  // namespace
