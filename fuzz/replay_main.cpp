// Replays the seed corpora through the fuzz targets, in every build: each target gets every
// file under <corpus>/<name>/ (and an empty input). A target without seeds is a failure, so a
// new target cannot go unexercised. Usage: onestroke_fuzz_replay <corpus dir> [name ...]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The table is included twice under two meanings of this macro: first as function declarations,
// then as rows of kTargets. The signature must match the one ONESTROKE_FUZZ_TARGET defines.
#define ONESTROKE_FUZZ_TABLE_ENTRY(name) int OnestrokeFuzz_##name(const std::uint8_t*, std::size_t);
#include "fuzz_table.inc"
#undef ONESTROKE_FUZZ_TABLE_ENTRY

namespace {

struct Target {
  const char* name;
  int (*run)(const std::uint8_t*, std::size_t);
};

// The stringized name serves as both the command-line filter and the corpus folder: json_record
// becomes {"json_record", &OnestrokeFuzz_json_record}.
#define ONESTROKE_FUZZ_TABLE_ENTRY(name) {#name, &OnestrokeFuzz_##name},
constexpr Target kTargets[] = {
#include "fuzz_table.inc"
};
#undef ONESTROKE_FUZZ_TABLE_ENTRY

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <corpus dir> [target ...]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  // Empty when only the corpus folder is given, which selects every target.
  const std::vector<std::string> only(argv + 2, argv + argc);
  int failures = 0;
  for (const Target& target : kTargets) {
    if (!only.empty() && std::find(only.begin(), only.end(), target.name) == only.end()) continue;
    const std::filesystem::path dir = root / target.name;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With the error code overload a missing folder gives an empty range instead of throwing, so
    // it ends up in the no-seeds failure below.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
      if (entry.is_regular_file()) files.push_back(entry.path());
    // Directory order is unspecified; sorting makes each replay run the files in the same order.
    std::sort(files.begin(), files.end());
    if (files.empty()) {
      std::fprintf(stderr, "FAIL %s: no seed files in %s\n", target.name, dir.c_str());
      ++failures;
      continue;
    }
    // The empty input comes as a null pointer with size 0, so a target may not read data without
    // looking at size.
    target.run(nullptr, 0);
    for (const auto& file : files) {
      const std::vector<std::uint8_t> bytes = ReadFile(file);
      try {
        // An escaped std::exception is counted and the next file still runs, but a failed
        // fuzz::Check aborts the whole replay.
        target.run(bytes.data(), bytes.size());
      } catch (const std::exception& e) {
        std::fprintf(stderr, "FAIL %s: %s: uncaught exception: %s\n", target.name, file.c_str(),
                     e.what());
        ++failures;
      }
    }
    std::printf("%-16s %zu seed files\n", target.name, files.size());
  }
  return failures ? 1 : 0;
}
