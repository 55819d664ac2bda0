// Child layout: centred targets, the staggered start of each child, hidden children, the
// switched-off layout and the layout that keeps updating.
#include "ui/group_layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/headless/headless_host.h"
#include "engine/tween.h"

namespace {

// Builds a row of children under a layout on a fresh host, so one test can try several
// arrangements. The children list holds plain pointers to nodes owned by the current host. Calling
// Build again destroys that host, so layout references and child pointers from an earlier call
// must not be used afterwards.
struct GroupLayoutTest : ::testing::Test {
  // A row node with `count` children at (7, 9, 1); `hidden` lists children to hide.
  GroupLayout& Build(int count, ::LayoutType type, float spacing, std::vector<int> hidden = {},
                     bool isUpdate = false) {
    // The new host replaces the old one and its nodes, which is why the list of pointers to them
    // is emptied next.
    host = std::make_unique<backends::headless::HeadlessHost>();
    children.clear();
    host->engine.screens().Register("Menu", [=, this](engine::Screen& s) {
      engine::Node& row = s.CreateRoot("Row");
      for (int i = 0; i < count; ++i) {
        engine::Node& child = row.CreateChild("c" + std::to_string(i));
        // Neither 7 nor 9 is a target in these tests, so a child that was moved, or left alone, on
        // either axis can be told apart.
        child.SetLocalPosition({7, 9, 1});
        children.push_back(&child);
      }
      // Hidden before the layout is added, so the first arrangement already has to leave these
      // children out.
      for (int i : hidden) children[i]->SetActive(false);
      auto& layout = row.AddComponent<GroupLayout>(isUpdate);
      layout.Spacing = spacing;
      layout.LayoutType = type;
    });
    host->engine.screens().LoadNow("Menu");
    return *host->engine.FindNode("Menu/Row")->GetComponent<GroupLayout>();
  }
  engine::Node& Row() { return *host->engine.FindNode("Menu/Row"); }
  std::unique_ptr<backends::headless::HeadlessHost> host;
  std::vector<engine::Node*> children;
};

TEST_F(GroupLayoutTest, CentresTheChildrenFirstChildRightmostOrTopmost) {
  struct Case {
    int count;
    ::LayoutType type;
    float spacing;
    std::vector<float> targets;
  } cases[] = {
      {1, ::LayoutType::HORIZONTAL, 100, {0}},
      {3, ::LayoutType::HORIZONTAL, 100, {100, 0, -100}},
      {4, ::LayoutType::VERTICAL, 50, {75, 25, -25, -75}},
      {1, ::LayoutType::VERTICAL, 80, {0}},
  };
  // Targets are centred on 0 and fall by the spacing from child to child. Four children 50 apart
  // span 3 * 50 = 150, so the first goes to 75 and the rest to 25, -25 and -75; a single child
  // goes to 0 whatever the spacing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    GroupLayout& layout = Build(c.count, c.type, c.spacing);
    // Long enough for the staggered starts as well as the moves: the fourth child does not set off
    // until 0.3 s.
    host->Seconds(1.5f);
    ASSERT_EQ(layout.childList.size(), c.targets.size());
    for (std::size_t i = 0; i < c.targets.size(); ++i) {
      const engine::Vec3 p = children[i]->localPosition();
      if (c.type == ::LayoutType::HORIZONTAL) {
        EXPECT_FLOAT_EQ(p.x, c.targets[i]) << i;
        EXPECT_FLOAT_EQ(p.y, 9) << i;  // back where it was after the snap
      } else {
        EXPECT_FLOAT_EQ(p.x, 7) << i;
        EXPECT_FLOAT_EQ(p.y, c.targets[i]) << i;
      }
      EXPECT_FLOAT_EQ(p.z, 1) << i;
      EXPECT_EQ(layout.childList[i], children[i]);
    }
  }
}

