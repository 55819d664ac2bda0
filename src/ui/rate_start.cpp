/*
 * Passes a star button's clicks on as an event and fills in the star's image and caption.
 */
#include "ui/rate_start.h"

#include <string>

#include "engine/node.h"
#include "engine/ui.h"

void RateStart::Start() {
  if (button == nullptr) return;
  // The listener shares ownership of the flag, so it can still test it after this component is
  // gone. The index is read at the press, so a later SetData counts.
  button->onClick.Subscribe([this, alive = alive_] {
    if (*alive) buttonClicked_.Raise(index);
  });
}

void RateStart::OnDestroy() { *alive_ = false; }

void RateStart::SetActive(bool isActive) {
  if (starImage) starImage->node().SetActive(isActive);
}

void RateStart::SetData(int32_t _index, std::string_view _name) {
  index = _index;
  if (nameText) nameText->text = std::string(_name);
}
