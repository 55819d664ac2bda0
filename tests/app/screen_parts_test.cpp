// The builders' parts kept while their screen is up: the unload empties the holder before any
// node of the screen goes, a second build of the same screen keeps its own parts when the
// first one unloads, and every module of one composition reaches the same holder.
#include "screen_parts.h"

#include <gtest/gtest.h>

#include "backends/headless/headless_host.h"
#include "engine/ui.h"

namespace {

struct Parts {
  engine::Text* caption = nullptr;
};

// Reports, when its node goes, whether the holder still pointed into the screen.
struct UnloadWitness : engine::Component {
  app::ScreenParts<Parts> holder;
  bool* heldAtDestroy = nullptr;
  void OnDestroy() override { *heldAtDestroy = holder.up(); }
};

TEST(ScreenParts, TheUnloadEmptiesTheHolderBeforeTheScreenGoesAndEachBuildKeepsItsOwn) {
  backends::headless::HeadlessHost host;
  app::PartsIndex index;
  bool heldAtDestroy = true;
  int builds = 0;
  host.engine.screens().Register("Card", [&](engine::Screen& s) {
    auto& caption = s.CreateRoot("Caption").AddComponent<engine::Text>();
    caption.text = "card " + std::to_string(++builds);
    auto& witness = s.CreateRoot("Witness").AddComponent<UnloadWitness>();
    witness.holder = index.Of<Parts>();
    witness.heldAtDestroy = &heldAtDestroy;
    index.Of<Parts>().Keep(s, {&caption});
  });
  EXPECT_FALSE(index.Of<Parts>().up());
  EXPECT_EQ(index.Get<Parts>().caption, nullptr);

  host.engine.screens().LoadNow("Card");
  ASSERT_TRUE(index.Of<Parts>().up());
  EXPECT_EQ(index.Get<Parts>().caption->text, "card 1");

  // A second build of the screen takes the holder; the first one's unload leaves it alone.
  host.engine.screens().LoadNow("Card");
  EXPECT_EQ(index.Get<Parts>().caption->text, "card 2");
  host.engine.screens().UnloadAsync("Card");  // the first loaded of that name
  host.Frame();
  ASSERT_EQ(host.engine.screens().loaded().size(), 1u);
  EXPECT_EQ(index.Get<Parts>().caption->text, "card 2");

  host.engine.screens().UnloadAsync("Card");
  host.Frame();
  EXPECT_FALSE(index.Of<Parts>().up());
  EXPECT_FALSE(heldAtDestroy);
  EXPECT_EQ(index.Get<Parts>().caption, nullptr);
}

}  // namespace