TEST_F(GroupLayoutTest, ChildrenStartOneTenthOfASecondApart) {
  Build(3, ::LayoutType::HORIZONTAL, 100);
  // -1 means not moved yet; once a frame number is stored it is kept, so later movement does not
  // overwrite it.
  std::vector<int> firstMove(3, -1);
  for (int frame = 1; frame <= 30; ++frame) {
    host->Frame();
    for (int i = 0; i < 3; ++i)
      if (firstMove[i] < 0 && children[i]->localPosition().x != 7) firstMove[i] = frame;
  }
  // Delays 0, 0.1 and 0.2 s: six frames apart, the first in the frame it was arranged in.
  EXPECT_EQ(firstMove, (std::vector<int>{1, 7, 13}));
}

TEST_F(GroupLayoutTest, AHiddenChildIsNeitherMovedNorCounted) {
  GroupLayout& layout = Build(3, ::LayoutType::HORIZONTAL, 100, {1});
  host->Seconds(1.5f);
  EXPECT_EQ(layout.childList, (std::vector<engine::Node*>{children[0], children[2]}));
  // Two visible children span 100 and land at 50 and -50. Had the hidden one been counted, they
  // would be at 100 and -100.
  EXPECT_FLOAT_EQ(children[0]->localPosition().x, 50);
  EXPECT_FLOAT_EQ(children[2]->localPosition().x, -50);
  EXPECT_EQ(children[1]->localPosition(), (engine::Vec3{7, 9, 1}));
}

TEST_F(GroupLayoutTest, LayoutNoneMovesNothingAndKeepsTheLastList) {
  GroupLayout& layout = Build(2, ::LayoutType::VERTICAL, 10);
  host->Seconds(1);
  // A copy, not a reference, so a list rebuilt by UpdatePosition would show up as a difference.
  const auto before = layout.childList;
  layout.LayoutType = ::LayoutType::NONE;
  engine::Node& late = Row().CreateChild("late");
  late.SetLocalPosition({3, 3, 3});
  children[0]->SetLocalPosition({1, 2, 3});
  // With NONE even an explicit call neither rebuilds the list nor starts a move, so the late child
  // stays out and the displaced first child is not pulled back.
  layout.UpdatePosition();
  host->Seconds(1);
  EXPECT_EQ(layout.childList, before);
  EXPECT_EQ(children[0]->localPosition(), (engine::Vec3{1, 2, 3}));
  EXPECT_EQ(late.localPosition(), (engine::Vec3{3, 3, 3}));
}

TEST_F(GroupLayoutTest, AnUpdatingLayoutSettlesAndTakesInChildrenShownLater) {
  for (auto type : {::LayoutType::VERTICAL, ::LayoutType::HORIZONTAL}) {
    SCOPED_TRACE(static_cast<int>(type));
    GroupLayout& layout = Build(3, type, 50, {2}, /*isUpdate=*/true);
    host->Seconds(1);
    // An updating layout must not start new moves while its targets stay the same; if it did, some
    // tween would still be active here.
    EXPECT_EQ(host->engine.tweens().ActiveCount(), 0u) << "settled";
    // No call to UpdatePosition follows: the layout has to notice the third child itself. The
    // first two then move from 25 and -25 to 50 and 0, and the new one goes to -50.
    children[2]->SetActive(true);
    host->Seconds(1.5f);
    ASSERT_EQ(layout.childList.size(), 3u);
    const float targets[] = {50, 0, -50};
    for (int i = 0; i < 3; ++i) {
      const engine::Vec3 p = children[i]->localPosition();
      EXPECT_FLOAT_EQ(type == ::LayoutType::VERTICAL ? p.y : p.x, targets[i]) << i;
      EXPECT_FLOAT_EQ(type == ::LayoutType::VERTICAL ? p.x : p.y,
                      type == ::LayoutType::VERTICAL ? 7 : 9)
          << i;
    }
    // A changed spacing is picked up the same way: three children 20 apart span 40, so the first
    // settles at 20.
    layout.Spacing = 20;
    host->Seconds(1.5f);
    EXPECT_FLOAT_EQ(type == ::LayoutType::VERTICAL ? children[0]->localPosition().y
                                                   : children[0]->localPosition().x,
                    20);
  }
}

}  // namespace
