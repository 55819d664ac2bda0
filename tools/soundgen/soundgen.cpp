// onestroke-soundgen: synthesises the game's sound cues, so every sound in assets/audio has
// its source here. Mono, 22050 Hz, 16-bit PCM WAV; short effects and a four-second music loop
// whose notes all end inside the loop, so it repeats without a click.
//
//   onestroke-soundgen DIR           writes the files into DIR (each through a temporary file)
//   onestroke-soundgen --check DIR   exit status 1 when a file in DIR differs from its source
//
// Pure arithmetic with a fixed-seed noise generator: the same build writes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kTau = 2 * std::numbers::pi;

using Samples = std::vector<double>;

double Note(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

Samples Silence(double seconds) {
  return Samples(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0);
}

// A plucked tone: quick attack, exponential decay, and a short fade that reaches zero at the
// end of `length` so nothing rings past its slot.
void AddTone(Samples& out, double start, double length, double freq, double gain,
             double decay = 6.0, double overtone = 0.25) {
  const auto first = static_cast<std::size_t>(std::lround(start * kRate));
  const auto count = static_cast<std::size_t>(std::lround(length * kRate));
  const double attack = 0.005, release = std::min(0.03, length / 4);
  for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double env = std::exp(-decay * t);
    if (t < attack) env *= t / attack;
    if (t > length - release) env *= std::max(0.0, (length - t) / release);
    const double wave = std::sin(kTau * freq * t) + overtone * std::sin(kTau * 2 * freq * t);
    out[first + i] += gain * env * wave;
  }
}

// A tone whose pitch glides from `from` to `to` (Hz) over `length`.
void AddGlide(Samples& out, double start, double length, double from, double to, double gain) {
  const auto first = static_cast<std::size_t>(std::lround(start * kRate));
  const auto count = static_cast<std::size_t>(std::lround(length * kRate));
  double phase = 0;
  for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
    const double u = static_cast<double>(i) / count;
    const double env = std::sin(std::numbers::pi * u);
    phase += kTau * (from + (to - from) * u) / kRate;
    out[first + i] += gain * env * (std::sin(phase) + 0.3 * std::sin(3 * phase) / 3);
  }
}

// A burst of decaying noise (the click's transient), from a fixed-seed generator.
void AddNoise(Samples& out, double start, double length, double gain, std::uint32_t seed) {
  const auto first = static_cast<std::size_t>(std::lround(start * kRate));
  const auto count = static_cast<std::size_t>(std::lround(length * kRate));
  std::uint32_t state = seed;
  for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    const double white = static_cast<double>(state >> 8) / (1u << 24) * 2 - 1;
    const double env = 1.0 - static_cast<double>(i) / count;
    out[first + i] += gain * env * env * white;
  }
}

// Four chords of one second, arpeggiated in eighths over a soft bass: C, A minor, F, G.
Samples Background() {
  Samples s = Silence(4.0);
  const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  for (int bar = 0; bar < 4; ++bar) {
    const auto& c = chords[bar];
    AddTone(s, bar, 1.0, Note(c[0] - 24), 0.16, 1.5, 0.1);
    const int pattern[8] = {c[0], c[1], c[2], c[1] + 12, c[0] + 12, c[2], c[1], c[2]};
    for (int step = 0; step < 8; ++step)
      AddTone(s, bar + step * 0.125, 0.125, Note(pattern[step]), 0.12, 14.0);
  }
  return s;
}

Samples Click() {
  Samples s = Silence(0.06);
  AddTone(s, 0, 0.06, 1800, 0.35, 70.0, 0.0);
  AddNoise(s, 0, 0.008, 0.25, 7);
  return s;
}

Samples PlayClick() {
  Samples s = Silence(0.12);
  AddTone(s, 0, 0.05, Note(79), 0.3, 40.0);
  AddTone(s, 0.05, 0.07, Note(86), 0.3, 35.0);
  AddNoise(s, 0, 0.006, 0.2, 11);
  return s;
}

Samples Win() {
  Samples s = Silence(0.9);
  const int notes[4] = {72, 76, 79, 84};
  for (int i = 0; i < 3; ++i) AddTone(s, i * 0.1, 0.1, Note(notes[i]), 0.3, 8.0);
  AddTone(s, 0.3, 0.6, Note(notes[3]), 0.3, 4.0);
  AddTone(s, 0.3, 0.6, Note(notes[1] + 12), 0.15, 4.0);
  return s;
}

Samples Lose() {
  Samples s = Silence(0.7);
  const int notes[3] = {67, 64, 60};
  for (int i = 0; i < 3; ++i) AddTone(s, i * 0.18, i == 2 ? 0.34 : 0.18, Note(notes[i]), 0.3, 5.0);
  return s;
}

Samples Hint() {
  Samples s = Silence(0.5);
  AddGlide(s, 0, 0.5, 800, 1600, 0.2);
  AddTone(s, 0.25, 0.25, Note(88), 0.12, 10.0);
  return s;
}

Samples Correct() {
  Samples s = Silence(0.3);
  AddTone(s, 0, 0.12, Note(76), 0.3, 10.0);
  AddTone(s, 0.12, 0.18, Note(79), 0.3, 8.0);
  return s;
}

Samples Wrong() {
  Samples s = Silence(0.35);
  AddTone(s, 0, 0.35, 180, 0.25, 5.0, 0.8);
  AddTone(s, 0, 0.35, 185, 0.2, 5.0, 0.5);
  return s;
}

// The answer to a stroke that did not solve: two low, round notes falling a third, quiet and
// short, so a player who tries again and again is not scolded.
Samples Miss() {
  Samples s = Silence(0.28);
  AddTone(s, 0, 0.12, Note(64), 0.18, 12.0, 0.05);
  AddTone(s, 0.1, 0.18, Note(60), 0.16, 10.0, 0.05);
  return s;
}

std::string Wav(const Samples& samples) {
  std::string out;
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto u16 = [&](std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
  };
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  out += "RIFF";
  u32(36 + dataBytes);
  out += "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out += "data";
  u32(dataBytes);
  for (double v : samples) {
    const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767);
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
  }
  return out;
}

struct Sound {
  const char* file;
  Samples (*make)();
};

constexpr Sound kSounds[] = {
    {"background.wav", Background},
    {"click.wav", Click},
    {"play_click.wav", PlayClick},
    {"win.wav", Win},
    {"lose.wav", Lose},
    {"hint.wav", Hint},
    {"correct.wav", Correct},
    {"wrong.wav", Wrong},
    {"miss.wav", Miss},
};

bool Write(const std::filesystem::path& path, const std::string& bytes) {
  const std::filesystem::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::error_code error;
  std::filesystem::rename(temp, path, error);
  return !error;
}

bool Same(const std::filesystem::path& path, const std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return have == bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: onestroke-soundgen [--check] DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[argc - 1];
  int status = 0;
  for (const Sound& sound : kSounds) {
    const std::string bytes = Wav(sound.make());
    const std::filesystem::path path = dir / sound.file;
    if (check) {
      if (!Same(path, bytes)) {
        std::fprintf(stderr, "onestroke-soundgen: %s differs from its source\n",
                     path.string().c_str());
        status = 1;
      }
    } else if (!Write(path, bytes)) {
      std::fprintf(stderr, "onestroke-soundgen: cannot write %s\n", path.string().c_str());
      status = 1;
    }
  }
  return status;
}
