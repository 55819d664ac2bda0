// Levels 37-78, easy to medium: household objects, food, tools, plants and clothing. Picture
// space: 512 x 512, y down; angles in degrees with 0 = right and 90 = down. The list at the
// bottom is the play order, easiest first (see the curve in docs/levels.md).
#include <cmath>

#include "levelgen/art.h"
#include "levelgen/kit.h"

namespace levelgen {
namespace {

// Builds forty-two pictures out of hard-coded shapes and hands them over as one ordered list. A
// drawing function gets a Drawing from Make(), fills two lists and returns it by value: base holds
// what is there from the start, missing holds the part named in Make()'s third argument. The
// functions share no state, so one picture can change without touching another. Push order matters
// within a list, because details such as highlights, labels and holes are laid over the larger
// shape pushed before them. Both lists share the same picture coordinates, so moving a base shape
// means moving the missing part that meets it.
constexpr const char* kSteel = "#8a9099";
constexpr const char* kDough = "#d9a066";
constexpr const char* kGold = "#e0a800";

Drawing FryingPan() {
  Drawing d = Make("fryingpan", "frying pan", "handle");
  Pt c{206, 256};
  // The base is two discs on one centre: the smaller steel one must come second, or the charcoal
  // one would hide it. What stays visible of the first is a rim of 134 - 104 = 30 units.
  d.base.push_back(Circle(c, 134, Fill(kCharcoal)));
  d.base.push_back(Circle(c, 104, FillOnly(kSteel)));
  d.base.push_back(PathBuilder().Arc(c, 80, 200, 250).Build(Stroke(kGrey, 10)));
  // The pan's right edge is at 206 + 134 = 340, so a handle starting at 344 leaves 4 units between
  // the two shapes. Change the centre or the radius and this x has to follow.
  d.missing.push_back(Rect(344, 240, 128, 32, Fill(kBrown)));
  return d;
}

Drawing Hammer() {
  Drawing d = Make("hammer", "hammer", "handle");
  d.base.push_back(
      Polygon({{130, 96}, {330, 96}, {384, 120}, {384, 156}, {330, 180}, {130, 180}}, Fill(kGrey)));
  d.base.push_back(Line({150, 120}, {150, 156}, Stroke(kSteel, 8)));
  d.missing.push_back(Rect(232, 184, 48, 272, Fill(kBrown)));
  // The grip shares the handle's x and width and ends at the same y (384 + 72 = 184 + 272 = 456).
  // It is part of the handle, so it belongs in missing too, pushed second to lie on top.
  d.missing.push_back(Rect(232, 384, 48, 72, FillOnly(kRed)));
  return d;
}

Drawing Lollipop() {
  Drawing d = Make("lollipop", "lollipop", "stick");
  Pt c{256, 186};
  d.base.push_back(Circle(c, 124, Fill(kPink)));
  PathBuilder swirl;
  // Three half turns make the spiral. Each starts at the angle where the last one stopped, but 30
  // units nearer the centre: radius 96 from 0 to 180, 66 from 180 to 360, 36 from 360 to 540.
  // Letting the angles run past 360 keeps the direction of travel the same.
  for (int i = 0; i < 3; ++i) swirl.Arc(c, 96 - i * 30, i * 180.0, i * 180.0 + 180);
  d.base.push_back(swirl.Build(Stroke(kRed, 14)));
  d.missing.push_back(Rect(242, 314, 28, 160, Fill(kWhite)));
  return d;
}

Drawing Broom() {
  Drawing d = Make("broom", "broom", "handle");
  d.base.push_back(Polygon({{214, 336}, {298, 336}, {374, 464}, {138, 464}}, Fill(kYellow)));
  // The bristle lines fan out because the top end uses only 0.4 of the offset: for x = -60 the
  // line goes from x 232 down to x 196, following the slope of the yellow shape.
  for (double x : {-60.0, -20.0, 20.0, 60.0})
    d.base.push_back(Line({256 + x * 0.4, 350}, {256 + x, 450}, Stroke(kOrange, 6)));
  // Pushed after the bristles so that it covers their top edge at y 336. The handle ends at 40 +
  // 266 = 306, 4 units above this band.
  d.base.push_back(Rect(206, 310, 100, 30, Fill(kRed)));
  d.missing.push_back(Rect(242, 40, 28, 266, Fill(kBrown)));
  return d;
}

Drawing Bucket() {
  Drawing d = Make("bucket", "bucket", "handle");
  d.base.push_back(Polygon({{150, 220}, {362, 220}, {330, 450}, {182, 450}}, Fill(kBlue)));
  d.base.push_back(Rect(138, 204, 236, 28, Fill(kBlue), 10));
  d.base.push_back(Line({180, 300}, {332, 300}, Stroke(kSky, 8)));
  // Going from 180 to 360 passes 270, which is up, so this is the upper half circle. With radius
  // 122 it ends at x 134 and 378, 4 units outside the rim, which spans 138 to 374.
  d.missing.push_back(PathBuilder().Arc({256, 220}, 122, 180, 360).Build(Ink(12)));
  return d;
}

Drawing WineGlass() {
  Drawing d = Make("wineglass", "wine glass", "stem");
  // The arc starts where the right wall ends (256 + 96 = 352) and runs through 90, which is down,
  // to x 160, where Z() closes the left wall. Wall x, centre and radius have to change together.
  d.base.push_back(PathBuilder()
                       .M({160, 70})
                       .L({352, 70})
                       .L({352, 150})
                       .Arc({256, 150}, 96, 0, 180)
                       .Z()
                       .Build(Fill(kSky)));
  // The same outline drawn smaller, with radius 84 about a centre 10 units lower. Its lowest point
  // is 244, against 246 for the glass, so the red stays inside the bowl.
  d.base.push_back(PathBuilder()
                       .M({172, 160})
                       .L({340, 160})
                       .Arc({256, 160}, 84, 0, 180)
                       .Z()
                       .Build(FillOnly(kRed)));
  d.base.push_back(Ellipse({256, 444}, 92, 18, Fill(kSky)));
  d.missing.push_back(Rect(244, 250, 24, 178, Fill(kSky)));
  return d;
}

Drawing Mushroom() {
  Drawing d = Make("mushroom", "mushroom", "cap");
  d.base.push_back(Line({70, 446}, {442, 446}, Stroke(kDarkGreen, 10)));
  d.base.push_back(Polygon({{206, 446}, {306, 446}, {290, 262}, {222, 262}}, Fill(kCream)));
  // Z() closes the half circle along its flat underside at y 276. That is 14 units below the top
  // of the stalk at 262, so the cap overlaps the stalk instead of resting on its edge.
  d.missing.push_back(PathBuilder().Arc({256, 276}, 160, 180, 360).Z().Build(Fill(kRed)));
  // Only the first element names its type; it fixes the element type of the whole list, which lets
  // the others be bare braces. Writing 22.0 rather than 22 is what makes the radius a double. The
  // spots have to stay inside the cap: the one at (296, 164) reaches about 119 + 26 = 145 of its
  // 160 units.
  for (auto [p, r] : {std::pair{Pt{196, 200}, 22.0},
                      {Pt{296, 164}, 26.0},
                      {Pt{344, 236}, 18.0},
                      {Pt{250, 240}, 14.0}}) {
    d.missing.push_back(Circle(p, r, FillOnly(kWhite)));
  }
  return d;
}

Drawing Axe() {
  Drawing d = Make("axe", "axe", "blade");
  d.base.push_back(Rect(226, 70, 40, 390, Fill(kBrown), 16));
  // An open polyline, so no outline is drawn between its last and first points. That open side
  // lies at x 268, just right of the handle's edge at 226 + 40 = 266. Other parts here that attach
  // to a base shape leave the joining side open in the same way.
  d.missing.push_back(
      Polyline({{268, 96}, {380, 62}, {412, 150}, {384, 236}, {268, 204}}, Fill(kGrey)));
  return d;
}

Drawing Padlock() {
  Drawing d = Make("padlock", "padlock", "shackle");
  d.base.push_back(Rect(128, 236, 256, 214, Fill(kYellow), 26));
  d.base.push_back(Circle({256, 322}, 22, Fill(kInk)));
  d.base.push_back(Polygon({{246, 330}, {266, 330}, {274, 388}, {238, 388}}, FillOnly(kInk)));
  // The two straight legs meet the arc exactly at its ends, x 256 - 80 = 176 and 256 + 80 = 336.
  // There is no Z(), since closing the path would draw a bar across the bottom of the shackle.
  d.missing.push_back(PathBuilder()
                          .M({176, 230})
                          .L({176, 150})
                          .Arc({256, 150}, 80, 180, 360)
                          .L({336, 230})
                          .Build(Stroke(kSteel, 26)));
  return d;
}

Drawing Handbag() {
  Drawing d = Make("handbag", "handbag", "strap");
  d.base.push_back(Polygon({{124, 236}, {388, 236}, {424, 446}, {88, 446}}, Fill(kPurple)));
  d.base.push_back(Line({110, 320}, {402, 320}, Ink(6)));
  d.base.push_back(Rect(236, 306, 40, 34, Fill(kYellow)));
  d.missing.push_back(PathBuilder()
                          .M({176, 238})
                          .Arc({256, 238}, 80, 180, 360)
                          .L({336, 238})
                          .Build(Stroke(kBrown, 16)));
  return d;
}

Drawing Cactus() {
  Drawing d = Make("cactus", "cactus", "arm");
  d.base.push_back(Polygon({{150, 380}, {362, 380}, {338, 470}, {174, 470}}, Fill(kOrange)));
  d.base.push_back(PathBuilder()
                       .M({214, 382})
                       .L({214, 140})
                       .Arc({256, 140}, 42, 180, 360)
                       .L({298, 382})
                       .Build(Fill(kGreen)));
  // The arm is a bent tube whose corners join only if the arc centres fit the lines: (140, 278)
  // with radius 22 takes the path from (140, 300) to (118, 278). The path is left open at x 216, 2
  // units inside the trunk's left edge at 214, and comes after the trunk, so no outline separates
  // arm from trunk.
  d.base.push_back(PathBuilder()
                       .M({216, 300})
                       .L({140, 300})
                       .Arc({140, 278}, 22, 90, 180)
                       .L({118, 200})
                       .Arc({140, 200}, 22, 180, 360)
                       .L({162, 262})
                       .L({216, 262})
                       .Build(Fill(kGreen)));
  // Opens onto the trunk at x 296, again 2 units inside its edge, here 298. The last arc rounds
  // the elbow: centre (370, 250) and radius 34 lead from (404, 250) down to (370, 284), level with
  // the final line.
  d.missing.push_back(PathBuilder()
                          .M({296, 250})
                          .L({356, 250})
                          .L({356, 170})
                          .Arc({380, 170}, 24, 180, 360)
                          .L({404, 250})
                          .Arc({370, 250}, 34, 0, 90)
                          .L({296, 284})
                          .Build(Fill(kGreen)));
  return d;
}

Drawing Jar() {
  Drawing d = Make("jar", "jam jar", "lid");
  d.base.push_back(Rect(144, 192, 224, 262, Fill(kSky), 30));
  d.base.push_back(Rect(160, 240, 192, 200, FillOnly(kRed), 20));
  d.base.push_back(Rect(186, 290, 140, 84, Fill(kWhite), 8));
  d.missing.push_back(Rect(156, 128, 200, 52, Fill(kGold)));
  d.missing.push_back(Line({176, 154}, {336, 154}, Stroke(kYellow, 8)));
  return d;
}

Drawing Screwdriver() {
  Drawing d = Make("screwdriver", "screwdriver", "shaft");
  d.base.push_back(Rect(56, 222, 150, 68, Fill(kRed), 24));
  d.base.push_back(Line({84, 244}, {178, 244}, Stroke(kPink, 8)));
  d.missing.push_back(
      Polyline({{208, 242}, {430, 242}, {456, 256}, {430, 270}, {208, 270}}, Fill(kGrey)));
  return d;
}

Drawing Spoon() {
  Drawing d = Make("spoon", "spoon", "bowl");
  d.base.push_back(Rect(242, 250, 28, 216, Fill(kGrey), 14));
  // The bowl reaches down to 162 + 96 = 258 and the handle starts at 250, so the two overlap by 8
  // units.
  d.missing.push_back(Ellipse({256, 162}, 68, 96, Fill(kGrey)));
  d.missing.push_back(Ellipse({236, 140}, 18, 36, FillOnly(kWhite)));
  return d;
}

Drawing Chair() {
  Drawing d = Make("chair", "chair", "backrest");
  // A floor line of width 8 centred on y 452 has its upper edge at 448, which is where both legs
  // end (300 + 148).
  d.base.push_back(Line({60, 452}, {452, 452}, Stroke(kCharcoal, 8)));
  d.base.push_back(Rect(150, 300, 26, 148, Fill(kBrown)));
  d.base.push_back(Rect(338, 300, 26, 148, Fill(kBrown)));
  d.base.push_back(Rect(130, 276, 252, 30, Fill(kOrange)));
  d.missing.push_back(Polyline({{340, 274}, {340, 70}, {380, 70}, {380, 274}}, Fill(kBrown)));
  return d;
}

Drawing Bottle() {
  Drawing d = Make("bottle", "bottle", "neck");
  d.base.push_back(Rect(178, 226, 156, 234, Fill(kGreen), 30));
  d.base.push_back(Rect(178, 300, 156, 90, Fill(kCream)));
  // Traced up the left side, across the top and down the right, mirrored about x 256. The open
  // ends at y 228 lie 2 units below the top of the body at 226, so neck and body join without a
  // line between them.
  d.missing.push_back(Polyline({{214, 228},
                                {214, 176},
                                {236, 134},
                                {236, 70},
                                {276, 70},
                                {276, 134},
                                {298, 176},
                                {298, 228}},
                               Fill(kGreen)));
  d.missing.push_back(Rect(232, 56, 48, 30, FillOnly(kRed)));
  return d;
}

Drawing Carrot() {
  Drawing d = Make("carrot", "carrot", "leaves");
  d.base.push_back(Polygon({{186, 190}, {326, 190}, {256, 474}}, Fill(kOrange)));
  // Three short creases given as y, start x and end x. They have to respect the taper: at y 370
  // the carrot's left edge has already moved in to about x 230, and that crease starts at 232.
  for (auto [y, x0, x1] :
       {std::tuple{250.0, 206.0, 244.0}, {310.0, 270.0, 298.0}, {370.0, 232.0, 258.0}}) {
    d.base.push_back(Line({x0, y}, {x1, y}, Ink(6)));
  }
  d.missing.push_back(Lens({222, 190}, {160, 80}, 80, Fill(kGreen)));
  d.missing.push_back(Lens({256, 186}, {256, 50}, 90, Fill(kGreen)));
  d.missing.push_back(Lens({290, 190}, {352, 80}, 80, Fill(kGreen)));
  return d;
}

Drawing TopHat() {
  Drawing d = Make("tophat", "top hat", "brim");
  d.base.push_back(Rect(176, 100, 160, 236, Fill(kNavy)));
  d.base.push_back(Rect(176, 286, 160, 34, Fill(kRed)));
  // Centred on y 350 with a half height of 30, the brim begins at 320, just where the red band
  // ends (286 + 34), and hides the lowest 16 units of the crown.
  d.missing.push_back(Ellipse({256, 350}, 170, 30, Fill(kNavy)));
  return d;
}

Drawing Cap() {
  Drawing d = Make("cap", "baseball cap", "peak");
  d.base.push_back(PathBuilder().Arc({220, 310}, 140, 180, 360).Z().Build(Fill(kBlue)));
  d.base.push_back(Circle({220, 166}, 12, Fill(kBlue)));
  d.base.push_back(Line({220, 178}, {220, 306}, Ink(6)));
  // The peak starts at x 356, a little inside the dome, whose edge at y 292 is near x 359. Its
  // rounded tip goes from -90 (up) through 0 (right) to 90 (down), so it bulges away from the
  // dome.
  d.missing.push_back(PathBuilder()
                          .M({356, 292})
                          .L({452, 300})
                          .Arc({452, 318}, 18, -90, 90)
                          .L({356, 330})
                          .Build(Fill(kNavy)));
  return d;
}

Drawing TShirt() {
  Drawing d = Make("tshirt", "T-shirt", "sleeve");
  // This sleeve stays in the base and the other one is missing. The two are mirror images about x
  // 256, so matching x values add up to 512 (174 and 338, 96 and 416, 136 and 376); reshape one
  // and the other needs the same change. It comes before the body, which is then laid over the
  // shoulder seam.
  d.base.push_back(Polyline({{174, 140}, {96, 210}, {136, 262}, {174, 232}}, Fill(kRed)));
  d.base.push_back(Polygon({{174, 140}, {222, 110}, {290, 110}, {338, 140}, {338, 450}, {174, 450}},
                           Fill(kRed)));
  d.base.push_back(PathBuilder().Arc({256, 110}, 34, 0, 180).Build(Ink(8)));
  d.missing.push_back(Polyline({{338, 140}, {416, 210}, {376, 262}, {338, 232}}, Fill(kRed)));
  return d;
}

Drawing Mitten() {
  Drawing d = Make("mitten", "mitten", "thumb");
  d.base.push_back(PathBuilder()
                       .M({176, 420})
                       .L({176, 190})
                       .Arc({256, 190}, 80, 180, 360)
                       .L({336, 420})
                       .Z()
                       .Build(Fill(kRed)));
  d.base.push_back(Rect(162, 396, 188, 64, Fill(kWhite), 14));
  d.base.push_back(Line({196, 220}, {196, 300}, Stroke(kPink, 8)));
  // The thumb's round end is a half turn from 132 to 312, passing left and then up. At 132 degrees
  // the circle is at about (120.6, 299.8), which is why the line before it aims at (120, 300).
  // Moving the centre or turning the arc means working that point out again.
  d.missing.push_back(PathBuilder()
                          .M({178, 350})
                          .L({120, 300})
                          .Arc({142, 276}, 32, 132, 312)
                          .L({178, 276})
                          .Build(Fill(kRed)));
  return d;
}

Drawing Paintbrush() {
  Drawing d = Make("paintbrush", "paintbrush", "bristles");
  d.base.push_back(Rect(238, 270, 36, 196, Fill(kBrown), 16));
  d.base.push_back(Rect(230, 206, 52, 68, Fill(kGrey)));
  d.missing.push_back(
      Polyline({{234, 204}, {214, 124}, {256, 50}, {298, 124}, {278, 204}}, Fill(kBlue)));
  return d;
}

Drawing Strawberry() {
  Drawing d = Make("strawberry", "strawberry", "leaves");
  d.base.push_back(
      PathBuilder().Arc({256, 236}, 134, 180, 360).L({256, 470}).Z().Build(Fill(kRed)));
  for (Pt p : {Pt{196, 240}, Pt{256, 220}, Pt{316, 240}, Pt{226, 300}, Pt{286, 300}, Pt{256, 370},
               Pt{176, 190}, Pt{336, 190}}) {
    d.base.push_back(Ellipse(p, 5, 8, FillOnly(kYellow)));
  }
  d.missing.push_back(Polygon(Star({256, 116}, 76, 30, 6, -90), Fill(kGreen)));
  d.missing.push_back(Line({256, 76}, {266, 40}, Stroke(kDarkGreen, 10)));
  return d;
}

Drawing Watermelon() {
  Drawing d = Make("watermelon", "watermelon slice", "rind");
  Pt c{256, 180};
  // The flesh ends at radius 176. The rind, on the same centre, is a 24-wide stroke at radius 196
  // and covers 184 to 208, which leaves a band of 8 units between them.
  d.base.push_back(
      PathBuilder().M({80, 180}).L({432, 180}).Arc(c, 176, 0, 180).Z().Build(FillOnly(kRed)));
  for (Pt p : {Pt{180, 240}, Pt{256, 270}, Pt{332, 240}, Pt{218, 310}, Pt{294, 310}})
    d.base.push_back(Ellipse(p, 7, 11, Fill(kInk, 4)));
  d.missing.push_back(PathBuilder().Arc(c, 196, 0, 180).Build(Stroke(kDarkGreen, 24)));
  return d;
}

Drawing Tie() {
  Drawing d = Make("tie", "necktie", "blade");
  d.base.push_back(Polyline({{150, 60}, {226, 100}, {256, 60}, {286, 100}, {362, 60}}, Ink(8)));
  d.base.push_back(Polygon({{226, 96}, {286, 96}, {274, 146}, {238, 146}}, Fill(kRed)));
  d.missing.push_back(
      Polyline({{238, 148}, {204, 384}, {256, 446}, {308, 384}, {274, 148}}, Fill(kRed)));
  d.missing.push_back(Polygon({{226, 248}, {286, 208}, {290, 222}, {226, 264}}, FillOnly(kYellow)));
  d.missing.push_back(Polygon({{216, 330}, {296, 278}, {300, 294}, {218, 346}}, FillOnly(kYellow)));
  return d;
}

Drawing Headphones() {
  Drawing d = Make("headphones", "headphones", "headband");
  d.base.push_back(Rect(96, 262, 68, 124, Fill(kNavy), 24));
  d.base.push_back(Rect(348, 262, 68, 124, Fill(kNavy), 24));
  d.base.push_back(Rect(150, 282, 24, 84, Fill(kGrey), 8));
  d.base.push_back(Rect(338, 282, 24, 84, Fill(kGrey), 8));
  // The band's ends stand over the middle of the ear cups: 96 + 34 = 130 and 348 + 34 = 382, which
  // are also 256 minus and plus the radius 126. They stop at y 258, 4 units above the cups.
  d.missing.push_back(PathBuilder()
                          .M({130, 258})
                          .L({130, 236})
                          .Arc({256, 236}, 126, 180, 360)
                          .L({382, 258})
                          .Build(Stroke(kCharcoal, 20)));
  return d;
}

Drawing Scissors() {
  Drawing d = Make("scissors", "scissors", "blade");
  Pt pivot{256, 256};
  d.base.push_back(Line(pivot, {176, 370}, Stroke(kRed, 16)));
  d.base.push_back(Line(pivot, {336, 370}, Stroke(kRed, 16)));
  d.base.push_back(Circle({170, 390}, 42, Stroke(kRed, 16)));
  d.base.push_back(Circle({342, 390}, 42, Stroke(kRed, 16)));
  d.base.push_back(Polygon({{262, 276}, {160, 70}, {140, 82}, {236, 252}}, Fill(kGrey)));
  // Mirror image of the base blade about x 256. The pivot disc goes into missing after it: both
  // blades cross at that point, and a disc in the base would lie under this blade.
  d.missing.push_back(Polygon({{250, 276}, {352, 70}, {372, 82}, {276, 252}}, Fill(kGrey)));
  d.missing.push_back(Circle(pivot, 9, FillOnly(kInk)));
  return d;
}

Drawing Fork() {
  Drawing d = Make("fork", "fork", "prongs");
  d.base.push_back(Rect(242, 282, 28, 184, Fill(kGrey), 14));
  // The bowl of the fork is a half circle drawn as two quarter arcs with a detour at the bottom:
  // from (256, 276) down to (256, 296) and back. The outline of that spur bridges the gap to the
  // handle, which starts at y 282.
  d.base.push_back(PathBuilder()
                       .M({186, 206})
                       .L({326, 206})
                       .Arc({256, 206}, 70, 0, 90)
                       .L({256, 296})
                       .Arc({256, 206}, 70, 90, 180)
                       .Z()
                       .Build(Fill(kGrey)));
  for (double x : {194, 234, 278, 318})
    d.missing.push_back(Line({x, 198}, {x, 64}, Stroke(kSteel, 14)));
  return d;
}

Drawing Saw() {
  Drawing d = Make("saw", "saw", "teeth");
  // Left open along its lower edge, from (456, 250) back to (150, 300), because the missing teeth
  // form that edge.
  d.base.push_back(Polyline({{150, 300}, {150, 176}, {456, 206}, {456, 250}}, Fill(kGrey)));
  d.base.push_back(Rect(50, 168, 110, 146, Fill(kRed), 28));
  d.base.push_back(Rect(78, 210, 54, 60, Fill(kPaper), 14));
  std::vector<Pt> teeth;
  const int n = 11;
  // Walks 2n + 1 = 23 points along the blade's lower edge, from (150, 300) to (456, 250), and
  // drops each odd one by 30 to make 11 teeth. The first and last index are even, so the row
  // begins and ends exactly on the blade. The numbers 306 and 50 are the blade's run and rise and
  // must match its corners.
  for (int i = 0; i <= 2 * n; ++i) {
    double t = static_cast<double>(i) / (2 * n);
    Pt on{150 + t * 306, 300 - t * 50};
    if (i % 2) on.y += 30;
    teeth.push_back(on);
  }
  d.missing.push_back(Polyline(teeth, Fill(kGrey)));
  return d;
}

Drawing Hanger() {
  Drawing d = Make("hanger", "coat hanger", "hook");
  d.base.push_back(Polygon({{256, 206}, {452, 350}, {60, 350}}, Stroke(kBrown, 14)));
  // A decreasing angle turns the arc the other way: from (256, 120) up over the top, down the left
  // side and 20 degrees beyond, ending near (186, 132), so the tip curls slightly under.
  d.missing.push_back(PathBuilder()
                          .M({256, 202})
                          .L({256, 120})
                          .Arc({220, 120}, 36, 0, -200)
                          .Build(Stroke(kCharcoal, 12)));
  return d;
}

Drawing Bell() {
  Drawing d = Make("bell", "bell", "clapper");
  d.base.push_back(Circle({256, 108}, 20, Stroke(kGold, 10)));
  d.base.push_back(PathBuilder()
                       .M({144, 376})
                       .L({168, 230})
                       .Arc({256, 230}, 88, 180, 360)
                       .L({368, 376})
                       .Z()
                       .Build(Fill(kYellow)));
  d.base.push_back(Rect(124, 366, 264, 30, Fill(kYellow), 14));
  d.missing.push_back(Circle({256, 432}, 28, Fill(kOrange)));
  return d;
}

Drawing Trophy() {
  Drawing d = Make("trophy", "trophy", "handles");
  d.base.push_back(PathBuilder()
                       .M({160, 90})
                       .L({352, 90})
                       .L({352, 170})
                       .Arc({256, 170}, 96, 0, 180)
                       .Z()
                       .Build(Fill(kYellow)));
  d.base.push_back(Rect(238, 264, 36, 76, Fill(kYellow)));
  d.base.push_back(Rect(184, 336, 144, 40, Fill(kBrown)));
  d.base.push_back(Rect(160, 372, 192, 52, Fill(kBrown)));
  d.base.push_back(Polygon(Star({256, 162}, 34, 14, 5, -90), FillOnly(kGold)));
  // Both handles start at -90, the top, and end at the bottom, but the sign of the sweep picks the
  // side: going down to -270 passes -180 and bulges left, while going up to 90 passes 0 and bulges
  // right.
  d.missing.push_back(PathBuilder().Arc({160, 160}, 50, -90, -270).Build(Stroke(kOrange, 16)));
  d.missing.push_back(PathBuilder().Arc({352, 160}, 50, -90, 90).Build(Stroke(kOrange, 16)));
  return d;
}

Drawing Book() {
  Drawing d = Make("book", "book", "bookmark");
  d.base.push_back(Rect(150, 84, 232, 336, Fill(kWhite), 10));
  d.base.push_back(Rect(130, 72, 222, 336, Fill(kBlue), 10));
  d.base.push_back(Rect(174, 130, 134, 60, Fill(kYellow), 8));
  d.base.push_back(Line({150, 76}, {150, 404}, Stroke(kNavy, 10)));
  // Starts at y 412, below the cover's lower edge at 72 + 336 = 408 but above that of the pages at
  // 420, so the ribbon appears to come out from between them. The point at y 460 cuts the notch
  // into its end.
  d.missing.push_back(
      Polyline({{282, 412}, {282, 480}, {302, 460}, {322, 480}, {322, 412}}, Fill(kRed)));
  return d;
}

Drawing PictureFrame() {
  Drawing d = Make("frame", "picture frame", "hanging wire");
  d.base.push_back(Rect(110, 190, 292, 236, Fill(kBrown)));
  d.base.push_back(Rect(138, 218, 236, 180, FillOnly(kSky)));
  d.base.push_back(
      Polygon({{138, 398}, {220, 290}, {280, 360}, {320, 316}, {374, 398}}, FillOnly(kGreen)));
  d.base.push_back(Circle({322, 262}, 20, FillOnly(kYellow)));
  d.missing.push_back(Polyline({{144, 194}, {256, 76}, {368, 194}}, Ink(6)));
  d.missing.push_back(Circle({256, 74}, 10, FillOnly(kCharcoal)));
  return d;
}

Drawing PaperClip() {
  Drawing d = Make("paperclip", "clipped papers", "paper clip");
  d.base.push_back(Rect(138, 182, 280, 296, Fill(kCream)));
  d.base.push_back(Rect(110, 160, 280, 296, Fill(kWhite)));
  for (double y : {230, 270, 310, 350, 390})
    d.base.push_back(Line({140, y}, {360, y}, Stroke(kSky, 6)));
  d.base.push_back(Line({140, 430}, {260, 430}, Stroke(kSky, 6)));
  // Wire runs 12 and 24 units apart, joined by half turns.
  d.missing.push_back(PathBuilder()
                          .M({318, 140})
                          .L({318, 280})
                          .Arc({330, 280}, 12, 180, 0)
                          .L({342, 110})
                          .Arc({324, 110}, 18, 0, -180)
                          .L({306, 300})
                          .Arc({330, 300}, 24, 180, 0)
                          .L({354, 140})
                          .Build(Stroke(kNavy, 8)));
  return d;
}

Drawing Wrench() {
  Drawing d = Make("wrench", "spanner", "jaw");
  d.base.push_back(Rect(56, 236, 300, 40, Fill(kGrey), 20));
  d.base.push_back(Circle({90, 256}, 10, Fill(kPaper)));
  Pt c{404, 256};
  double r = 58;
  double slot = 18;
  // Finds the angle at which the head's circle is 18 units above or below its centre line: asin(18
  // / 58) is about 18.1 degrees. The next line does the same for half the handle's height, 20
  // units, and gets about 20.2. Both lengths must stay below r, or asin has no result.
  double aSlot = Deg(std::asin(slot / r));
  double aHandle = Deg(std::asin(20 / r));
  Pt topOut = On(c, r, 360 - aSlot), botOut = On(c, r, aSlot);
  // Runs over the top of the head, into the slot as far as x 410, out again and back underneath.
  // The start and end points fall at y 236 and 276, the handle's edges, and x near 350, inside the
  // handle's end at 356; the path stays open there so that no line crosses the joint.
  d.missing.push_back(PathBuilder()
                          .Arc(c, r, 180 + aHandle, 360 - aSlot)
                          .L({410, topOut.y})
                          .L({410, botOut.y})
                          .L(botOut)
                          .Arc(c, r, aSlot, 180 - aHandle)
                          .Build(Fill(kGrey)));
  return d;
}

Drawing LightBulb() {
  Drawing d = Make("lightbulb", "light bulb", "filament");
  Pt c{256, 196};
  // The arc sweeps 288 degrees, through left, top and right. Its end is written as 414, not 54,
  // because 126 to 54 would take the short way round the bottom. Both ends lie at y 293, evenly
  // placed about x 256, and lines lead from there to the neck.
  d.base.push_back(PathBuilder()
                       .M({216, 330})
                       .L({210, 290})
                       .Arc(c, 120, 126, 414)
                       .L({296, 330})
                       .Z()
                       .Build(Fill(kYellow)));
  d.base.push_back(Rect(206, 326, 100, 76, Fill(kGrey), 8));
  for (double y : {350, 376}) d.base.push_back(Line({210, y}, {302, y}, Ink(6)));
  d.base.push_back(Rect(236, 402, 40, 26, Fill(kCharcoal), 8));
  d.missing.push_back(
      Polyline({{234, 322}, {234, 220}, {246, 196}, {256, 220}, {266, 196}, {278, 220}, {278, 322}},
               Ink(8)));
  return d;
}

Drawing Sneaker() {
  Drawing d = Make("sneaker", "trainer", "shoelace");
  d.base.push_back(
      Polygon({{66, 392}, {66, 300}, {190, 206}, {268, 206}, {322, 290}, {430, 312}, {454, 392}},
              Fill(kBlue)));
  d.base.push_back(Rect(54, 388, 412, 40, Fill(kWhite), 16));
  d.base.push_back(Line({330, 300}, {350, 388}, Stroke(kNavy, 8)));
  // Two rows of three eyelets. The lace below goes through these same six points, switching rows
  // at each step, so moving an eyelet means changing its point there as well.
  for (Pt p : {Pt{206, 236}, Pt{228, 270}, Pt{250, 304}, Pt{250, 226}, Pt{272, 260}, Pt{294, 292}})
    d.base.push_back(Circle(p, 7, Fill(kWhite, 4)));
  d.missing.push_back(
      Polyline({{206, 236}, {250, 226}, {228, 270}, {272, 260}, {250, 304}, {294, 292}},
               Stroke(kYellow, 8)));
  d.missing.push_back(Lens({206, 236}, {150, 176}, 48, Stroke(kYellow, 8)));
  return d;
}

// A coiled cord: a ripple along an arc.
std::vector<Pt> Coil(Pt c, double r, double a0, double a1, double amplitude, int turns) {
  // Samples 161 points while the angle goes evenly from a0 to a1 and a sine wave pushes the radius
  // in and out. As turns is a whole number, the wave is zero at both ends, so the cord starts and
  // stops exactly on the plain arc. The sample count is fixed: 7 turns get about 23 points each,
  // and many more turns would look angular.
  std::vector<Pt> out;
  const int samples = 160;
  for (int i = 0; i <= samples; ++i) {
    double t = static_cast<double>(i) / samples;
    double rr = r + amplitude * std::sin(2 * kPi * turns * t);
    out.push_back(On(c, rr, a0 + (a1 - a0) * t));
  }
  return out;
}

Drawing Telephone() {
  Drawing d = Make("telephone", "telephone", "coiled cord");
  d.base.push_back(Polygon({{150, 300}, {392, 300}, {430, 446}, {112, 446}}, Fill(kRed)));
  d.base.push_back(Circle({272, 376}, 46, Fill(kWhite)));
  d.base.push_back(Circle({272, 376}, 12, Fill(kRed, 4)));
  d.base.push_back(Rect(130, 224, 300, 56, Fill(kRed), 28));
  // The radius swings between 84 and 108 about (140, 334). From 106 to 250 degrees the cord leaves
  // the body's lower left corner near (114, 426), bows out to the left and comes back near (107,
  // 244), beside the left end of the handset.
  d.missing.push_back(Polyline(Coil({140, 334}, 96, 106, 250, 12, 7), Ink(6)));
  return d;
}

Drawing Cupcake() {
  Drawing d = Make("cupcake", "cupcake", "cherry");
  d.base.push_back(Polygon({{160, 300}, {352, 300}, {324, 454}, {188, 454}}, Fill(kPink)));
  for (double x : {208, 256, 304})
    d.base.push_back(Line({x, 306}, {x + (x - 256) * 0.2, 448}, Stroke(kRed, 6)));
  PathBuilder frosting;
  frosting.M({150, 304});
  // The arcs have radius 24 and centres 48 apart (186, 234, 282, 330), so each begins where the
  // last one ended and together they cover x 162 to 354. Passing through 270, they cut arches
  // upward into the lower edge of the frosting.
  for (double cx : {174, 222, 270, 318}) frosting.Arc({cx + 12, 304}, 24, 180, 360);
  frosting.L({362, 304});
  // Goes back from right to left over the top: the negative sweep from 0 to -180 passes -90, which
  // is up. The highest point is y 194, and the cherry, reaching down to 198, overlaps it slightly.
  frosting.Arc({256, 300}, 106, 0, -180);
  d.base.push_back(frosting.Z().Build(Fill(kWhite)));
  d.missing.push_back(Circle({262, 172}, 26, Fill(kRed)));
  d.missing.push_back(
      PathBuilder().M({268, 148}).Arc({318, 148}, 50, 180, 240).Build(Stroke(kDarkGreen, 8)));
  return d;
}

Drawing Donut() {
  Drawing d = Make("donut", "doughnut", "sprinkles");
  Pt c{256, 256};
  d.base.push_back(Circle(c, 170, Fill(kDough)));
  PathBuilder icing;
  const int bumps = 12;
  for (int i = 0; i < bumps; ++i) {
    double a = i * 360.0 / bumps;
    // Puts twelve bumps 30 degrees apart around a circle of radius 130. Each arc turns 150
    // degrees, from 60 before its outward direction to 90 after it, and the next bump carries on
    // the same path. The outermost reach is 130 + 26 = 156, which leaves a rim of dough inside
    // 170.
    icing.Arc(On(c, 130, a + 15), 26, a - 60 + 15, a + 90 + 15);
  }
  d.base.push_back(icing.Z().Build(Fill(kPink)));
  // The hole is a disc of paper colour and not a cut-out, so it has to come after both the dough
  // and the icing.
  d.base.push_back(Circle(c, 52, Fill(kPaper)));
  const char* colours[] = {kYellow, kBlue, kWhite, kGreen, kPurple};
  // Sprinkles alternate between radius 118 and 86, one every 36 degrees. Five colours over ten
  // sprinkles use each colour twice, and since five is odd, the two land on different rings, on
  // opposite sides of the ring.
  for (int i = 0; i < 10; ++i) {
    double a = i * 36.0 + 10;
    double r = i % 2 ? 86 : 118;
    Pt m = On(c, r, a);
    // An offset of length 14 from the origin, added to and taken from the midpoint, gives a dash
    // 28 long centred on m. The extra 17 degrees per step varies the tilt. At the extremes a
    // dash's centre line reaches from radius 72 to 132, clear of the hole at 52.
    Pt dir = On({0, 0}, 14, a + 60 + i * 17);
    d.missing.push_back(
        Line({m.x - dir.x, m.y - dir.y}, {m.x + dir.x, m.y + dir.y}, Stroke(colours[i % 5], 10)));
  }
  return d;
}

Drawing Sweet() {
  Drawing d = Make("sweet", "wrapped sweet", "wrapper ends");
  d.base.push_back(Ellipse({256, 256}, 96, 70, Fill(kPurple)));
  d.base.push_back(PathBuilder().Arc({256, 256}, 60, 200, 250).Build(Stroke(kWhite, 10)));
  // The open ends at (162, 240) and (162, 272) lie almost on the sweet's outline, which is near x
  // 162.5 at those heights. The second wrapper end is this one mirrored about x 256.
  d.missing.push_back(
      Polyline({{162, 240}, {70, 184}, {88, 256}, {70, 328}, {162, 272}}, Fill(kPurple)));
  d.missing.push_back(
      Polyline({{350, 240}, {442, 184}, {424, 256}, {442, 328}, {350, 272}}, Fill(kPurple)));
  return d;
}

}  // namespace

// Calls each drawing function once and returns the results in list order. A picture's place here
// sets its level number, from 37 for the first to 78 for the last, so inserting or moving an entry
// renumbers those after it. The order of the functions above has no effect, and a new one yields
// no level until it is added here.
std::vector<Drawing> LevelsA() {
  // Easiest first, by the score on the curve (onestroke-levelgen --list).
  return {Axe(),         Tie(),        Spoon(),     Watermelon(), Padlock(),      Bottle(),
          Mushroom(),    Paintbrush(), Chair(),     Hammer(),     Headphones(),   TopHat(),
          Screwdriver(), TShirt(),     Cactus(),    Broom(),      Cap(),          Jar(),
          Wrench(),      Sweet(),      Fork(),      Handbag(),    Bucket(),       FryingPan(),
          Mitten(),      Carrot(),     WineGlass(), Scissors(),   Trophy(),       Hanger(),
          Bell(),        Strawberry(), Saw(),       Book(),       PictureFrame(), PaperClip(),
          Donut(),       Lollipop(),   Cupcake(),   LightBulb(),  Sneaker(),      Telephone()};
}

}  // namespace levelgen
