// DemoAd: the placeholder ad screen: a full-screen panel with a close button that calls back
// when the player closes it. The ad networks of the desktop and the bot show their full-screen
// ads through it. While shown it covers the game, takes the pointer from the drawing input and
// swallows presses beneath it; its close button still takes a click.
//
// A placeholder may say what it is and count down: an interstitial's close button works only
// after closeAfterSeconds; a rewarded one shows the seconds left until its reward. Both count
// real time (the game clock stands still while an ad is open).
//
// Without a DemoAd in the scene, ShowAd is refused with an error line (false) and HideAd does
// nothing.
#pragma once

#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/event.h"

namespace engine {
class Button;
class Text;
class UIGroup;
}  // namespace engine

struct DemoAdContent {
  std::string title = "Demo ad";
  float countdownSeconds = 0;   // > 0: "Reward in N s", then "Reward earned"
  float closeAfterSeconds = 0;  // the close button works from then on
};

class DemoAd : public engine::Component {
 public:
  // Scene data.
  engine::Button* closeButton = nullptr;
  engine::UIGroup* canvasGroup = nullptr;
  engine::Text* titleText = nullptr;      // optional
  engine::Text* countdownText = nullptr;  // optional

  static bool ShowAd(std::function<void()> action, const DemoAdContent& content = {});
  static void HideAd();
  static bool shown();
  static engine::Button* CloseButton();  // null without a DemoAd

  // Frames run for it only while it is shown (its countdown moves with real time).
  DemoAd() { SetUpdateEveryFrame(false); }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static inline DemoAd* Instance = nullptr;
  void OnCloseClicked();
  void Refresh();

  std::function<void()> callback;
  DemoAdContent content_;
  double shownAt_ = 0;
  bool shown_ = false;
  engine::Connection close_;
};
