// Pictures that cost a decoder far more than their size suggests, made byte by byte so that
// the tests need no file from outside.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sdltest {

// A valid progressive grayscale JPEG of `side` x `side` pixels (a multiple of 8, at most 1448
// so that one end-of-band run covers every block): a DC scan, a first AC scan, then
// `refinements` AC refinement scans of a dozen bytes each. Every refinement scan costs the
// decoder a pass over all of the picture's blocks.
inline std::string ProgressiveJpeg(int side, int refinements) {
  std::string b;
  auto put = [&b](std::initializer_list<int> bytes) {
    for (int v : bytes) b.push_back(static_cast<char>(v));
  };
  auto be16 = [&b](int v) {
    b.push_back(static_cast<char>(v >> 8));
    b.push_back(static_cast<char>(v & 0xff));
  };
  put({0xFF, 0xD8});
  put({0xFF, 0xDB});  // one quantisation table of ones
  be16(67);
  put({0x00});
  b.append(64, '\x01');
  put({0xFF, 0xC2});  // progressive frame, one component
  be16(11);
  put({8});
  be16(side);
  be16(side);
  put({1, 1, 0x11, 0});
  // Huffman tables with one code each, '0': DC "no difference", AC "end-of-band run of 2^14".
  put({0xFF, 0xC4});
  be16(2 + 1 + 16 + 1);
  put({0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00});
  put({0xFF, 0xC4});
  be16(2 + 1 + 16 + 1);
  put({0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0});
  const int blocks = (side / 8) * (side / 8);
  auto scan = [&](int ss, int se, int ahal) {
    put({0xFF, 0xDA});
    be16(8);
    put({1, 1, 0x00, ss, se, ahal});
  };
  scan(0, 0, 0x00);  // DC: one bit per block
  b.append(static_cast<std::size_t>((blocks + 7) / 8), '\0');
  // One run of all the blocks: the code '0', then 14 bits of (blocks - 2^14).
  auto run = [&] {
    const int extra = blocks - (1 << 14);
    const unsigned bits = (0u << 14) | static_cast<unsigned>(extra < 0 ? 0 : extra);
    const unsigned word = (bits << 1) | 1u;  // 15 bits, padded with a one
    put({static_cast<int>(word >> 8), static_cast<int>(word & 0xff)});
  };
  scan(1, 63, 0x01);  // first AC scan, point transform 1
  run();
  for (int i = 0; i < refinements; ++i) {
    scan(1, 63, 0x10);  // refinement of that bit, again and again
    run();
  }
  put({0xFF, 0xD9});
  return b;
}

// The SVG path that SDL_image 2.6 cuts into dashes for ever.
inline std::string EndlessDashesSvg() {
  return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 512 512'>"
         "<path d='M0 10 L100000 10' stroke='black' stroke-width='2' "
         "stroke-dasharray='0.001'/></svg>";
}

// A path that passes every check an SVG gets (a few kilobytes, a dash pattern of 1 set on
// its group, where the checks do not look) and still takes minutes: `segments` strokes of
// 1,000 units back and forth on one path, all dashed (SDL_image 2.6 spends seconds on a
// hundred).
inline std::string LongDashedPathSvg(int segments) {
  std::string d = "M0 10";
  for (int i = 0; i < segments; ++i) d += i % 2 ? " L0 10" : " L1000 10";
  return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 512 512'>"
         "<g stroke-dasharray='1'><path d='" +
         d + "' stroke='black' stroke-width='2' fill='none'/></g></svg>";
}

// About 1 MB of SVG: `count` small circles.
inline std::string ManyCirclesSvg(int count) {
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 512 512'>";
  for (int i = 0; i < count; ++i)
    svg += "<circle cx='" + std::to_string(i % 512) + "' cy='" + std::to_string((i * 7) % 512) +
           "' r='" + std::to_string(3 + i % 40) + "' fill='#" +
           std::to_string(100000 + i % 800000) + "' stroke='#000' stroke-width='1'/>";
  return svg + "</svg>";
}

// The processes running the picture decoder whose parent is `parent`.
inline std::vector<pid_t> PictureDecodersOf(pid_t parent) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    const auto exe = std::filesystem::read_symlink(entry.path() / "exe", error);
    if (ppid == parent && exe.filename() == "onestroke-picture-decoder")
      found.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return found;
}

inline bool ProcessRuns(pid_t pid) {
  std::error_code error;
  return std::filesystem::exists("/proc/" + std::to_string(pid) + "/exe", error);
}

}  // namespace sdltest
