// The parts a builder made, kept for whoever composed them while their screen is up.
//
// A builder returns a struct of pointers to the components it made (GameplayParts,
// LobbyParts, ...). Content screens are built by the screens registry at some later frame, so
// the module that registered the builder keeps the struct in a ScreenParts: the builder stores
// it there, and the screen's unload empties it before any node goes. Nothing thus keeps a
// pointer into a screen that is gone, and the permanent screen holds none into a content one.
//
// A ScreenParts is a handle: copies share one slot, so the builder, the bot driver's sections
// and the ready condition can each hold one. PartsIndex gives every module and test of one
// composition the same slot for a parts type.
#pragma once

#include <any>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>

#include "engine/screens.h"

namespace app {

template <class Parts>
class ScreenParts {
 public:
  // Keeps `parts` until `screen` unloads (or another build of the screen replaces them).
  void Keep(engine::Screen& screen, const Parts& parts) const {
    slot_->parts = parts;
    slot_->screen = &screen;
    screen.AtUnload([slot = slot_, at = &screen] {
      if (slot->screen != at) return;  // a later build took the slot
      slot->parts.reset();
      slot->screen = nullptr;
    });
  }

  bool up() const { return slot_->parts.has_value(); }
  // The parts while their screen is up; all null otherwise.
  Parts get() const { return slot_->parts.value_or(Parts{}); }

 private:
  struct Slot {
    std::optional<Parts> parts;
    const engine::Screen* screen = nullptr;
  };
  std::shared_ptr<Slot> slot_ = std::make_shared<Slot>();
};

class PartsIndex {
 public:
  // The one slot of this composition for `Parts`, made on first use.
  template <class Parts>
  ScreenParts<Parts> Of() {
    std::any& slot = slots_[std::type_index(typeid(Parts))];
    if (!slot.has_value()) slot = ScreenParts<Parts>();
    return std::any_cast<ScreenParts<Parts>>(slot);
  }
  // The parts while their screen is up; all null otherwise.
  template <class Parts>
  Parts Get() {
    return Of<Parts>().get();
  }

 private:
  std::unordered_map<std::type_index, std::any> slots_;
};

}  // namespace app
