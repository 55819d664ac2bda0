// RateStart: one star of a rating row. Its button reports the star's index through
// OnButtonClicked; the filled-star image can be shown or hidden; the caption names it.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/component.h"
#include "engine/event.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class RateStart : public engine::Component {
 private:
  engine::Event<int32_t> buttonClicked_;

 public:
  // Scene data.
  engine::Button* button = nullptr;
  engine::Image* background = nullptr;
  engine::Image* starImage = nullptr;
  engine::Text* nameText = nullptr;
  int32_t index = 0;  // what a press reports

  const engine::Sink<int32_t> OnButtonClicked{buttonClicked_};

  void SetActive(bool isActive);  // shows or hides starImage
  void SetData(int32_t _index, std::string_view _name);

  void Start() override;
  void OnDestroy() override;

 private:
  // The button may sit on a child node, which is destroyed before this component: its
  // listener checks this flag rather than being removed from a list that is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
