// Drawings of the catalogue's last stretch, medium to hard: the missing part gets smaller or
// less expected (a beak, a spoke, a rope, the minute hand) or its path longer and curving.
// Picture space: 512 x 512, y down; angles in degrees with 0 = right and 90 = down.
#include "levelgen/levels_b.h"

#include <cmath>

#include "levelgen/kit.h"

namespace levelgen {
namespace {

// A soft blob outlined as one shape: every circle's outline first, then every fill on top,
// so only the outer edge of the union keeps its ink.
void Blob(std::vector<Shape>& out, const std::vector<std::pair<Pt, double>>& circles,
          const char* colour) {
  // The two loops must stay separate. If each circle got its outline and fill together, the ink of
  // a later circle would cross the fill of an earlier one and show inside the union.
  for (const auto& [c, r] : circles) out.push_back(Circle(c, r, Fill(colour)));
  for (const auto& [c, r] : circles) out.push_back(Circle(c, r, FillOnly(colour)));
}

// A thick coloured band with an ink edge (base only: both strokes would carry points).
void Band(std::vector<Shape>& out, const std::vector<Pt>& pts, const char* colour, double width) {
  // The ink goes down first and is 8 wider, so 4 units show on each side of the colour. The
  // snake's 40-wide body lies on a 48-wide ink band.
  out.push_back(Polyline(pts, Ink(width + 8)));
  out.push_back(Polyline(pts, Stroke(colour, width)));
}

// A straight band of the given width from a to b, a fill without a stroke (so no points).
Shape Bar(Pt a, Pt b, double width, const char* colour) {
  // The end points must differ, because the next line divides by len, which is 0 when a equals b.
  double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  // This is the unit normal of a-b scaled to half the width. From (0,0) to (10,0) with width 4,
  // len is 10, nx is 0 and ny is 2, so the corners are (0,2), (10,2), (10,-2) and (0,-2). Walking
  // a+n, b+n, b-n, a-n goes round the band without crossing it.
  double nx = -dy / len * width / 2, ny = dx / len * width / 2;
  return Polygon(
      {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}},
      FillOnly(colour));
}

// A point `along` the direction `degrees` from c and `across` to its right.
Pt Along(Pt c, double degrees, double along, double across) {
  // a is the unit vector of the direction, and (-a.y, a.x) is that vector turned a quarter to the
  // right. With y down, degrees 0 sends `across` downwards, while degrees 90 sends it towards
  // smaller x, so a sail built on this keeps its shape at any angle.
  Pt a = On({0, 0}, 1, degrees);
  return {c.x + a.x * along - a.y * across, c.y + a.y * along + a.x * across};
}

// The builders share one pattern. Make starts the drawing, `base` takes the picture without the
// part, listed from back to front because later shapes cover earlier ones, and `missing` takes the
// part itself. Nothing in `base` may draw the part, and the two lists must meet at the same
// coordinates.
Drawing Turtle() {
  Drawing d = Make("turtle", "turtle", "head");
  d.base.push_back(Line({60, 400}, {452, 400}, Stroke(kDarkGreen, 10)));
  // The legs start at y 300 and are pushed before the yellow rim, which spans 300 to 324 and so
  // hides their upper edges.
  for (double x : {150.0, 310.0}) d.base.push_back(Rect(x, 300, 50, 80, Fill(kGreen), 18));
  d.base.push_back(Polygon({{122, 306}, {84, 330}, {126, 326}}, Fill(kGreen)));
  // From 180 to 360 the arc passes 270, which is up, so this is the upper half disc: x 120 to 392,
  // top at y 174. Z closes it along the flat side that the rim covers later.
  d.base.push_back(PathBuilder().Arc({256, 310}, 136, 180, 360).Z().Build(Fill(kDarkGreen)));
  for (auto [a, b] : {std::pair{Pt{176, 200}, Pt{206, 300}},
                      {Pt{336, 200}, Pt{306, 300}},
                      {Pt{206, 300}, Pt{306, 300}},
                      {Pt{190, 246}, Pt{322, 246}}}) {
    d.base.push_back(Line(a, b, Stroke(kGreen, 8)));
  }
  d.base.push_back(Rect(110, 300, 292, 24, Fill(kYellow), 12));
  Pt h{430, 262};
  double r = 36;
  // Neck and head form one path. The arc runs from 115 down to -160, a sweep of 275 degrees round
  // the front and top of the head. Without Z the path stays open between (402,296) and (402,320),
  // so no ink line separates the neck from the rim, whose right end is also at x 402.
  d.missing.push_back(PathBuilder()
                          .M({402, 320})
                          .L(On(h, r, 115))
                          .Arc(h, r, 115, -160)
                          .L({402, 296})
                          .Build(Fill(kGreen)));
  // The eye belongs to the part because it sits on the head. As a fill without a stroke it adds no
  // points, so the head's outline stays the only path.
  d.missing.push_back(Circle({442, 252}, 7, FillOnly(kInk)));
  return d;
}

Drawing Elephant() {
  Drawing d = Make("elephant", "elephant", "trunk");
  d.base.push_back(Line({50, 440}, {462, 440}, Stroke(kDarkGreen, 10)));
  for (double x : {116.0, 180.0, 262.0, 320.0}) {
    d.base.push_back(Rect(x, 320, 50, 118, Fill(kGrey), 14));
  }
  d.base.push_back(Polyline({{86, 286}, {66, 346}}, Ink(8)));
  d.base.push_back(Ellipse({226, 300}, 150, 96, Fill(kGrey)));
  d.base.push_back(Circle({374, 216}, 76, Fill(kGrey)));
  d.base.push_back(Ellipse({336, 226}, 44, 62, Fill(kPink)));
  d.base.push_back(Circle({402, 196}, 8, Fill(kInk)));
  Pt c{410, 320};
  // The trunk is a curved band between radii 62 and 34, so 28 wide. It runs down the outer arc,
  // crosses the tip at 80 degrees and comes back along the inner arc, which therefore has its
  // angles reversed. It is left open at the root, where it joins the head.
  d.missing.push_back(PathBuilder()
                          .M({418, 262})
                          .Arc(c, 62, -84, 80)
                          .L(On(c, 34, 80))
                          .Arc(c, 34, 80, -70)
                          .Build(Fill(kGrey)));
  return d;
}

Drawing Airplane() {
  Drawing d = Make("airplane", "airplane", "tail fin");
  d.background = kSky;
  Blob(d.base, {{{120, 400}, 30}, {{164, 392}, 40}, {{210, 404}, 26}}, kWhite);
  Blob(d.base, {{{370, 110}, 24}, {{404, 100}, 32}, {{440, 112}, 22}}, kWhite);
  d.base.push_back(Polygon({{150, 250}, {108, 226}, {150, 226}}, Fill(kRed)));
  // The corner radius of 32 is half the height of 64, which makes both ends of the fuselage full
  // half circles. The straight upper edge therefore begins at x 86 + 32 = 118.
  d.base.push_back(Rect(86, 226, 360, 64, Fill(kWhite), 32));
  for (double x : {250.0, 290.0, 330.0, 370.0})
    d.base.push_back(Circle({x, 250}, 10, Fill(kSky, 6)));
  d.base.push_back(Polygon({{226, 268}, {290, 268}, {232, 360}, {196, 360}}, Fill(kRed)));
  // This is a Polyline and not a Polygon, so the foot of the fin has no ink. Both feet, at x 120
  // and 186, lie on the straight part of the fuselage's upper edge and reach 2 units below it, to
  // y 228.
  d.missing.push_back(Polyline({{120, 228}, {94, 136}, {130, 136}, {186, 228}}, Fill(kRed)));
  return d;
}

Drawing Bus() {
  Drawing d = Make("bus", "bus", "door");
  d.base.push_back(Line({40, 400}, {472, 400}, Stroke(kCharcoal, 8)));
  d.base.push_back(Rect(56, 140, 400, 224, Fill(kYellow), 24));
  // The windows are 62 wide and start every 74 units, which leaves gaps of 12. The last one ends
  // at x 360, which keeps the space from 384 to 426 free for the door.
  for (double x : {76.0, 150.0, 224.0, 298.0}) d.base.push_back(Rect(x, 170, 62, 70, Fill(kSky)));
  d.base.push_back(Line({56, 276}, {456, 276}, Stroke(kOrange, 10)));
  d.base.push_back(Circle({442, 316}, 8, Fill(kWhite, 5)));
  for (double x : {140.0, 360.0}) {
    d.base.push_back(Circle({x, 364}, 38, Fill(kCharcoal)));
    d.base.push_back(Circle({x, 364}, 13, FillOnly(kGrey)));
  }
  d.missing.push_back(Rect(384, 166, 42, 170, Fill(kGrey)));
  // The two panes have no stroke and so carry no points. The door is traced along its frame alone.
  d.missing.push_back(Rect(390, 176, 30, 64, FillOnly(kSky)));
  d.missing.push_back(Rect(390, 252, 30, 70, FillOnly(kSky)));
  return d;
}

Drawing Rabbit() {
  Drawing d = Make("rabbit", "rabbit", "ear");
  // The ear comes before the head so that the head covers its foot. The overlap is small: the ear
  // ends at y 216, and at x 204 the head's edge lies at about y 214.6, so moving either one up or
  // down can open a gap.
  d.base.push_back(Ellipse({204, 140}, 32, 76, Fill(kWhite)));
  d.base.push_back(Ellipse({204, 146}, 14, 54, FillOnly(kPink)));
  d.base.push_back(Circle({256, 300}, 100, Fill(kWhite)));
  d.base.push_back(Circle({220, 280}, 10, Fill(kInk)));
  d.base.push_back(Circle({292, 280}, 10, Fill(kInk)));
  d.base.push_back(Polygon({{244, 312}, {268, 312}, {256, 326}}, Fill(kPink, 5)));
  d.base.push_back(Rect(244, 340, 24, 22, Fill(kWhite, 5)));
  for (int side : {-1, 1}) {
    for (double dy : {-8.0, 10.0}) {
      // Both whiskers of a cheek start at y 326 and spread: dy -8 ends at y 304 and dy 10 ends at
      // y 340.
      d.base.push_back(Line({256 + side * 40.0, 326}, {256 + side * 120.0, 320 + dy * 2}, Ink(5)));
    }
  }
  // This ear mirrors the one in the base about x 256, since 512 - 204 is 308. A change to one ear
  // needs the same change to the other.
  d.missing.push_back(Ellipse({308, 140}, 32, 76, Fill(kWhite)));
  d.missing.push_back(Ellipse({308, 146}, 14, 54, FillOnly(kPink)));
  return d;
}

Drawing Penguin() {
  Drawing d = Make("penguin", "penguin", "flipper");
  d.base.push_back(Ellipse({212, 446}, 40, 16, Fill(kOrange)));
  d.base.push_back(Ellipse({300, 446}, 40, 16, Fill(kOrange)));
  // The lowered flipper is pushed before the body, so the body hides its root at (166,236), which
  // lies inside the body's ellipse.
  d.base.push_back(Lens({166, 236}, {118, 372}, 100, Fill(kNavy)));
  d.base.push_back(Ellipse({256, 280}, 104, 164, Fill(kNavy)));
  d.base.push_back(Ellipse({256, 316}, 70, 120, FillOnly(kWhite)));
  d.base.push_back(Circle({222, 190}, 18, Fill(kWhite, 5)));
  d.base.push_back(Circle({290, 190}, 18, Fill(kWhite, 5)));
  d.base.push_back(Circle({226, 192}, 7, FillOnly(kInk)));
  d.base.push_back(Circle({286, 192}, 7, FillOnly(kInk)));
  d.base.push_back(Polygon({{238, 216}, {274, 216}, {256, 244}}, Fill(kOrange, 5)));
  d.missing.push_back(Lens({352, 250}, {452, 176}, 90, Fill(kNavy)));  // waving
  return d;
}

Drawing Windmill() {
  Drawing d = Make("windmill", "windmill", "sail");
  d.base.push_back(Line({40, 456}, {472, 456}, Stroke(kDarkGreen, 10)));
  d.base.push_back(Polygon({{196, 456}, {316, 456}, {292, 196}, {220, 196}}, Fill(kCream)));
  d.base.push_back(Polygon({{206, 200}, {256, 130}, {306, 200}}, Fill(kRed)));
  // The doorway starts and ends on the ground and has no Z, so no ink runs along its threshold.
  // The line to (236,404) ends where the arc begins: centre x 256 minus radius 20. The castle and
  // the clock tower build their doorways in the same way.
  d.base.push_back(PathBuilder()
                       .M({236, 456})
                       .L({236, 404})
                       .Arc({256, 404}, 20, 180, 360)
                       .L({276, 456})
                       .Build(Fill(kBrown)));
  d.base.push_back(Rect(240, 300, 32, 36, Fill(kSky)));
  Pt hub{256, 190};
  // Each sail: a frame whose outline carries the points, its lattice and spar ink bands.
  auto sail = [&](std::vector<Shape>& out, double a) {
    // The panel lies wholly on the right of its arm: 26 to 176 along the direction and 0 to 44
    // across it. That puts the spar on one long edge and not in the middle.
    out.push_back(Polygon({Along(hub, a, 26, 0), Along(hub, a, 176, 0), Along(hub, a, 176, 44),
                           Along(hub, a, 26, 44)},
                          Fill(kWhite)));
    out.push_back(Bar(Along(hub, a, 26, 22), Along(hub, a, 176, 22), 4, kInk));
    // The two cross bars divide the panel's length of 150 into thirds: 26 + 50 = 76 and 76 + 50 =
    // 126.
    for (double t : {76.0, 126.0})
      out.push_back(Bar(Along(hub, a, t, 0), Along(hub, a, t, 44), 4, kInk));
    // The spar starts 20 units from the centre, just outside the hub's disc of radius 18. The sail
    // in `missing` therefore stays clear of the hub just as the ones in the base do.
    out.push_back(Bar(Along(hub, a, 20, 0), Along(hub, a, 180, 0), 10, kInk));
  };
  // The sails stand 90 degrees apart, and 315 is left out here because it goes to `missing` below.
  // Both lists use the same lambda, so the part matches its neighbours.
  for (double a : {45.0, 135.0, 225.0}) sail(d.base, a);
  d.base.push_back(Circle(hub, 18, Fill(kBrown)));
  sail(d.missing, 315);
  return d;
}

Drawing Crab() {
  Drawing d = Make("crab", "crab", "claw");
  d.background = kCream;
  for (int side : {-1, 1}) {
    for (int k = 0; k < 3; ++k) {
      // The factor `side` mirrors each leg about x 256, and k moves it down. For side 1 and k 0
      // the points are (346,320), (406,330) and (426,390).
      Pt from{256 + side * 90.0, 320 + k * 22.0};
      Pt knee{256 + side * 150.0, 330 + k * 30.0};
      Pt foot{256 + side * 170.0, 390 + k * 26.0};
      d.base.push_back(Polyline({from, knee, foot}, Ink(10)));
    }
  }
  d.base.push_back(Polyline({{226, 250}, {214, 196}}, Ink(8)));
  d.base.push_back(Polyline({{286, 250}, {298, 196}}, Ink(8)));
  d.base.push_back(Circle({214, 190}, 16, Fill(kWhite, 6)));
  d.base.push_back(Circle({298, 190}, 16, Fill(kWhite, 6)));
  d.base.push_back(Circle({216, 192}, 7, FillOnly(kInk)));
  d.base.push_back(Circle({296, 192}, 7, FillOnly(kInk)));
  auto claw = [](Pt c) {
    // The path goes from the centre to the rim at -60, round 300 degrees to 240, and back to the
    // centre. This leaves a wedge of 60 degrees open around 270, so the claw gapes upwards.
    return PathBuilder().M(c).L(On(c, 44, -60)).Arc(c, 44, -60, 240).Z().Build(Fill(kRed));
  };
  // The order arm, claw, shell matters. The arm's upper end is about 30 from the claw's centre,
  // inside its radius of 44, so the claw covers it, and the shell then covers the shoulder.
  d.base.push_back(Polyline({{180, 290}, {118, 200}}, Ink(14)));
  d.base.push_back(claw({114, 170}));
  d.base.push_back(Ellipse({256, 310}, 120, 74, Fill(kRed)));
  d.base.push_back(PathBuilder().Arc({256, 320}, 50, 30, 150).Build(Ink(6)));
  // The arm comes before the claw here too, because its end at (392,204) lies inside the claw's
  // disc and has to be covered.
  d.missing.push_back(Polyline({{334, 294}, {392, 204}}, Ink(14)));
  d.missing.push_back(claw({398, 170}));
  return d;
}

Drawing Lighthouse() {
  Drawing d = Make("lighthouse", "lighthouse", "light beams");
  d.background = kNavy;
  // The radius rounds all four corners, but only the lower ones should stay round. The second
  // rectangle, with square corners, fills in the upper two. The submarine, tent and fishing
  // drawings build their sea or grass from the same pair.
  d.base.push_back(Rect(16, 400, 480, 96, FillOnly(kBlue), 48));
  d.base.push_back(Rect(16, 400, 480, 40, FillOnly(kBlue)));
  d.base.push_back(Polygon({{150, 430}, {190, 380}, {330, 380}, {370, 430}}, Fill(kCharcoal)));
  d.base.push_back(Polygon({{210, 380}, {226, 196}, {286, 196}, {302, 380}}, Fill(kWhite)));
  // The stripes' corners are worked out from the tower's sloping sides. At y 334 the left side is
  // at 226 - 16 * 138 / 184 = 214. A change to the tower's shape means working out both stripes
  // again.
  d.base.push_back(Polygon({{214, 334}, {218, 290}, {294, 290}, {298, 334}}, FillOnly(kRed)));
  d.base.push_back(Polygon({{222, 244}, {224, 222}, {288, 222}, {290, 244}}, FillOnly(kRed)));
  d.base.push_back(Rect(200, 180, 112, 18, Fill(kRed)));
  d.base.push_back(Rect(228, 130, 56, 50, Fill(kYellow)));
  d.base.push_back(Polygon({{216, 130}, {256, 90}, {296, 130}}, Fill(kRed)));
  Paint beam{kOrange, kYellow, 6};
  // The beams mirror each other about x 256, and their tips stand 8 units off the lamp room, which
  // spans x 228 to 284.
  d.missing.push_back(Polygon({{292, 142}, {464, 96}, {464, 196}}, beam));
  d.missing.push_back(Polygon({{220, 142}, {48, 96}, {48, 196}}, beam));
  return d;
}

Drawing Storm() {
  Drawing d = Make("storm", "storm cloud", "lightning bolt");
  // Each x gives two slanted drops, the lower one 24 further left. The wide step from 206 to 330
  // leaves room for the bolt.
  for (double x : {150.0, 206.0, 330.0, 384.0}) {
    d.base.push_back(Line({x, 330}, {x - 14, 372}, Stroke(kBlue, 8)));
    d.base.push_back(Line({x - 24, 400}, {x - 38, 442}, Stroke(kBlue, 8)));
  }
  Blob(d.base,
       {{{150, 230}, 62}, {{230, 180}, 82}, {{320, 196}, 72}, {{382, 240}, 56}, {{260, 250}, 64}},
       kGrey);
  // The bolt's upper edge at y 286 lies inside the cloud's circle round (260,250), so the bolt
  // comes out of the cloud and does not hang below it.
  d.missing.push_back(
      Polygon({{238, 286}, {296, 286}, {272, 340}, {312, 340}, {226, 456}, {250, 364}, {212, 364}},
              Fill(kYellow)));
  return d;
}

Drawing Rainbow() {
  Drawing d = Make("rainbow", "rainbow", "yellow band");
  d.background = kSky;
  // Bands wider than a touch, so a stroke along a neighbouring band misses the yellow one.
  Pt c{256, 390};
  const char* colours[] = {kRed, kOrange, kYellow, kGreen, kBlue, kPurple};
  // The radii fall by 26, which is also the stroke width, so neighbouring bands meet without a gap
  // or an overlap. Index 2 is skipped, and its radius of 206 - 52 = 154 is the one used for the
  // missing band.
  for (int i = 0; i < 6; ++i) {
    if (i == 2) continue;
    d.base.push_back(PathBuilder().Arc(c, 206 - i * 26.0, 180, 360).Build(Stroke(colours[i], 26)));
  }
  // The clouds must follow the bands, because they hide the bands' flat ends at y 390. The helper
  // mirrors each x, so 58 becomes 454 on the right.
  for (int side : {-1, 1}) {
    auto x = [side](double v) { return side < 0 ? v : 512 - v; };
    Blob(d.base,
         {{{x(58), 394}, 34},
          {{x(104), 370}, 42},
          {{x(150), 388}, 36},
          {{x(186), 402}, 24},
          {{x(110), 412}, 30}},
         kWhite);
  }
  // The part spans 206 to 334 and not the full half circle, since the clouds cover the rest. Its
  // left end is near (118,323), about 49 from the centre of the cloud's circle of radius 42, so
  // the visible stretch begins just above the cloud.
  d.missing.push_back(PathBuilder().Arc(c, 154, 206, 334).Build(Stroke(kYellow, 26)));
  return d;
}

Drawing Whale() {
  Drawing d = Make("whale", "whale", "water spout");
  d.base.push_back(Polyline(Wave({40, 440}, {472, 440}, 10, 4, 96), Stroke(kBlue, 8)));
  // Both tail fins start at (128,320), a point inside the body's ellipse. The body is pushed after
  // them and hides the joint.
  d.base.push_back(Lens({128, 320}, {56, 236}, 70, Fill(kBlue)));
  d.base.push_back(Lens({128, 320}, {44, 330}, 70, Fill(kBlue)));
  d.base.push_back(Ellipse({286, 330}, 170, 92, Fill(kBlue)));
  d.base.push_back(PathBuilder().Arc({300, 250}, 150, 40, 100).Build(Ink(6)));
  d.base.push_back(Circle({396, 306}, 10, Fill(kInk)));
  d.base.push_back(Lens({262, 384}, {316, 428}, 44, Fill(kBlue)));
  // The spout rises from the top of the head and falls to both sides.
  Pt top{340, 112};
  PathBuilder spout;
  // Every ArcTo is given the point where the path stands as its start, so that point appears twice
  // in a row. If one copy changes, so must the other, or the spout no longer joins up. The outer
  // ends lie 68 to either side of x 340.
  spout.M({272, 176});
  ArcTo(spout, {272, 176}, top, 74, -1);
  ArcTo(spout, top, {408, 176}, 74, -1);
  d.missing.push_back(spout.Build(Stroke(kBlue, 8)));
  // The jet is a stroke of its own. It ends at y 240, about 3 units above the whale's back, which
  // is near y 243 at x 340.
  d.missing.push_back(Line({340, 134}, {340, 240}, Stroke(kBlue, 8)));
  // The drops are fills without a stroke, so they decorate the spout without adding points to
  // follow.
  for (Pt p : {Pt{262, 200}, Pt{418, 200}}) d.missing.push_back(Circle(p, 7, FillOnly(kBlue)));
  return d;
}

Drawing Dog() {
  Drawing d = Make("dog", "dog", "tail");
  d.base.push_back(Line({60, 430}, {452, 430}, Stroke(kDarkGreen, 10)));
  for (double x : {128.0, 180.0, 270.0, 318.0}) {
    d.base.push_back(Rect(x, 320, 36, 106, Fill(kBrown), 12));
  }
  d.base.push_back(Ellipse({230, 300}, 124, 64, Fill(kBrown)));
  d.base.push_back(Circle({372, 220}, 60, Fill(kBrown)));
  d.base.push_back(Ellipse({424, 244}, 38, 26, Fill(kBrown)));
  d.base.push_back(Circle({458, 236}, 10, Fill(kInk)));
  d.base.push_back(Ellipse({346, 224}, 22, 46, Fill(kCharcoal)));
  d.base.push_back(Circle({396, 204}, 8, Fill(kInk)));
  // The collar lies 66 to 70 units from the head's centre, just outside its radius of 60, so it
  // shows on the neck.
  d.base.push_back(Line({318, 262}, {350, 286}, Stroke(kRed, 12)));
  // The tail's root is barely inside the body: for (112,284) the ellipse sum is about 0.91 + 0.06
  // = 0.97, and 1 is the edge. Moving it a few units to the left would detach it.
  d.missing.push_back(Lens({112, 284}, {58, 170}, 80, Fill(kBrown)));
  return d;
}

Drawing Train() {
  Drawing d = Make("train", "steam train", "smoke");
  d.base.push_back(Line({40, 410}, {472, 410}, Stroke(kCharcoal, 8)));
  for (double x : {60.0, 120.0, 180.0, 240.0, 300.0, 360.0, 420.0}) {
    d.base.push_back(Line({x, 410}, {x + 20, 410}, Stroke(kBrown, 14)));
  }
  d.base.push_back(Rect(290, 176, 130, 190, Fill(kRed)));
  d.base.push_back(Rect(276, 160, 158, 22, Fill(kCharcoal)));
  d.base.push_back(Rect(318, 200, 76, 60, Fill(kSky)));
  d.base.push_back(Rect(100, 246, 196, 120, Fill(kRed), 16));
  d.base.push_back(Rect(132, 192, 40, 56, Fill(kCharcoal)));
  d.base.push_back(Rect(122, 180, 60, 16, Fill(kCharcoal)));
  d.base.push_back(Polygon({{100, 330}, {60, 380}, {100, 380}}, Fill(kGrey)));
  for (Pt c : {Pt{150, 368}, Pt{250, 368}, Pt{360, 362}}) {
    // The test on x picks out the wheel under the cab: 360 gives radius 44, while 150 and 250 give
    // 34. The hubs scale along, to 15.4 and 11.9.
    double r = c.x > 300 ? 44 : 34;
    d.base.push_back(Circle(c, r, Fill(kCharcoal)));
    d.base.push_back(Circle(c, r * 0.35, FillOnly(kGrey)));
  }
  // The rod follows the wheels so that it lies over them. It runs from the first wheel's centre to
  // the last one's and passes about 3 units above the middle centre.
  d.base.push_back(Line({150, 368}, {360, 362}, Stroke(kGrey, 8)));
  // The puffs grow as they rise and do not overlap: their centres are about 61 and 77 apart,
  // against radius sums of 52 and 68. That is why plain outlined circles do here and Blob is not
  // needed.
  d.missing.push_back(Circle({172, 140}, 22, Fill(kGrey)));
  d.missing.push_back(Circle({214, 96}, 30, Fill(kGrey)));
  d.missing.push_back(Circle({286, 68}, 38, Fill(kGrey)));
  return d;
}

Drawing Helicopter() {
  Drawing d = Make("helicopter", "helicopter", "rotor");
  d.background = kSky;
  d.base.push_back(Polygon({{160, 270}, {56, 250}, {56, 272}, {160, 310}}, Fill(kOrange)));
  d.base.push_back(Circle({64, 252}, 28, Fill(kGrey, 5)));
  d.base.push_back(Line({64, 224}, {64, 280}, Ink(6)));
  d.base.push_back(Line({200, 340}, {186, 376}, Ink(8)));
  d.base.push_back(Line({300, 340}, {314, 376}, Ink(8)));
  // The arc begins at 90 degrees, which is (360,376), exactly where the straight skid ends.
  // Turning back to -20 bends the tip upwards.
  d.base.push_back(
      PathBuilder().M({140, 376}).L({360, 376}).Arc({360, 360}, 16, 90, -20).Build(Ink(10)));
  // The mast is pushed before the body, which covers its foot from y 204 down. Its top at 172
  // stops just under the rotor, whose 12-wide stroke reaches down to 170.
  d.base.push_back(Line({256, 210}, {256, 172}, Ink(12)));
  d.base.push_back(Ellipse({256, 280}, 110, 76, Fill(kOrange)));
  // The window follows a circle of radius 66 about the body's centre, from nearly straight up to
  // just below level. The closing lines through (270,286) make its sill and rear edge.
  d.base.push_back(
      PathBuilder().M({270, 214}).Arc({256, 280}, 66, -78, 6).L({270, 286}).Z().Build(Fill(kSky)));
  d.missing.push_back(Line({64, 164}, {448, 164}, Stroke(kCharcoal, 12)));
  return d;
}

Drawing Octopus() {
  Drawing d = Make("octopus", "octopus", "tentacle");
  d.background = kSky;
  d.base.push_back(Ellipse({256, 196}, 120, 112, Fill(kPurple)));
  // The list leaves out 316, the start of the missing tentacle. That leaves a step of 78 between
  // 276 and 354, where the others are 38 or 40.
  for (double x0 : {160.0, 198.0, 236.0, 276.0, 354.0}) {
    // The feet spread 1.7 times as far from the middle as the roots: 160 goes to 92.8. The same
    // rule gives 256 + 60 * 1.7 = 358 for the missing tentacle, which has this value written out
    // below, so a new factor has to be applied there too.
    double x1 = 256 + (x0 - 256) * 1.7;
    d.base.push_back(Polyline(Wave({x0, 280}, {x1, 440}, 14, 1.25), Stroke(kPurple, 24)));
  }
  d.base.push_back(Circle({218, 190}, 22, Fill(kWhite, 6)));
  d.base.push_back(Circle({294, 190}, 22, Fill(kWhite, 6)));
  d.base.push_back(Circle({222, 194}, 9, FillOnly(kInk)));
  d.base.push_back(Circle({290, 194}, 9, FillOnly(kInk)));
  d.base.push_back(PathBuilder().Arc({256, 232}, 30, 30, 150).Build(Ink(6)));
  // Starts on the head's outline, so its first point lies on the change.
  d.missing.push_back(Polyline(Wave({316, 294}, {358, 440}, 14, 1.25), Stroke(kPurple, 24)));
  return d;
}

Drawing Volcano() {
  Drawing d = Make("volcano", "volcano", "lava");
  d.background = kSky;
  Blob(d.base, {{{228, 108}, 30}, {{270, 86}, 38}, {{312, 110}, 28}}, kGrey);
  d.base.push_back(Polygon({{50, 460}, {206, 196}, {306, 196}, {462, 460}}, Fill(kBrown)));
  d.base.push_back(Ellipse({256, 196}, 50, 12, Fill(kRed)));
  // The strip of grass covers y 440 to 470 and comes after the mountain, so it hides the
  // mountain's lower edge at 460.
  d.base.push_back(Rect(40, 440, 432, 30, Fill(kDarkGreen)));
  // The two streams are separate strokes that start just below the crater's lower edge at y 208.
  // Both end above the grass.
  d.missing.push_back(Polyline(Wave({236, 210}, {160, 420}, 12, 1.5), Stroke(kOrange, 16)));
  d.missing.push_back(Polyline(Wave({280, 210}, {330, 380}, 10, 1), Stroke(kOrange, 16)));
  return d;
}

Drawing Sheep() {
  Drawing d = Make("sheep", "sheep", "legs");
  d.base.push_back(Line({60, 440}, {452, 440}, Stroke(kDarkGreen, 10)));
  Blob(d.base,
       {{{150, 260}, 56},
        {{216, 226}, 60},
        {{290, 232}, 58},
        {{340, 280}, 50},
        {{280, 316}, 54},
        {{200, 316}, 56},
        {{130, 310}, 40}},
       kWhite);
  d.base.push_back(Ellipse({390, 220}, 46, 36, Fill(kCharcoal)));
  d.base.push_back(Ellipse({360, 196}, 24, 12, Fill(kCharcoal)));
  d.base.push_back(Circle({404, 212}, 7, FillOnly(kWhite)));
  // All four legs are missing, and each is a stroke of its own. They end at y 436, one unit past
  // the upper edge of the ground line, which is at 440 - 5 = 435.
  for (double x : {150.0, 200.0, 280.0, 326.0}) {
    d.missing.push_back(Line({x, 364}, {x, 436}, Stroke(kCharcoal, 14)));
  }
  return d;
}

Drawing Duck() {
  Drawing d = Make("duck", "duck", "beak");
  d.base.push_back(Polyline(Wave({40, 400}, {472, 400}, 10, 4, 96), Stroke(kBlue, 8)));
  d.base.push_back(Polygon({{110, 300}, {60, 250}, {120, 270}}, Fill(kYellow)));
  d.base.push_back(Ellipse({230, 320}, 140, 72, Fill(kYellow)));
  d.base.push_back(Circle({336, 196}, 64, Fill(kYellow)));
  d.base.push_back(Lens({180, 300}, {290, 320}, 70, Fill(kOrange)));
  d.base.push_back(Circle({354, 180}, 9, Fill(kInk)));
  // The beak is left open at the back, so no ink runs where it joins the head. Its two ends are
  // about 60 and 67 from the head's centre, either side of the radius of 64.
  d.missing.push_back(
      Polyline({{396, 190}, {456, 200}, {462, 214}, {448, 224}, {396, 226}}, Fill(kOrange)));
  return d;
}

Drawing Submarine() {
  Drawing d = Make("submarine", "submarine", "periscope");
  d.background = kSky;
  d.base.push_back(Rect(16, 150, 480, 346, FillOnly(kBlue), 48));
  d.base.push_back(Rect(16, 150, 480, 60, FillOnly(kBlue)));
  d.base.push_back(Polyline(Wave({20, 150}, {492, 150}, 8, 5, 120), Stroke(kWhite, 6)));
  // The tower reaches down to y 276 and comes before the hull, whose upper edge at 260 cuts it off
  // cleanly.
  d.base.push_back(Rect(226, 206, 110, 70, Fill(kYellow), 12));
  d.base.push_back(Polygon({{84, 300}, {50, 260}, {50, 360}, {84, 330}}, Fill(kOrange)));
  d.base.push_back(Rect(80, 260, 350, 120, Fill(kYellow), 60));
  for (double x : {190.0, 270.0, 350.0}) d.base.push_back(Circle({x, 320}, 20, Fill(kSky, 6)));
  for (Pt p : {Pt{420, 220}, Pt{440, 186}, Pt{410, 170}}) {
    d.base.push_back(Circle(p, 8, Stroke(kWhite, 4)));
  }
  // One bent stroke draws both the tube and the eyepiece. It starts at the tower's top, y 206, and
  // rises to 92, which is 58 above the water line at 150.
  d.missing.push_back(Polyline({{300, 206}, {300, 92}, {346, 92}}, Stroke(kCharcoal, 14)));
  return d;
}

Drawing Mouse() {
  Drawing d = Make("mouse", "mouse", "tail");
  d.base.push_back(Line({60, 420}, {452, 420}, Stroke(kBrown, 10)));
  d.base.push_back(Ellipse({210, 406}, 26, 12, Fill(kPink)));
  d.base.push_back(Ellipse({320, 406}, 26, 12, Fill(kPink)));
  // The path starts at (140,400), where the arc of radius 110 begins, goes over the back to 320
  // degrees, then straight to the nose at (440,380) and back along the belly.
  d.base.push_back(PathBuilder()
                       .M({140, 400})
                       .Arc({250, 400}, 110, 180, 320)
                       .L({440, 380})
                       .L({310, 400})
                       .Z()
                       .Build(Fill(kGrey)));
  d.base.push_back(Circle({318, 282}, 42, Fill(kGrey)));
  d.base.push_back(Circle({318, 282}, 24, FillOnly(kPink)));
  d.base.push_back(Circle({380, 326}, 8, Fill(kInk)));
  d.base.push_back(Circle({444, 380}, 9, Fill(kPink, 5)));
  for (double dy : {-18.0, 0.0, 18.0}) {
    // The whiskers fan out from one point: dy of -18, 0 and 18 gives ends at y 358.8, 384 and
    // 409.2.
    d.base.push_back(Line({430, 384}, {480, 384 + dy * 1.4}, Ink(4)));
  }
  PathBuilder tail;
  tail.M({142, 398});
  // The sign of the last argument changes between the two arcs, so the tail bends first one way
  // and then the other. Both calls share the point (76,300), which keeps it a single stroke.
  ArcTo(tail, {142, 398}, {76, 300}, 90, -1);
  ArcTo(tail, {76, 300}, {130, 200}, 80, 1);
  d.missing.push_back(tail.Build(Ink(6)));
  return d;
}

Drawing Frog() {
  Drawing d = Make("frog", "frog", "tongue");
  d.background = kSky;
  d.base.push_back(Ellipse({190, 430}, 170, 40, Fill(kGreen)));
  d.base.push_back(Ellipse({190, 360}, 110, 70, Fill(kGreen)));
  d.base.push_back(Ellipse({110, 420}, 40, 16, Fill(kGreen)));
  d.base.push_back(Ellipse({270, 420}, 40, 16, Fill(kGreen)));
  d.base.push_back(Ellipse({190, 286}, 96, 64, Fill(kGreen)));
  for (double x : {140.0, 240.0}) {
    d.base.push_back(Circle({x, 230}, 30, Fill(kGreen)));
    d.base.push_back(Circle({x, 230}, 18, Fill(kWhite, 5)));
    d.base.push_back(Circle({x + 4, 232}, 8, FillOnly(kInk)));
  }
  d.base.push_back(PathBuilder().Arc({190, 270}, 60, 30, 150).Build(Ink(6)));
  Pt fly{404, 128};
  // The wings are placed relative to `fly` and pushed before its body, which covers the place
  // where they meet.
  d.base.push_back(Ellipse({fly.x - 12, fly.y - 18}, 14, 10, Fill(kWhite, 4)));
  d.base.push_back(Ellipse({fly.x + 12, fly.y - 18}, 14, 10, Fill(kWhite, 4)));
  d.base.push_back(Circle(fly, 12, Fill(kInk)));
  PathBuilder tongue;
  tongue.M({232, 300});
  // The tongue starts 10 units left of the mouth's right corner, which is at (242,300). It ends
  // about 12.8 from the fly's centre, just outside the body's radius of 12. If the fly moves, this
  // end point has to follow by hand.
  ArcTo(tongue, {232, 300}, {396, 138}, 240, 1);
  d.missing.push_back(tongue.Build(Stroke(kPink, 10)));
  return d;
}

Drawing Swing() {
  Drawing d = Make("swing", "swing", "rope");
  d.base.push_back(Line({40, 450}, {472, 450}, Stroke(kDarkGreen, 10)));
  d.base.push_back(Polygon({{60, 450}, {76, 110}, {116, 110}, {130, 450}}, Fill(kBrown)));
  d.base.push_back(Polygon({{100, 100}, {440, 110}, {440, 134}, {100, 138}}, Fill(kBrown)));
  Blob(d.base, {{{88, 92}, 48}, {{152, 72}, 50}, {{222, 86}, 38}}, kGreen);
  d.base.push_back(Line({220, 130}, {220, 362}, Stroke(kCharcoal, 6)));
  d.base.push_back(Rect(196, 362, 164, 22, Fill(kRed)));
  // Both ropes are set in 24 units from the seat's ends at 196 and 360. At x 336 the beam's lower
  // edge is near y 135, so a start at 134 just touches it, and the end at 360 stops above the seat
  // at 362.
  d.missing.push_back(Line({336, 134}, {336, 360}, Stroke(kCharcoal, 6)));
  return d;
}

Drawing Tent() {
  Drawing d = Make("tent", "tent", "guy rope");
  d.background = kNavy;
  d.base.push_back(Rect(16, 390, 480, 106, FillOnly(kDarkGreen), 48));
  d.base.push_back(Rect(16, 390, 480, 40, FillOnly(kDarkGreen)));
  d.base.push_back(Circle({410, 96}, 36, FillOnly(kYellow)));
  // A disc in the background colour covers most of the yellow one and leaves a crescent. Its
  // colour must stay equal to d.background, or the disc shows.
  d.base.push_back(Circle({428, 86}, 32, FillOnly(kNavy)));
  for (Pt p : {Pt{80, 80}, Pt{200, 60}, Pt{300, 110}, Pt{140, 160}}) {
    d.base.push_back(Circle(p, 5, FillOnly(kYellow)));
  }
  d.base.push_back(Polygon({{136, 404}, {256, 170}, {376, 404}}, Fill(kOrange)));
  d.base.push_back(Polygon({{220, 404}, {256, 270}, {292, 404}}, Fill(kBrown)));
  d.base.push_back(Line({256, 170}, {256, 146}, Ink(8)));
  d.base.push_back(Line({256, 150}, {56, 404}, Stroke(kGrey, 5)));
  d.base.push_back(Polygon({{48, 400}, {64, 400}, {56, 424}}, Fill(kGrey, 5)));
  d.base.push_back(Polygon({{448, 400}, {464, 400}, {456, 424}}, Fill(kGrey, 5)));
  // This rope starts at x 262, beside the 8-wide pole and not at its centre, and ends at the peg's
  // upper edge. The left rope's ends are not an exact mirror of it.
  d.missing.push_back(Line({262, 156}, {454, 400}, Stroke(kGrey, 5)));
  return d;
}

Drawing Truck() {
  Drawing d = Make("truck", "truck", "side mirror");
  d.base.push_back(Line({40, 400}, {472, 400}, Stroke(kCharcoal, 8)));
  d.base.push_back(Rect(48, 140, 262, 214, Fill(kWhite)));
  d.base.push_back(Line({90, 200}, {270, 200}, Stroke(kBlue, 12)));
  d.base.push_back(
      Polygon({{312, 190}, {396, 190}, {430, 258}, {430, 354}, {312, 354}}, Fill(kBlue)));
  d.base.push_back(Polygon({{328, 206}, {386, 206}, {412, 258}, {328, 258}}, Fill(kSky)));
  d.base.push_back(Rect(420, 310, 24, 20, Fill(kYellow, 5)));
  for (double x : {120.0, 366.0}) {
    d.base.push_back(Circle({x, 360}, 38, Fill(kCharcoal)));
    d.base.push_back(Circle({x, 360}, 13, FillOnly(kGrey)));
  }
  // The arm is an ink band without a stroke, so the mirror alone carries the points.
  d.missing.push_back(Polygon({{404, 230}, {444, 210}, {444, 220}, {408, 238}}, FillOnly(kInk)));
  // The mirror follows the arm and overlaps its end by 2 units, x 442 to 444, so no gap shows
  // between them.
  d.missing.push_back(Polygon({{442, 178}, {464, 178}, {464, 238}, {442, 238}}, Fill(kGrey)));
  return d;
}

Drawing Castle() {
  Drawing d = Make("castle", "castle", "flag");
  d.background = kSky;
  d.base.push_back(Line({40, 450}, {472, 450}, Stroke(kDarkGreen, 10)));
  auto battlement = [](double x0, double x1, double top, double bottom) {
    std::vector<Pt> pts{{x0, bottom}};
    // An odd count puts a raised block at both ends. With 5 steps there are three blocks and two
    // notches.
    int n = 5;
    double w = (x1 - x0) / n;
    for (int i = 0; i < n; ++i) {
      // Even steps lie at `top` and odd ones 22 lower. Each step adds its left and right corner at
      // the same height, so the next step's first corner makes the vertical edge. For the wall w
      // is 54.4: (120,270), (174.4,270), then (174.4,292), (228.8,292).
      double y = i % 2 == 0 ? top : top + 22;
      pts.push_back({x0 + i * w, y});
      pts.push_back({x0 + (i + 1) * w, y});
    }
    pts.push_back({x1, bottom});
    return pts;
  };
  // The wall comes first so that the side towers and the keep stand in front of it. The towers
  // cover its two ends.
  d.base.push_back(Polygon(battlement(120, 392, 270, 450), Fill(kGrey)));
  d.base.push_back(Rect(60, 210, 90, 240, Fill(kGrey)));
  d.base.push_back(Rect(362, 210, 90, 240, Fill(kGrey)));
  d.base.push_back(Polygon({{50, 212}, {105, 120}, {160, 212}}, Fill(kRed)));
  d.base.push_back(Polygon({{352, 212}, {407, 120}, {462, 212}}, Fill(kRed)));
  d.base.push_back(Rect(206, 190, 100, 150, Fill(kGrey)));
  d.base.push_back(Polygon({{196, 192}, {256, 112}, {316, 192}}, Fill(kRed)));
  d.base.push_back(PathBuilder()
                       .M({226, 450})
                       .L({226, 390})
                       .Arc({256, 390}, 30, 180, 360)
                       .L({286, 450})
                       .Build(Fill(kBrown)));
  for (Pt p : {Pt{96, 280}, Pt{398, 280}, Pt{246, 230}}) {
    // p is the window's upper left corner and not its centre, so 246 with a width of 20 centres
    // the window on x 256.
    d.base.push_back(Rect(p.x, p.y, 20, 36, Fill(kNavy, 6)));
  }
  // Cloth and pole are one stroke: out along the lower edge, back along the upper edge to the
  // pole's top at y 54, then down the pole to 110, just above the roof's tip at 112.
  d.missing.push_back(Polyline({{258, 92}, {310, 74}, {256, 54}, {256, 110}}, Fill(kBlue, 6)));
  return d;
}

Drawing Ladybug() {
  Drawing d = Make("ladybug", "ladybug", "legs");
  d.background = kGreen;
  d.base.push_back(Circle({256, 150}, 52, Fill(kInk)));
  d.base.push_back(Circle({232, 136}, 8, FillOnly(kWhite)));
  d.base.push_back(Circle({280, 136}, 8, FillOnly(kWhite)));
  d.base.push_back(Circle({256, 290}, 120, Fill(kRed)));
  d.base.push_back(Line({256, 172}, {256, 408}, Ink(8)));
  for (Pt p :
       {Pt{200, 240}, Pt{312, 240}, Pt{186, 320}, Pt{326, 320}, Pt{226, 370}, Pt{286, 370}}) {
    d.base.push_back(Circle(p, 20, FillOnly(kInk)));
  }
  for (int side : {-1, 1}) {
    for (double a : {-30.0, 10.0, 50.0}) {
      // Subtracting from 180 mirrors the angle about the vertical axis, so both sides get the same
      // three heights.
      double deg = side > 0 ? a : 180 - a;
      Pt from = On({256, 290}, 128, deg);
      // The knee is turned 6 degrees further down on both sides, because `side` flips the sign
      // along with the mirrored angle. For side 1 and a 10 the leg runs from about (382,312) to
      // (410,334) and on to (436,352).
      Pt knee = On({256, 290}, 160, deg + side * 6);
      Pt foot{knee.x + side * 26, knee.y + 18};
      d.missing.push_back(Polyline({from, knee, foot}, Ink(8)));
    }
  }
  return d;
}

Drawing Owl() {
  Drawing d = Make("owl", "owl", "beak");
  d.base.push_back(Line({40, 420}, {472, 420}, Stroke(kBrown, 18)));
  d.base.push_back(Polygon({{160, 170}, {170, 96}, {220, 146}}, Fill(kBrown)));
  d.base.push_back(Polygon({{352, 170}, {342, 96}, {292, 146}}, Fill(kBrown)));
  d.base.push_back(Ellipse({256, 270}, 120, 150, Fill(kBrown)));
  d.base.push_back(Ellipse({256, 320}, 72, 84, FillOnly(kCream)));
  d.base.push_back(Lens({146, 240}, {190, 380}, 100, Fill(kBrown)));
  d.base.push_back(Lens({366, 240}, {322, 380}, 100, Fill(kBrown)));
  for (double x : {208.0, 304.0}) {
    d.base.push_back(Circle({x, 210}, 42, Fill(kWhite)));
    d.base.push_back(Circle({x, 214}, 18, FillOnly(kInk)));
  }
  for (double x : {220.0, 292.0}) {
    // The claws come after the body and the perch and stay within the perch's thickness, y 411 to
    // 429, so they seem to grip it.
    d.base.push_back(Line({x - 12, 414}, {x - 12, 428}, Stroke(kOrange, 8)));
    d.base.push_back(Line({x + 12, 414}, {x + 12, 428}, Stroke(kOrange, 8)));
  }
  // The beak fits between the eyes. At y 246 their discs reach to about x 230 and 282, and the
  // beak spans 236 to 276.
  d.missing.push_back(Polygon({{236, 246}, {276, 246}, {256, 290}}, Fill(kOrange)));
  return d;
}

Drawing HotAirBalloon() {
  Drawing d = Make("hotairballoon", "hot-air balloon", "ropes");
  d.background = kSky;
  Blob(d.base, {{{90, 360}, 30}, {{130, 350}, 38}, {{168, 364}, 26}}, kWhite);
  Pt c{256, 190};
  double r = 130;
  Pt l{226, 330}, rr{286, 330};
  double aL = TangentAngle(c, r, l, -1), aR = TangentAngle(c, r, rr, 1);
  while (aR > aL) aR -= 360;
  d.base.push_back(PathBuilder().M(l).Arc(c, r, aL + 360, aR + 360).L(rr).Z().Build(Fill(kRed)));
  d.base.push_back(Lens({256, 62}, {256, 326}, 170, FillOnly(kYellow)));
  d.base.push_back(Line({256, 64}, {256, 326}, Ink(5)));
  d.base.push_back(Rect(224, 326, 64, 12, Fill(kBrown)));
  d.base.push_back(Rect(222, 410, 68, 52, Fill(kBrown)));
  // The ropes fill the space between the collar's lower edge at y 338 and the basket's upper edge
  // at 410, stopping 4 units short of each. The outer two lean in by 4 units, and each of the
  // three is a separate stroke.
  d.missing.push_back(Line({228, 342}, {232, 406}, Ink(6)));
  d.missing.push_back(Line({284, 342}, {280, 406}, Ink(6)));
  d.missing.push_back(Line({256, 342}, {256, 406}, Ink(6)));
  return d;
}

Drawing Giraffe() {
  Drawing d = Make("giraffe", "giraffe", "horns");
  d.background = kSky;
  d.base.push_back(Line({40, 460}, {472, 460}, Stroke(kDarkGreen, 10)));
  for (double x : {120.0, 170.0, 256.0, 300.0}) {
    d.base.push_back(Rect(x, 330, 30, 126, Fill(kYellow), 10));
  }
  d.base.push_back(Polyline({{96, 300}, {76, 372}}, Ink(6)));
  d.base.push_back(Ellipse({210, 320}, 124, 56, Fill(kYellow)));
  // Body, neck and head overlap in this order: the neck covers the body's outline at the shoulder,
  // and the head then covers the neck's upper end.
  d.base.push_back(Polygon({{264, 300}, {316, 126}, {366, 138}, {326, 320}}, Fill(kYellow)));
  d.base.push_back(Ellipse({370, 128}, 56, 32, Fill(kYellow)));
  d.base.push_back(Lens({320, 112}, {288, 96}, 24, Fill(kYellow, 6)));
  d.base.push_back(Circle({378, 116}, 7, Fill(kInk)));
  d.base.push_back(Circle({418, 134}, 4, FillOnly(kInk)));
  for (Pt p : {Pt{160, 306}, Pt{220, 330}, Pt{270, 300}, Pt{130, 336}, Pt{300, 250}, Pt{328, 190},
               Pt{310, 300}}) {
    d.base.push_back(Circle(p, 13, FillOnly(kBrown)));
  }
  for (auto [x, y] : {std::pair{338.0, 94.0}, {362.0, 88.0}}) {
    // Each horn rises from the head's outline; the knobs are fills without a stroke, so the
    // horns alone carry the points.
    d.missing.push_back(Line({x, y}, {x - 4, 34}, Ink(8)));
    // An ink disc of radius 12 under a brown one of radius 7 leaves a ring of 5, which looks like
    // an outline but is made of fills.
    d.missing.push_back(Circle({x - 4, 32}, 12, FillOnly(kInk)));
    d.missing.push_back(Circle({x - 4, 32}, 7, FillOnly(kBrown)));
  }
  return d;
}

Drawing Pig() {
  Drawing d = Make("pig", "pig", "curly tail");
  d.base.push_back(Line({60, 430}, {452, 430}, Stroke(kDarkGreen, 10)));
  for (double x : {150.0, 200.0, 286.0, 334.0}) {
    d.base.push_back(Rect(x, 340, 34, 86, Fill(kPink), 10));
  }
  d.base.push_back(Ellipse({246, 300}, 130, 84, Fill(kPink)));
  d.base.push_back(Circle({380, 250}, 62, Fill(kPink)));
  d.base.push_back(Polygon({{350, 200}, {356, 150}, {390, 192}}, Fill(kPink)));
  d.base.push_back(Ellipse({438, 266}, 22, 30, Fill(kPink)));
  d.base.push_back(Ellipse({432, 256}, 4, 7, FillOnly(kInk)));
  d.base.push_back(Ellipse({444, 276}, 4, 7, FillOnly(kInk)));
  d.base.push_back(Circle({398, 228}, 8, Fill(kInk)));
  PathBuilder tail;
  // The curl is made of three half circles, each starting where the last one ended: x goes 118,
  // 58, 102, 80, all at y 282. Every angle falls, so the turn keeps one direction while the radii
  // shrink from 30 to 22 to 11. A new radius needs a new centre to keep the ends together.
  tail.M({118, 282}).Arc({88, 282}, 30, 0, -180).Arc({80, 282}, 22, 180, 0);
  tail.Arc({91, 282}, 11, 0, -180);
  d.missing.push_back(tail.Build(Ink(6)));
  return d;
}

Drawing Butterfly() {
  Drawing d = Make("butterfly", "butterfly", "antennae");
  d.background = kSky;
  for (int side : {-1, 1}) {
    Pt upper{256 + side * 90.0, 200}, lower{256 + side * 70.0, 330};
    // The lower wing is pushed first, so the upper one overlaps it.
    d.base.push_back(Ellipse(lower, 62, 70, Fill(kPurple)));
    d.base.push_back(Ellipse(upper, 92, 82, Fill(kOrange)));
    d.base.push_back(Circle({upper.x + side * 16, upper.y - 4}, 26, Fill(kYellow, 6)));
    d.base.push_back(Circle({lower.x + side * 10, lower.y + 10}, 18, Fill(kPink, 6)));
  }
  // The body follows the wings to cover their inner edges. The upper wings even cross the middle,
  // reaching 2 units past x 256.
  d.base.push_back(Ellipse({256, 270}, 18, 120, Fill(kCharcoal)));
  d.base.push_back(Circle({256, 150}, 22, Fill(kCharcoal)));
  for (int side : {-1, 1}) {
    PathBuilder p;
    Pt a{256 + side * 8.0, 130}, b{256 + side * 64.0, 58};
    p.M(a);
    // Passing `side` also flips the arc's bend, without which the two antennae would not mirror
    // each other. The start lies about 21.5 from the head's centre, just inside its radius of 22.
    ArcTo(p, a, b, 110, side);
    d.missing.push_back(p.Build(Ink(6)));
    d.missing.push_back(Circle(b, 9, FillOnly(kInk)));
  }
  return d;
}

Drawing Spider() {
  Drawing d = Make("spider", "spider", "leg");
  d.base.push_back(Line({256, 22}, {256, 200}, Stroke(kGrey, 4)));
  Pt body{256, 300};
  auto leg = [&](int side, int k) {
    // The legs leave the body at -40, -12, 16 and 44 degrees. For side 1 and k 1 the points are
    // about (315,288), (406,264) and (452,350).
    double a = -40 + k * 28;
    Pt from = On(body, 60, side > 0 ? a : 180 - a);
    Pt knee{body.x + side * 150.0, body.y - 70 + k * 34};
    Pt foot{body.x + side * 196.0, body.y + 10 + k * 40};
    return std::vector<Pt>{from, knee, foot};
  };
  for (int side : {-1, 1}) {
    for (int k = 0; k < 4; ++k) {
      // This is the same pair of side and k that `missing` gets below. The two must change
      // together, or one leg is drawn twice and another not at all.
      if (side > 0 && k == 1) continue;
      d.base.push_back(Polyline(leg(side, k), Ink(10)));
    }
  }
  // The body's radius of 66 is larger than the 60 at which the legs begin, so pushing it after
  // them hides their first 6 units.
  d.base.push_back(Circle(body, 66, Fill(kCharcoal)));
  d.base.push_back(Circle({256, 222}, 40, Fill(kCharcoal)));
  d.base.push_back(Circle({240, 214}, 10, Fill(kWhite, 4)));
  d.base.push_back(Circle({272, 214}, 10, Fill(kWhite, 4)));
  d.missing.push_back(Polyline(leg(1, 1), Ink(10)));
  return d;
}

Drawing Bee() {
  Drawing d = Make("bee", "bee", "stinger");
  d.background = kSky;
  d.base.push_back(Ellipse({230, 166}, 50, 70, Fill(kWhite)));
  d.base.push_back(Ellipse({300, 176}, 40, 56, Fill(kWhite)));
  Pt c{256, 290};
  double rx = 120, ry = 80;
  d.base.push_back(Ellipse(c, rx, ry, Fill(kYellow)));
  for (double dx : {-56.0, 0.0, 56.0}) {
    // This is the ellipse's half height at dx, less 6 so that the stripe stays inside the outline.
    // At dx 0 it is 74, and at 56 about 64.8. Even the outer edge of the 22-wide stripe, 67 from
    // the centre, stays within the ellipse, whose half height there is about 66.4. The offset must
    // stay below rx, or the root is taken of a negative number.
    double h = ry * std::sqrt(1 - dx * dx / (rx * rx)) - 6;
    d.base.push_back(Line({c.x + dx, c.y - h}, {c.x + dx, c.y + h}, Stroke(kInk, 22)));
  }
  d.base.push_back(Circle({396, 270}, 46, Fill(kYellow)));
  d.base.push_back(Circle({410, 258}, 8, Fill(kInk)));
  d.base.push_back(PathBuilder().Arc({400, 276}, 22, 30, 100).Build(Ink(5)));
  d.base.push_back(Polyline({{390, 226}, {380, 180}, {362, 166}}, Ink(5)));
  d.base.push_back(Polyline({{414, 228}, {424, 180}, {444, 170}}, Ink(5)));
  // The base of the stinger at x 138 lies on the body's left edge, which is near 137.8 at y 276.
  d.missing.push_back(Polygon({{138, 276}, {84, 292}, {138, 308}}, Fill(kInk, 6)));
  return d;
}

Drawing Robot() {
  Drawing d = Make("robot", "robot", "antenna");
  d.base.push_back(Rect(196, 396, 40, 66, Fill(kGrey)));
  d.base.push_back(Rect(276, 396, 40, 66, Fill(kGrey)));
  d.base.push_back(Rect(110, 270, 40, 110, Fill(kGrey), 16));
  d.base.push_back(Rect(362, 270, 40, 110, Fill(kGrey), 16));
  d.base.push_back(Rect(164, 256, 184, 148, Fill(kBlue), 16));
  d.base.push_back(Rect(226, 230, 60, 30, Fill(kGrey)));
  for (Pt p : {Pt{210, 300}, Pt{256, 300}, Pt{302, 300}})
    d.base.push_back(Circle(p, 12, Fill(kYellow, 6)));
  d.base.push_back(Rect(206, 336, 100, 40, Fill(kWhite, 6), 8));
  d.base.push_back(Rect(156, 110, 200, 124, Fill(kGrey), 20));
  d.base.push_back(Rect(140, 146, 20, 44, Fill(kRed, 6)));
  d.base.push_back(Rect(352, 146, 20, 44, Fill(kRed, 6)));
  d.base.push_back(Circle({214, 162}, 22, Fill(kWhite)));
  d.base.push_back(Circle({298, 162}, 22, Fill(kWhite)));
  d.base.push_back(Circle({214, 162}, 9, FillOnly(kInk)));
  d.base.push_back(Circle({298, 162}, 9, FillOnly(kInk)));
  d.base.push_back(Rect(212, 198, 88, 16, Fill(kWhite, 6)));
  d.missing.push_back(Line({256, 106}, {256, 50}, Ink(8)));
  // The ball is two discs without a stroke, radius 17 in ink and 12 in red. They cover the line's
  // upper end, and the line alone carries the points.
  d.missing.push_back(Circle({256, 44}, 17, FillOnly(kInk)));
  d.missing.push_back(Circle({256, 44}, 12, FillOnly(kRed)));
  return d;
}

Drawing Snake() {
  Drawing d = Make("snake", "snake", "tongue");
  d.background = kCream;
  std::vector<Pt> body = Wave({60, 380}, {320, 300}, 46, 1.5, 64);
  Band(d.base, body, kGreen, 40);
  // The test is written i + 4 < size() and not i < size() - 4, because the size is unsigned and
  // would wrap round for a list of fewer than 4 points. Starting at 6 and stopping early keeps the
  // spots off both ends.
  for (std::size_t i = 6; i + 4 < body.size(); i += 8) {
    d.base.push_back(Circle(body[i], 7, FillOnly(kYellow)));
  }
  // The head covers the end of the body, since (320,300) lies well inside this ellipse. It must
  // follow Band.
  d.base.push_back(Ellipse({352, 290}, 46, 34, Fill(kGreen)));
  d.base.push_back(Circle({362, 276}, 8, Fill(kInk)));
  d.missing.push_back(Line({400, 298}, {438, 298}, Stroke(kRed, 10)));
  // The fork is a single stroke that goes in to (450,298) and out again. The tongue therefore has
  // two strokes, the stem and the fork.
  d.missing.push_back(Polyline({{470, 278}, {450, 298}, {470, 318}}, Stroke(kRed, 10)));
  return d;
}

Drawing Fishing() {
  Drawing d = Make("fishing", "fishing", "fishing line");
  d.background = kSky;
  d.base.push_back(Rect(16, 250, 480, 246, FillOnly(kBlue), 48));
  d.base.push_back(Rect(16, 250, 480, 60, FillOnly(kBlue)));
  // A jetty with a bucket; the rod leans out from its end.
  for (double x : {64.0, 160.0}) d.base.push_back(Rect(x, 220, 18, 130, Fill(kBrown)));
  d.base.push_back(Rect(40, 206, 180, 22, Fill(kBrown)));
  d.base.push_back(Polygon({{70, 160}, {120, 160}, {114, 206}, {76, 206}}, Fill(kGrey)));
  // The handle's half circle spans x 70 to 120, exactly the bucket's rim.
  d.base.push_back(PathBuilder().Arc({95, 160}, 25, 180, 360).Build(Ink(5)));
  d.base.push_back(Line({180, 206}, {330, 96}, Stroke(kBrown, 10)));
  Pt fish{360, 420};
  d.base.push_back(
      Polygon({{fish.x + 50, fish.y}, {fish.x + 92, fish.y - 26}, {fish.x + 92, fish.y + 26}},
              Fill(kOrange)));
  d.base.push_back(Ellipse(fish, 56, 30, Fill(kOrange)));
  d.base.push_back(Circle({fish.x - 28, fish.y - 6}, 6, Fill(kInk)));
  PathBuilder line;
  line.M({332, 100});
  ArcTo(line, {332, 100}, {280, 390}, 320, 1);
  // The hook continues the line without a break, because 296 - 16 = 280 is where the arc ended.
  // Going from 180 down to 30 passes 90, the lowest point, so the hook opens upwards.
  line.Arc({296, 390}, 16, 180, 30);
  d.missing.push_back(line.Build(Ink(5)));
  return d;
}

Drawing FireTruck() {
  Drawing d = Make("firetruck", "fire engine", "ladder rung");
  d.base.push_back(Line({40, 410}, {472, 410}, Stroke(kCharcoal, 8)));
  d.base.push_back(Rect(50, 226, 290, 140, Fill(kRed)));
  d.base.push_back(
      Polygon({{340, 190}, {420, 190}, {460, 260}, {460, 366}, {340, 366}}, Fill(kRed)));
  d.base.push_back(Polygon({{356, 206}, {410, 206}, {440, 260}, {356, 260}}, Fill(kSky)));
  d.base.push_back(Rect(370, 168, 30, 22, Fill(kBlue)));
  d.base.push_back(Line({50, 300}, {460, 300}, Stroke(kWhite, 10)));
  for (double x : {120.0, 390.0}) {
    d.base.push_back(Circle({x, 370}, 38, Fill(kCharcoal)));
    d.base.push_back(Circle({x, 370}, 13, FillOnly(kGrey)));
  }
  d.base.push_back(Line({90, 226}, {90, 200}, Ink(8)));
  d.base.push_back(Line({300, 226}, {300, 200}, Ink(8)));
  // The ladder is outlined like the wooden one: ink a little wider first, grey on top.
  const double rails[] = {130, 200};
  const double rungs[] = {76, 124, 172, 220, 268, 316};
  const double gap = 196;  // the missing rung's place
  // All the ink goes down before any grey. If rung and rail were each finished in turn, the ink of
  // one would cut across the grey of the other where they meet. Ink of 18 and 20 under grey of 10
  // and 12 leaves an edge of 4 on each side.
  for (double x : rungs) d.base.push_back(Line({x, rails[0]}, {x, rails[1]}, Ink(18)));
  for (double y : rails) d.base.push_back(Line({52, y}, {340, y}, Ink(20)));
  for (double x : rungs) d.base.push_back(Line({x, rails[0]}, {x, rails[1]}, Stroke(kGrey, 10)));
  for (double y : rails) d.base.push_back(Line({52, y}, {340, y}, Stroke(kGrey, 12)));
  // The ink edge is a filled polygon, so the grey line below is the only stroke to follow. It is
  // 18 wide like the other rungs' ink and runs from y 136 to 194, between the inner edges of the
  // rails' 12-wide grey, so it does not cover the rails.
  d.missing.push_back(Polygon({{gap - 9, rails[0] + 6},
                               {gap + 9, rails[0] + 6},
                               {gap + 9, rails[1] - 6},
                               {gap - 9, rails[1] - 6}},
                              FillOnly(kInk)));
  d.missing.push_back(Line({gap, rails[0] + 6}, {gap, rails[1] - 6}, Stroke(kGrey, 10)));
  return d;
}

Drawing ClockTower() {
  Drawing d = Make("clocktower", "clock tower", "minute hand");
  d.background = kSky;
  d.base.push_back(Rect(146, 180, 220, 296, Fill(kCream)));
  d.base.push_back(Polygon({{130, 184}, {256, 48}, {382, 184}}, Fill(kNavy)));
  for (double y : {404.0, 432.0}) d.base.push_back(Line({146, y}, {366, y}, Stroke(kBrown, 4)));
  d.base.push_back(PathBuilder()
                       .M({230, 476})
                       .L({230, 440})
                       .Arc({256, 440}, 26, 180, 360)
                       .L({282, 476})
                       .Build(Fill(kBrown)));
  Pt c{256, 290};
  d.base.push_back(Circle(c, 96, Fill(kWhite, 10)));
  for (int h = 0; h < 12; ++h) {
    // Every third tick starts at radius 70 and the others at 76, and all end at 82, which gives
    // lengths of 12 and 6. The ticks fall on multiples of 30 degrees, so the minute hand at -72 is
    // 18 from one and 12 from the next.
    d.base.push_back(Line(On(c, h % 3 == 0 ? 70 : 76, h * 30), On(c, 82, h * 30), Ink(6)));
  }
  d.base.push_back(Line(c, On(c, 46, 150), Ink(14)));
  d.base.push_back(Circle(c, 10, Fill(kInk)));
  // Three minutes past five: the minute hand passes between the ticks.
  d.missing.push_back(Line(On(c, 15, -72), On(c, 86, -72), Ink(12)));
  return d;
}

Drawing Wagon() {
  Drawing d = Make("wagon", "wagon", "wheel spoke");
  d.base.push_back(Line({40, 440}, {472, 440}, Stroke(kDarkGreen, 10)));
  d.base.push_back(Line({400, 270}, {470, 220}, Stroke(kBrown, 10)));
  d.base.push_back(Polygon({{60, 190}, {420, 190}, {400, 300}, {80, 300}}, Fill(kBrown)));
  for (double y : {226.0, 262.0}) d.base.push_back(Line({72, y}, {408, y}, Stroke(kOrange, 6)));
  // Spokes outlined like the ladder's rungs: an ink band, the wood on top.
  const int gap = 3;  // the front wheel's missing spoke
  auto spoke = [](std::vector<Shape>& out, Pt c, int k) {
    // The half step of 22.5 keeps the spokes off the horizontal and the vertical. Index 3 points
    // to 157.5 degrees, which is left and slightly down.
    double a = k * 45 + 22.5;
    // The ink is a Bar, which has no stroke, so the brown line carries the points. Widths of 20
    // and 11 leave an edge of 4.5 on each side.
    out.push_back(Bar(On(c, 16, a), On(c, 74, a), 20, kInk));
    out.push_back(Line(On(c, 18, a), On(c, 70, a), Stroke(kBrown, 11)));
  };
  for (Pt c : {Pt{140, 356}, Pt{350, 356}}) {
    for (int k = 0; k < 8; ++k) {
      // The test on x tells the front wheel at 350 from the rear one at 140, so only the front
      // wheel loses a spoke.
      if (c.x > 200 && k == gap) continue;
      spoke(d.base, c, k);
    }
    // The rim and hub follow the spokes. The rim's 12-wide stroke covers radii 72 to 84 and hides
    // the spokes' outer ends at 74.
    d.base.push_back(Circle(c, 78, Ink(12)));
    d.base.push_back(Circle(c, 14, Fill(kBrown)));
  }
  // The centre repeats the front wheel's position from the loop above, and the two must stay equal
  // for the spoke to fit its gap.
  spoke(d.missing, {350, 356}, gap);
  return d;
}

Drawing SpiderWeb() {
  Drawing d = Make("spiderweb", "spider web", "thread");
  Pt c{256, 256};
  const int kSpokes = 10;
  const double rings[] = {58, 90, 122, 154, 186};
  for (double r : rings) {
    std::vector<Pt> ring;
    // Subtracting 90 puts the first corner straight up. The 36 is 360 / kSpokes written out, here
    // and in the spokes below, so a new count needs a new angle in each place.
    for (int k = 0; k < kSpokes; ++k) ring.push_back(On(c, r, k * 36.0 - 90));
    d.base.push_back(Polygon(ring, Stroke(kCharcoal, 5)));
  }
  for (int k = 0; k < kSpokes; ++k) {
    // Spoke 3 points to 3 * 36 - 90 = 18 degrees. The rings are still drawn through its place, so
    // only the straight thread is missing.
    if (k == 3) continue;
    d.base.push_back(
        Line(On(c, 6, k * 36.0 - 90), On(c, 214, k * 36.0 - 90), Stroke(kCharcoal, 5)));
  }
  // The web hangs from its upward spoke, whose end is at y 256 - 214 = 42.
  d.base.push_back(Line({256, 42}, {256, 22}, Stroke(kCharcoal, 5)));
  d.base.push_back(Circle(c, 10, Fill(kCharcoal)));
  // This thread starts at 12, outside the hub's disc of radius 10, while the base's spokes start
  // at 6 and are covered by it.
  d.missing.push_back(
      Line(On(c, 12, 3 * 36.0 - 90), On(c, 214, 3 * 36.0 - 90), Stroke(kCharcoal, 5)));
  return d;
}

Drawing Hedgehog() {
  Drawing d = Make("hedgehog", "hedgehog", "spike");
  d.base.push_back(Line({50, 420}, {462, 420}, Stroke(kDarkGreen, 10)));
  for (double x : {170.0, 290.0}) d.base.push_back(Ellipse({x, 414}, 22, 12, Fill(kCharcoal)));
  Pt c{236, 400};
  double r = 150;
  d.base.push_back(PathBuilder().Arc(c, r, 180, 360).Z().Build(Fill(kBrown)));
  auto spike = [&](double a) {
    // The spike's foot is 10 degrees wide, 5 units outside the body's radius, and its tip 56
    // outside it. Leaving the line open keeps ink off the foot. For a = 250 the tip is near
    // (165,206).
    return Polyline({On(c, r + 5, a - 5), On(c, r + 56, a), On(c, r + 5, a + 5)}, Fill(kBrown));
  };
  int missing = 4;
  // The spikes stand every 14 degrees from 194 to 334, which leaves 4 degrees between neighbouring
  // feet. The skipped index also places the missing spike, so changing `missing` moves the gap and
  // the part together.
  for (int i = 0; i < 11; ++i) {
    if (i == missing) continue;
    d.base.push_back(spike(194 + i * 14.0));
  }
  d.base.push_back(Polygon({{330, 300}, {466, 380}, {346, 402}}, Fill(kCream)));
  d.base.push_back(Circle({462, 380}, 11, Fill(kInk)));
  d.base.push_back(Circle({380, 334}, 8, Fill(kInk)));
  d.missing.push_back(spike(194 + missing * 14.0));
  return d;
}

}  // namespace

