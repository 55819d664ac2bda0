/*
 * Keeps one page index and shows the tiles whose position falls on that page, counting the panel's
 * tiles afresh on each call.
 */
#include "crosspromo/promo_pages.h"

#include <algorithm>
#include <string>

#include "crosspromo/cross_game.h"
#include "crosspromo/cross_promo_manager.h"

namespace CrossPromo {

void PromoPages::Start() {
  // The buttons are part of the panel and go with it (before this component): no connection
  // to end.
  if (previous) previous->onClick.Subscribe([this] { ShowPage(page_ - 1); });
  if (next) next->onClick.Subscribe([this] { ShowPage(page_ + 1); });
  ShowPage(0);
}

int PromoPages::pages() const {
  const int tiles = panel ? static_cast<int>(panel->Tiles().size()) : 0;
  const int per = std::max(1, perPage);
  // Rounds up: 9 tiles at 4 per page give (9 + 3) / 4 = 3. No tiles still count as one page, which
  // keeps the clamp range in ShowPage valid.
  return std::max(1, (tiles + per - 1) / per);
}

void PromoPages::ShowPage(int page) {
  page_ = std::clamp(page, 0, pages() - 1);
  const int per = std::max(1, perPage);
  if (panel) {
    const auto tiles = panel->Tiles();
    for (std::size_t i = 0; i < tiles.size(); ++i)
      tiles[i]->node().SetActive(static_cast<int>(i) / per == page_);
  }
  if (pageLabel) pageLabel->text = std::to_string(page_ + 1) + " / " + std::to_string(pages());
  if (pageRow) pageRow->SetActive(pages() > 1);
}

}  // namespace CrossPromo
