// ToastMessage: a banner that slides in with a message, stays a while and slides out.
//
// Anyone raises one with the class-wide Show. The panel slides by its vertical pivot (from
// hidePivot to showPivot) while its group fades in; when it has arrived it waits `duration`,
// then slides back and fades out in 0.1 s. A Show during any part of this replaces the text
// at once and restarts the cycle: toasts do not queue. Timings run on the game clock.
#pragma once

#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"

namespace engine {
class Node;
class Text;
class UIGroup;
}  // namespace engine

class ToastMessage : public engine::Component {
 private:
  static inline engine::Event<const std::string&> shown_;

 public:
  static inline ToastMessage* Instance = nullptr;

  // Every toast shown, with its text (for tools that watch the game, such as the bot driver).
  static constexpr engine::Sink<const std::string&> OnShown{shown_};

  // Scene data.
  engine::UIGroup* canvasGroup = nullptr;  // the panel's opacity
  engine::Node* holder = nullptr;          // the panel; its vertical pivot slides it
  engine::Text* messageText = nullptr;
  float showPivot = 0.0f;
  float hidePivot = 1.0f;

  // Shows `messageInfo` in `color` on Instance; `speedDuration` is the slide-in's length and
  // `duration` how long the toast stays once in. Without a toast in the scene: nothing.
  static void Show(std::string_view messageInfo, engine::Color color, float duration,
                   float speedDuration);

  void Awake() override;
  void OnDestroy() override;

 private:
  void Run(std::string_view messageInfo, engine::Color color, float duration, float speedDuration);
};
