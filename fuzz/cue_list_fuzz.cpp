// The cue list (settings/cue_list.h): designer-edited JSON. Refusals are std::runtime_error.
#include <stdexcept>

#include "fuzz_target.h"
#include "settings/cue_list.h"

ONESTROKE_FUZZ_TARGET(cue_list) {
  try {
    const CueList list = ParseCueList(fuzz::Text(data, size), "cues.json");
    for (const CueEntry& entry : list.AudioDatas)
      fuzz::Check(entry.Clip.size() <= size, "a clip name longer than the document");
  } catch (const std::runtime_error&) {
  }
  return 0;
}
