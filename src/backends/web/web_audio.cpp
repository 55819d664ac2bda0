/*
 * Plays the game's WAV clips by passing integer handles and settings to the page's audio glue.
 * LoadClip reads a file, takes its length from the header and hands the bytes to the page, which
 * returns the clip's id. A channel from CreateChannel owns an id of its own and forwards each
 * change through os_audio_set. The C++ objects own the page's objects: their destructors free them
 * there.
 */
#include "backends/web/web_audio.h"

#include <emscripten.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "engine/outside_data.h"

// clang-format off
EM_JS(int, os_audio_clip, (const char* name, const std::uint8_t* bytes, int size), {
  return Module.os.audio.clip(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, os_audio_clip_free, (int clip), { Module.os.audio.freeClip(clip); });
EM_JS(int, os_audio_channel, (), { return Module.os.audio.channel(); });
EM_JS(void, os_audio_channel_free, (int channel), { Module.os.audio.freeChannel(channel); });
EM_JS(void, os_audio_set, (int channel, int what, double value), {
  Module.os.audio.set(channel, what, value);
});
EM_JS(int, os_audio_playing, (int channel), { return Module.os.audio.playing(channel) ? 1 : 0; });
EM_JS(void, os_audio_app_paused, (int paused), { Module.os.audio.appPaused(!!paused); });
// clang-format on

namespace backends::web {

namespace {

// What os_audio_set changes; the glue's numbering.
enum Setting { kClip = 0, kLoop, kPitch, kVolume, kPlay, kPause, kUnPause };

// Little-endian and unaligned; the caller checks that four bytes remain. Bytes 10 B1 02 00 (hex)
// give 0x0002B110, which is 176400.
std::uint32_t Le32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t Le16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}

struct WebClip : engine::AudioClip {
  int id = 0;
  ~WebClip() override { os_audio_clip_free(id); }
};

class WebAudioChannel : public engine::AudioChannel {
 public:
  WebAudioChannel() : id_(os_audio_channel()) {}
  ~WebAudioChannel() override { os_audio_channel_free(id_); }

  void SetClip(std::shared_ptr<const engine::AudioClip> clip) override {
    clip_ = std::move(clip);
    const auto* web = dynamic_cast<const WebClip*>(clip_.get());
    // A null clip, or one that is not a WebClip, goes to the page as clip 0.
    os_audio_set(id_, kClip, web ? web->id : 0);
    if (clip_) os_audio_set(id_, -1, clip_->length);  // the length while it decodes
  }
  void SetLoop(bool loop) override { os_audio_set(id_, kLoop, loop ? 1 : 0); }
  void SetPitch(float pitch) override { os_audio_set(id_, kPitch, pitch); }
  void SetVolume(float volume) override { os_audio_set(id_, kVolume, volume); }
  void Play() override { os_audio_set(id_, kPlay, 0); }
  void Pause() override { os_audio_set(id_, kPause, 0); }
  void UnPause() override { os_audio_set(id_, kUnPause, 0); }
  bool IsPlaying() const override { return os_audio_playing(id_) != 0; }

 private:
  int id_;
  std::shared_ptr<const engine::AudioClip> clip_;  // kept while the page may play it
};

}  // namespace

// Walks the RIFF chunks until "data" and divides its size by the byte rate from "fmt ": 352800
// bytes at 176400 bytes a second last 2 seconds.
float WavSeconds(std::string_view b, std::string_view name) {
  // Always throws; the float return type only lets callers write it as a return statement.
  auto refuse = [&](const std::string& why) -> float {
    throw std::runtime_error("sound '" + std::string(name) + "': " + why);
  };
  if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE")
    return refuse("not a WAV file");
  std::uint32_t byteRate = 0;
  std::uint16_t format = 0;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string_view id = b.substr(at, 4);
    const std::uint32_t size = Le32(b, at + 4);
    const std::size_t body = at + 8;
    if (id == "fmt ") {
      if (size < 16 || body + 16 > b.size()) return refuse("its format chunk is cut short");
      format = Le16(b, body);
      byteRate = Le32(b, body + 8);
    } else if (id == "data") {
      // 1 is integer PCM and 3 is floating point. Without an earlier "fmt " chunk the format is
      // still 0, so the samples are refused here as well.
      if (format != 1 && format != 3) return refuse("not PCM samples");
      // Also keeps the division below from dividing by zero.
      if (byteRate == 0) return refuse("no byte rate before its samples");
      // A size that runs past the end of the file counts only the bytes present. The loop
      // condition keeps body within the file, so the subtraction cannot underflow.
      const std::size_t bytes = size <= b.size() - body ? size : b.size() - body;
      return static_cast<float>(static_cast<double>(bytes) / byteRate);
    }
    // RIFF pads chunks to an even length: one of 5 bytes is followed by a filler byte, so the next
    // starts 6 after body.
    at = body + size + (size & 1);
    // size_t has 32 bits on wasm32, so a huge size could lead back to an earlier chunk and loop
    // forever.
    if (at < body) break;  // wrapped
  }
  return refuse("no samples");
}

std::shared_ptr<const engine::AudioClip> WebAudioSystem::LoadClip(std::string_view asset) {
  const std::string name(asset);
  std::string bytes;
  try {
    bytes = engine::ReadFileCapped(name, kMaxClipBytes);
  } catch (const std::exception& e) {
    throw std::runtime_error("sound '" + name + "' cannot be read: " + e.what());
  }
  auto clip = std::make_shared<WebClip>();
  clip->name = name;
  // Measured before the page gets the bytes, so a file with a refused header never reaches the
  // decoder.
  clip->length = WavSeconds(bytes, name);
  // The glue's slice copies the bytes out of the heap, so the local string may go when this
  // returns.
  clip->id = os_audio_clip(name.c_str(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                           static_cast<int>(bytes.size()));
  return clip;
}

std::unique_ptr<engine::AudioChannel> WebAudioSystem::CreateChannel(std::string_view) {
  return std::make_unique<WebAudioChannel>();
}

void WebAudioSystem::SetAppPaused(bool paused) { os_audio_app_paused(paused ? 1 : 0); }

}  // namespace backends::web
