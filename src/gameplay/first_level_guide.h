// FirstLevelGuide: the line under the picture that tells a new player what to do, "Draw the
// missing part in one stroke". It shows whenever a level comes on the board while the player
// has not solved a level yet, and fades out when the first stroke ends (or the level is solved).
// Once a level was solved (the stored level number is past 1) it never shows again; the next
// level's load stores "guide_done" = 1, so the guide stays over even if the progress is reset.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/component.h"
#include "engine/event.h"
#include "hub/hub_types.h"

namespace engine {
class Text;
}
class DrawManager;

class FirstLevelGuide : public engine::Component {
 public:
  static constexpr std::string_view kDoneKey = "guide_done";
  static constexpr std::string_view kGameLevelKey = "game_level";  // the level number shown
  static constexpr const char* kGuideText = "Draw the missing part in one stroke";
  static constexpr float kFadeSeconds = 0.5f;

  // Scene data.
  DrawManager* drawManager = nullptr;
  engine::Text* label = nullptr;

  bool done() const;   // a level was solved: the guide is over for good
  bool shown() const;  // the label is on screen (visible at all)

  void Start() override;
  void OnDestroy() override;

 private:
  void OnDrawEnd();
  void OnProgress(ProgressType type, int32_t level, int32_t score);
  void Show();
  void FadeOut();
  void Remember();  // stores kDoneKey once a level was solved

  engine::Connection onDrawEnd_, onProgress_;
};