// The list sets the order of the result, which is not the order of the definitions above. A
// builder adds nothing to the catalogue until it is called here. The braces build the drawings
// from left to right, and the vector then copies them out of the initializer list.
std::vector<Drawing> LevelsB() {
  // Medium: a large part the rest of the picture asks for (a head, a trunk, the other ear).
  // Then parts the picture can do without (smoke, a spout, beams) or thinner ones (a rope, a
  // tail), then small or less expected ones (a beak, horns, a flag), and last the smallest,
  // each one of many alike (a spoke, a web's thread, one spike).
  return {Turtle(),    Elephant(),  Airplane(),   Rabbit(),     Penguin(),    Crab(),
          Windmill(),  Rainbow(),   Sheep(),      Dog(),        Helicopter(), Duck(),
          Octopus(),   Train(),     Lighthouse(), Whale(),      Mouse(),      HotAirBalloon(),
          Swing(),     Bus(),       Storm(),      Volcano(),    Frog(),       Tent(),
          Submarine(), Owl(),       Pig(),        Spider(),     Giraffe(),    Castle(),
          Ladybug(),   Fishing(),   Truck(),      Butterfly(),  Robot(),      Bee(),
          Snake(),     FireTruck(), Wagon(),      ClockTower(), SpiderWeb(),  Hedgehog()};
}

}  // namespace levelgen
