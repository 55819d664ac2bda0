// A fuzz target is one function, OnestrokeFuzz_<name>, defined with ONESTROKE_FUZZ_TARGET in
// fuzz/<name>_fuzz.cpp. Every build links all of them into onestroke_fuzz_replay, which feeds
// each the files of its seed corpus (fuzz/corpus/<name>/); a fuzz build (ONESTROKE_LIBFUZZER)
// also makes each file its own libFuzzer executable.
//
// A target returns normally when the decoder accepted the input or refused it with its
// documented error. Anything else -- another exception type, a broken promise about the
// result -- must end the run: FuzzCheck aborts, and exceptions of other types escape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#ifdef ONESTROKE_LIBFUZZER
#define ONESTROKE_FUZZ_ENTRY(name)                                                    \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    return OnestrokeFuzz_##name(data, size);                                          \
  }
#else
#define ONESTROKE_FUZZ_ENTRY(name)
#endif

#define ONESTROKE_FUZZ_TARGET(name)                                     \
  int OnestrokeFuzz_##name(const std::uint8_t* data, std::size_t size); \
  ONESTROKE_FUZZ_ENTRY(name)                                            \
  int OnestrokeFuzz_##name(const std::uint8_t* data, std::size_t size)

namespace fuzz {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A broken promise: reported and fatal, so libFuzzer keeps the input.
inline void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace fuzz
