// WAV headers: the headless audio takes a clip's length from them, so a malformed file must
// be refused with its name rather than give a wrong length.
#include "backends/headless/wav_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "backends/headless/headless_audio.h"

namespace engine {
namespace {

// Builds small WAV files in memory, damages them one field at a time and checks what
// ParseWavHeader and the headless audio make of them. Put32 and Put16 write numbers low byte
// first, as WAV stores them, over bytes that must already exist. Wav gives a consistent file, so a
// refusal can be traced to the damage done to it.
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}
void Put16(std::string& s, std::size_t at, std::uint16_t v) {
  s[at] = static_cast<char>(v & 0xff);
  s[at + 1] = static_cast<char>(v >> 8);
}

// A mono 16-bit file at 22050 Hz with `frames` sample frames and, optionally, an extra chunk
// between fmt and data.
std::string Wav(std::uint32_t frames, std::string extra = {}) {
  std::string s = "RIFF....WAVEfmt ";
  s += std::string(4 + 16, '\0');
  // The fmt chunk's size stands at 16 and its fields start at 20: format, channels, rate, byte
  // rate, block size, bits. The last ones must agree: 1 channel x 16 bits is a block of 2 bytes,
  // and 22050 x 2 gives 44100 bytes a second.
  Put32(s, 16, 16);
  Put16(s, 20, 1);
  Put16(s, 22, 1);
  Put32(s, 24, 22050);
  Put32(s, 28, 44100);
  Put16(s, 32, 2);
  Put16(s, 34, 16);
  s += extra;
  s += "data....";
  // Counted back from the end because extra moves the data chunk; without extra this is offset 40,
  // which the cases below overwrite.
  Put32(s, s.size() - 4, frames * 2);
  s += std::string(frames * 2, '\0');
  // Written last, once the full length is known. The RIFF size leaves out its own first 8 bytes:
  // 100 frames make a file of 244 bytes and a size of 236.
  Put32(s, 4, static_cast<std::uint32_t>(s.size() - 8));
  return s;
}

backends::headless::WavHeader Parse(const std::string& bytes) {
  return backends::headless::ParseWavHeader(bytes, bytes.size(), "t.wav");
}

TEST(PlatformWavHeader, ReadsTheLengthOfAPcmFile) {
  const backends::headless::WavHeader h = Parse(Wav(22050 * 2));
  EXPECT_EQ(h.channels, 1);
  EXPECT_EQ(h.sampleRate, 22050u);
  EXPECT_EQ(h.bitsPerSample, 16);
  EXPECT_DOUBLE_EQ(h.seconds(), 2.0);
  // An odd-sized chunk before the data is padded to an even size.
  std::string list = "LIST";
  list += std::string(4, '\0') + "abc" + '\0';
  // The size says 3, without the padding byte. A parser that skipped only 3 bytes would look for
  // the next chunk one byte too early and miss "data".
  Put32(list, 4, 3);
  EXPECT_DOUBLE_EQ(Parse(Wav(11025, list)).seconds(), 0.5);
}

TEST(PlatformWavHeader, RefusesMalformedHeadersNamingTheFile) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> spoil;
    std::uint64_t fileSizeDelta = 0;
  };
  // The maximum RIFF size is a case of its own because adding the 8 header bytes to it in 32 bits
  // would wrap round to 7 and look small enough.
  const Case cases[] = {
      {"too short", [](std::string& s) { s.resize(10); }},
      {"not RIFF", [](std::string& s) { s[0] = 'X'; }},
      {"not WAVE", [](std::string& s) { s[8] = 'X'; }},
      {"RIFF size past the file", [](std::string& s) { Put32(s, 4, 1u << 30); }},
      {"RIFF size at maximum", [](std::string& s) { Put32(s, 4, 0xffffffffu); }},
      {"not PCM", [](std::string& s) { Put16(s, 20, 3); }},
      {"no channels", [](std::string& s) { Put16(s, 22, 0); }},
      {"sample rate 0", [](std::string& s) { Put32(s, 24, 0); }},
      {"odd bits", [](std::string& s) { Put16(s, 34, 12); }},
      {"block size", [](std::string& s) { Put16(s, 32, 4); }},
      {"byte rate", [](std::string& s) { Put32(s, 28, 1); }},
      {"fmt too short", [](std::string& s) { Put32(s, 16, 8); }},
      {"data past the RIFF size", [](std::string& s) { Put32(s, 40, 0x7fffffffu); }},
      {"data of half a frame",
       [](std::string& s) {
         Put32(s, 40, 3);
         Put32(s, 4, 36 + 8 + 3);
         s.resize(44 + 3);
       }},
      {"no data chunk",
       [](std::string& s) {
         // The file ends right after fmt and the RIFF size is made to match (36 - 8 = 28), so the
         // absent data chunk is all that is wrong.
         s.resize(36);
         Put32(s, 4, 28);
       }},
      {"data before fmt", [](std::string& s) { s.replace(12, 4, "junk"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = Wav(100);
    c.spoil(bytes);
    try {
      Parse(bytes);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      // rfind from position 0 finds only a match at the very start, so the message must begin with
      // the file's name.
      EXPECT_EQ(std::string(e.what()).rfind("t.wav: ", 0), 0u) << e.what();
    }
  }
  // A header limited to the first bytes of a larger file: the data may lie beyond it.
  const std::string whole = Wav(10000);
  EXPECT_DOUBLE_EQ(backends::headless::ParseWavHeader(
                       whole.substr(0, backends::headless::kWavHeaderLimit), whole.size(), "t")
                       .seconds(),
                   10000.0 / 22050);
  // The RIFF size accounts for all 20044 bytes of the file, so a file said to be one byte shorter
  // is refused even though the header bytes are the same.
  EXPECT_THROW(backends::headless::ParseWavHeader(
                   whole.substr(0, backends::headless::kWavHeaderLimit), whole.size() - 1, "t"),
               std::runtime_error);
}

TEST(PlatformWavHeader, HeadlessAudioTakesTheLengthOfAWavFileOnDisk) {
  const auto dir = std::filesystem::temp_directory_path() / "onestroke-wav-test";
  std::filesystem::create_directories(dir);
  const auto good = dir / "half.wav";
  const auto bad = dir / "bad.wav";
  // The temporary stream closes at the end of the statement, so the file is complete before
  // LoadClip reads it.
  std::ofstream(good, std::ios::binary) << Wav(11025);
  std::ofstream(bad, std::ios::binary) << "not a wav";
  backends::headless::HeadlessAudioSystem audio;
  EXPECT_FLOAT_EQ(audio.LoadClip(good.string())->length, 0.5f);
  EXPECT_THROW(audio.LoadClip(bad.string()), std::runtime_error);
  audio.SetClipLength(bad.string(), 2.0f);  // a scripted length wins
  EXPECT_FLOAT_EQ(audio.LoadClip(bad.string())->length, 2.0f);
  // A missing file is not an error, unlike a malformed one: the clip gets a length of 1 s, so
  // tests can name clips that have no file.
  EXPECT_FLOAT_EQ(audio.LoadClip("no-such-file.wav")->length, 1.0f);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
