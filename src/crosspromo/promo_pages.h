// PromoPages: the promotion panel's tiles in pages, so that however many games the record
// lists, the tiles never cover the panel's title or its Close button and every one can be
// reached. Only the tiles of the current page are shown (the holder's GroupLayout arranges
// the shown ones); the page row (previous, "page / pages", next) is shown only when there is
// more than one page. Previous on the first page and next on the last do nothing.
//
// Scene data: it must be created after the panel's CrossPromoManager, so that it starts
// after the tiles were made (components start in creation order), and its buttons must lie
// in the panel's subtree (they are subscribed to for good).
#pragma once

#include "engine/component.h"
#include "engine/ui.h"

namespace CrossPromo {

class CrossPromoManager;

class PromoPages : public engine::Component {
 public:
  PromoPages() { SetUpdateEveryFrame(false); }

  // Scene data.
  CrossPromoManager* panel = nullptr;
  int perPage = 4;
  engine::Node* pageRow = nullptr;
  engine::Button* previous = nullptr;
  engine::Button* next = nullptr;
  engine::Text* pageLabel = nullptr;

  void Start() override;

  // Shows page `page` (from 0), clamped to the pages there are.
  void ShowPage(int page);
  int page() const { return page_; }
  int pages() const;

 private:
  int page_ = 0;
};

}  // namespace CrossPromo
