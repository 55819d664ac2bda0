// The bundled drawings, in play order. Picture space: 512 x 512, y down; angles in degrees
// with 0 = right and 90 = down. Each level names its base (both pictures) and its missing
// part (answer picture only, where the hidden points lie).
#include <cmath>

#include "levelgen/art.h"
#include "levelgen/kit.h"

namespace levelgen {
namespace {

// Shapes are painted in the order they are pushed, so what should lie on top comes later, here the
// drink's surface over the body. The handle's ends at x 354 and 348 rest on the body's outline,
// whose slanting side is at about 353.5 and 344.5 at those heights.
Drawing Cup() {
  Drawing d = Make("cup", "cup", "handle");
  d.base.push_back(Ellipse({256, 400}, 150, 22, Fill(kGrey)));
  d.base.push_back(PathBuilder()
                       .M({156, 180})
                       .L({356, 180})
                       .L({344, 300})
                       .Arc({256, 300}, 88, 0, 180)
                       .Z()
                       .Build(Fill(kBlue)));
  d.base.push_back(Ellipse({256, 180}, 100, 14, Fill(kBrown)));
  d.missing.push_back(PathBuilder()
                          .M({354, 205})
                          .L({372, 205})
                          .Arc({372, 250}, 45, -90, 90)
                          .L({348, 295})
                          .Build(Ink(12)));
  return d;
}

// The knot's upper corner at y 302 overlaps the balloon, which ends at 305. The string starts at
// 318, within the ink of the knot's lower edge at 316, and two whole waves bring it back to x 256
// at its end.
Drawing Balloon() {
  Drawing d = Make("balloon", "balloon", "string");
  d.base.push_back(Ellipse({256, 180}, 100, 125, Fill(kRed)));
  d.base.push_back(PathBuilder().Arc({256, 180}, 72, 200, 240).Build(Stroke(kWhite, 12)));
  d.base.push_back(Polygon({{244, 316}, {268, 316}, {256, 302}}, Fill(kRed)));
  d.missing.push_back(Polyline(Wave({256, 318}, {256, 470}, 16, 2), Ink(6)));
  return d;
}

Drawing Kite() {
  Drawing d = Make("kite", "kite", "string");
  d.base.push_back(Polygon({{300, 60}, {392, 165}, {300, 300}, {208, 165}}, Fill(kRed)));
  d.base.push_back(Line({300, 60}, {300, 300}, Ink(5)));
  d.base.push_back(Line({208, 165}, {392, 165}, Ink(5)));
  d.base.push_back(Polygon({{300, 165}, {340, 120}, {340, 210}}, FillOnly(kYellow)));
  d.base.push_back(Polygon({{300, 165}, {260, 120}, {260, 210}}, FillOnly(kYellow)));
  // One and a half waves still end on the straight line, so the string finishes exactly at (110,
  // 462).
  d.missing.push_back(Polyline(Wave({300, 306}, {110, 462}, 22, 1.5), Ink(6)));
  return d;
}

// Wood outlined like every other picture: each rail and rung is laid in ink a little wider and
// longer first, then in brown on top, so the joints read as one frame.
Drawing Ladder() {
  Drawing d = Make("ladder", "ladder", "rung");
  // The rungs are 80 apart with 270 left out; the missing rung below fills that gap, so moving the
  // rungs means moving it too.
  const double rungs[] = {110, 190, 350, 430};
  // Ink for both rungs and rails goes down before any brown. Each ink line is 8 wider than its
  // brown one, which leaves a border of 4 on either side without a dark line across the joints.
  for (double y : rungs) d.base.push_back(Line({190, y}, {322, y}, Ink(20)));
  for (double x : {186.0, 326.0}) d.base.push_back(Line({x, 52}, {x, 468}, Ink(22)));
  for (double y : rungs) d.base.push_back(Line({186, y}, {326, y}, Stroke(kBrown, 12)));
  for (double x : {186.0, 326.0}) d.base.push_back(Line({x, 56}, {x, 464}, Stroke(kBrown, 14)));
  // The missing rung's outline is a filled ink band (no stroke: it carries no points).
  d.missing.push_back(Polygon({{190, 260}, {322, 260}, {322, 280}, {190, 280}}, FillOnly(kInk)));
  // Pushed after the ink band, which would otherwise cover it. This is the one stroked shape of
  // the part, so it alone gives the level its length of 140.
  d.missing.push_back(Line({186, 270}, {326, 270}, Stroke(kBrown, 12)));
  return d;
}

Drawing Arrow() {
  Drawing d = Make("arrow", "arrow", "shaft");
  d.base.push_back(Polygon({{460, 256}, {396, 216}, {396, 296}}, Fill(kRed)));
  d.base.push_back(
      Polygon({{52, 216}, {108, 216}, {138, 256}, {108, 296}, {52, 296}, {82, 256}}, Fill(kBlue)));
  // The shaft starts at x 116, inside the tail whose tip is at 138, and runs to the back edge of
  // the head at 396, so neither end shows a gap.
  d.missing.push_back(Line({116, 256}, {396, 256}, Stroke(kBrown, 12)));
  return d;
}

Drawing Clock() {
  Drawing d = Make("clock", "clock", "hands");
  Pt c{256, 256};
  d.base.push_back(Circle(c, 176, Fill(kWhite, 12)));
  for (int h = 0; h < 12; ++h) {
    double a = h * 30;
    // Every third mark is longer and thicker: 26 long and 10 wide against 14 and 6. All of them
    // end at radius 156, inside the rim.
    d.base.push_back(
        Line(On(c, h % 3 == 0 ? 130 : 142, a), On(c, 156, a), Ink(h % 3 == 0 ? 10 : 6)));
  }
  d.base.push_back(Circle(c, 10, Fill(kInk)));
  // Both hands form one line through the centre, so the part counts as a single piece with a turn
  // of 120 degrees. The angles -150 and -90 point at ten and twelve.
  d.missing.push_back(Polyline({On(c, 84, -150), c, On(c, 124, -90)}, Ink(12)));
  return d;
}

Drawing House() {
  Drawing d = Make("house", "house", "chimney");
  d.base.push_back(Line({60, 440}, {452, 440}, Stroke(kDarkGreen, 10)));
  d.base.push_back(Rect(136, 250, 240, 190, Fill(kCream)));
  d.base.push_back(Polygon({{112, 262}, {256, 128}, {400, 262}}, Fill(kRed)));
  d.base.push_back(Rect(226, 340, 60, 100, Fill(kBrown)));
  d.base.push_back(Rect(160, 290, 48, 48, Fill(kSky)));
  d.base.push_back(Rect(304, 290, 48, 48, Fill(kSky)));
  // The roof's right slope runs from (256, 128) to (400, 262).
  auto roof = [](double x) { return 128 + (x - 256) * 134.0 / 144.0; };
  // An open line with a fill: the fill closes itself but the stroke does not, so no ink is drawn
  // along the roof.
  d.missing.push_back(
      Polyline({{310, roof(310)}, {310, 100}, {352, 100}, {352, roof(352)}}, Fill(kBrown)));
  return d;
}

Drawing Umbrella() {
  Drawing d = Make("umbrella", "umbrella", "handle");
  PathBuilder canopy;
  canopy.Arc({256, 240}, 160, 180, 360);
  // Four scallops 80 wide span the canopy's 320 from right to left, starting where the big arc
  // ended. The negative sweep takes each one over its top, cutting up into the canopy.
  for (double cx : {376, 296, 216, 136}) canopy.Arc({cx, 240}, 40, 0, -180);
  d.base.push_back(canopy.Z().Build(Fill(kPurple)));
  d.base.push_back(Line({256, 80}, {256, 60}, Ink(10)));
  // Starts at y 212, above the point at y 240 where the two middle scallops meet. The arc's centre
  // is 30 to the left of the shaft, so the hook continues from (256, 410) without a jump.
  d.missing.push_back(
      PathBuilder().M({256, 212}).L({256, 410}).Arc({226, 410}, 30, 0, 180).Build(Ink(12)));
  return d;
}

Drawing Teapot() {
  Drawing d = Make("teapot", "teapot", "spout");
  // The sweep from -90 to -270 passes through the left, so the handle opens towards the body.
  d.base.push_back(PathBuilder().Arc({112, 300}, 46, -90, -270).Build(Ink(14)));
  d.base.push_back(Ellipse({240, 300}, 130, 100, Fill(kGreen)));
  d.base.push_back(Ellipse({240, 205}, 62, 18, Fill(kGreen)));
  d.base.push_back(Circle({240, 180}, 12, Fill(kGreen)));
  d.base.push_back(Ellipse({240, 402}, 80, 10, Fill(kGreen)));
  // Both corners at the root lie on the body's edge, which is at about x 367 at y 280 and x 356 at
  // y 345. The shape is closed, so the root edge is stroked as well.
  d.missing.push_back(Polyline({{366, 280}, {446, 212}, {462, 228}, {356, 345}}, Fill(kGreen)));
  return d;
}

Drawing Bicycle() {
  Drawing d = Make("bicycle", "bicycle", "chain");
  Pt rear{130, 330}, front{384, 330}, crank{240, 330};
  d.base.push_back(Circle(rear, 82, Ink(10)));
  d.base.push_back(Circle(front, 82, Ink(10)));
  d.base.push_back(Circle(rear, 18, Fill(kGrey)));
  d.base.push_back(Circle(crank, 22, Fill(kGrey)));
  d.base.push_back(Polyline({rear, crank, {340, 206}, {196, 206}, rear}, Stroke(kRed, 10)));
  d.base.push_back(Line(crank, {188, 172}, Stroke(kRed, 10)));
  d.base.push_back(Line({166, 170}, {214, 170}, Ink(14)));
  d.base.push_back(Polyline({front, {340, 206}, {330, 176}}, Stroke(kRed, 10)));
  d.base.push_back(Line({308, 174}, {350, 168}, Ink(12)));
  d.base.push_back(Circle(front, 6, Fill(kInk)));
  // The straight runs at y 300 and 360 are tangent to circles of radius 30 about the rear hub and
  // the crank, both at y 330. The last arc ends at (130, 300), where the path began, so closing it
  // adds no visible edge.
  d.missing.push_back(PathBuilder()
                          .M({130, 300})
                          .L({240, 300})
                          .Arc(crank, 30, -90, 90)
                          .L({130, 360})
                          .Arc(rear, 30, 90, 270)
                          .Z()
                          .Build(Stroke(kNavy, 6)));
  return d;
}

// The fin is pushed before the body, which then covers its lower corners. The tail's tip at x 136
// is 4 units inside the body, whose left end is at 132.
Drawing Fish() {
  Drawing d = Make("fish", "fish", "tail");
  d.base.push_back(Polygon({{250, 172}, {226, 128}, {306, 176}}, Fill(kOrange)));
  d.base.push_back(Ellipse({272, 256}, 140, 88, Fill(kOrange)));
  d.base.push_back(Circle({352, 236}, 12, Fill(kInk)));
  d.base.push_back(PathBuilder().Arc({268, 256}, 56, -40, 40).Build(Ink(6)));
  d.base.push_back(Line({412, 272}, {390, 274}, Ink(6)));
  d.base.push_back(Circle({446, 168}, 10, Stroke(kBlue, 5)));
  d.base.push_back(Circle({462, 128}, 7, Stroke(kBlue, 5)));
  d.missing.push_back(Polygon({{136, 256}, {56, 176}, {56, 336}}, Fill(kOrange)));
  return d;
}

Drawing Bird() {
  Drawing d = Make("bird", "bird", "wing");
  d.base.push_back(Line({120, 420}, {420, 420}, Stroke(kBrown, 12)));
  // The legs start at y 362, above the body's lower edge, and are pushed before the body so that
  // it hides their tops.
  d.base.push_back(Line({232, 362}, {222, 420}, Ink(6)));
  d.base.push_back(Line({272, 362}, {282, 420}, Ink(6)));
  d.base.push_back(Polygon({{140, 272}, {58, 236}, {80, 304}}, Fill(kBlue)));
  d.base.push_back(Ellipse({250, 292}, 120, 78, Fill(kBlue)));
  d.base.push_back(Circle({362, 212}, 50, Fill(kBlue)));
  d.base.push_back(Circle({378, 200}, 8, Fill(kInk)));
  d.base.push_back(Polygon({{406, 204}, {452, 220}, {406, 234}}, Fill(kYellow)));
  // The two points are about 143 apart; with r 96 each arc bulges about 32, so the wing is some 64
  // wide in the middle.
  d.missing.push_back(Lens({298, 262}, {168, 322}, 96, Fill(kSky)));
  return d;
}

Drawing Sun() {
  Drawing d = Make("sun", "sun", "rays");
  Pt c{256, 256};
  d.base.push_back(Circle(c, 100, Fill(kYellow)));
  d.base.push_back(Circle({222, 232}, 9, Fill(kInk)));
  d.base.push_back(Circle({290, 232}, 9, Fill(kInk)));
  d.base.push_back(PathBuilder().Arc({256, 262}, 44, 30, 150).Build(Ink(8)));
  // One closed zigzag of ten points, so the rays count as a single piece and not ten. The inner
  // radius of 130 leaves a gap around the disc of 100, and having no fill keeps the face visible.
  d.missing.push_back(Polygon(Star(c, 186, 130, 10, -90), Stroke(kOrange, 8)));
  return d;
}

Drawing Tree() {
  Drawing d = Make("tree", "tree", "trunk");
  d.base.push_back(Line({90, 440}, {422, 440}, Stroke(kDarkGreen, 10)));
  d.base.push_back(Circle({182, 222}, 70, Fill(kGreen)));
  d.base.push_back(Circle({330, 222}, 70, Fill(kGreen)));
  d.base.push_back(Circle({256, 164}, 92, Fill(kGreen)));
  d.base.push_back(Circle({256, 240}, 80, Fill(kGreen)));
  for (Pt p : {Pt{220, 160}, Pt{304, 204}, Pt{246, 252}, Pt{170, 230}}) {
    d.base.push_back(Circle(p, 11, Fill(kRed, 4)));
  }
  // The brown has no stroke of its own; the two lines below ink just its sides, leaving the top
  // and foot open against the crown and the ground. Those lines are what the checks measure, as
  // two pieces.
  d.missing.push_back(Polygon({{228, 440}, {238, 316}, {274, 316}, {284, 440}}, FillOnly(kBrown)));
  d.missing.push_back(Line({238, 318}, {228, 440}, Ink(8)));
  d.missing.push_back(Line({274, 318}, {284, 440}, Ink(8)));
  return d;
}

Drawing Flower() {
  Drawing d = Make("flower", "flower", "stem and leaf");
  Pt c{256, 160};
  // Starting at -90 puts one petal straight up and therefore another straight down, at (256, 210).
  for (int i = 0; i < 6; ++i) d.base.push_back(Circle(On(c, 50, i * 60 - 90), 36, Fill(kPink)));
  d.base.push_back(Circle(c, 30, Fill(kYellow)));
  d.base.push_back(Rect(186, 362, 140, 24, Fill(kOrange)));
  d.base.push_back(Polygon({{198, 386}, {314, 386}, {298, 462}, {214, 462}}, Fill(kOrange)));
  // The stem begins inside the lowest petal and stops at y 358, the outer edge of the ink around
  // the pot's rim at 362.
  d.missing.push_back(Line({256, 212}, {256, 358}, Stroke(kDarkGreen, 10)));
  d.missing.push_back(Lens({260, 285}, {334, 246}, 52, Fill(kGreen)));
  return d;
}

Drawing Car() {
  Drawing d = Make("car", "car", "front wheel");
  d.base.push_back(Line({40, 382}, {472, 382}, Stroke(kCharcoal, 8)));
  d.base.push_back(Polygon({{66, 334},
                            {66, 272},
                            {148, 260},
                            {200, 198},
                            {330, 198},
                            {382, 260},
                            {442, 272},
                            {446, 334}},
                           Fill(kRed)));
  d.base.push_back(Polygon({{210, 212}, {258, 212}, {258, 256}, {172, 256}}, Fill(kSky)));
  d.base.push_back(Polygon({{274, 212}, {322, 212}, {360, 256}, {274, 256}}, Fill(kSky)));
  d.base.push_back(Circle({430, 290}, 8, Fill(kYellow, 5)));
  d.base.push_back(Circle({150, 334}, 42, Fill(kCharcoal)));
  d.base.push_back(Circle({150, 334}, 14, FillOnly(kGrey)));
  // Repeats the rear wheel's radii and height, so the pair match. The tyre with its ink reaches
  // 334 + 42 + 4 = 380, just into the road's band from 378 to 386.
  d.missing.push_back(Circle({362, 334}, 42, Fill(kCharcoal)));
  d.missing.push_back(Circle({362, 334}, 14, FillOnly(kGrey)));
  return d;
}

Drawing Lamp() {
  Drawing d = Make("lamp", "lamp", "cord");
  d.base.push_back(Line({40, 360}, {380, 360}, Stroke(kBrown, 12)));
  d.base.push_back(Rect(424, 404, 44, 60, Fill(kWhite), 8));
  d.base.push_back(Circle({438, 434}, 4, Fill(kInk, 2)));
  d.base.push_back(Circle({454, 434}, 4, Fill(kInk, 2)));
  d.base.push_back(Line({256, 220}, {256, 334}, Ink(12)));
  d.base.push_back(Ellipse({256, 340}, 70, 16, Fill(kBrown)));
  d.base.push_back(Polygon({{192, 110}, {320, 110}, {360, 222}, {152, 222}}, Fill(kYellow)));
  // The cord runs from beside the right end of the lamp's foot to x 420, the outer edge of the
  // socket's ink. One whole wave puts its end exactly on that point.
  d.missing.push_back(Polyline(Wave({326, 346}, {420, 434}, 14, 1), Ink(6)));
  return d;
}

Drawing Key() {
  Drawing d = Make("key", "key", "teeth");
  d.base.push_back(Rect(196, 240, 244, 32, Fill(kYellow)));
  // Pushed after the bar so that the bow covers the bar's left end. The hole is then filled with
  // the card's own colour, which makes it look cut through.
  d.base.push_back(Circle({140, 256}, 62, Fill(kYellow)));
  d.base.push_back(Circle({140, 256}, 22, Fill(kPaper)));
  // Starts and ends on the bar's lower edge, 240 + 32 = 272, and stays open there, so no ink
  // separates the teeth from the bar.
  d.missing.push_back(Polyline({{436, 272},
                                {436, 332},
                                {404, 332},
                                {404, 302},
                                {378, 302},
                                {378, 344},
                                {346, 344},
                                {346, 272}},
                               Fill(kYellow)));
  return d;
}

Drawing Cat() {
  Drawing d = Make("cat", "cat", "whiskers");
  d.base.push_back(Polygon({{150, 200}, {160, 90}, {232, 150}}, Fill(kOrange)));
  d.base.push_back(Polygon({{362, 200}, {352, 90}, {280, 150}}, Fill(kOrange)));
  d.base.push_back(Circle({256, 270}, 130, Fill(kOrange)));
  d.base.push_back(Ellipse({210, 250}, 14, 20, Fill(kInk)));
  d.base.push_back(Ellipse({302, 250}, 14, 20, Fill(kInk)));
  d.base.push_back(Polygon({{240, 300}, {272, 300}, {256, 318}}, Fill(kPink)));
  // Two cups below the nose. The second arc runs from 180 down to 0, which also passes through 90,
  // the bottom, so both curve downwards from the shared point (256, 334).
  d.base.push_back(PathBuilder()
                       .M({256, 318})
                       .L({256, 334})
                       .Arc({240, 334}, 16, 0, 180)
                       .M({256, 334})
                       .Arc({272, 334}, 16, 180, 0)
                       .Build(Ink(6)));
  // Mirrors three whiskers about x 256. They fan out: the top one rises by 24, the middle one is
  // almost level and the lowest falls by 20. That makes six separate pieces, past the five at
  // which the score for pieces reaches its limit.
  for (int side : {-1, 1}) {
    for (int k = 0; k < 3; ++k) {
      Pt from{256 + side * 64.0, 314 + k * 18.0};
      Pt to{256 + side * 174.0, 290 + k * 40.0};
      d.missing.push_back(Line(from, to, Ink(6)));
    }
  }
  return d;
}

Drawing Snail() {
  Drawing d = Make("snail", "snail", "shell");
  d.base.push_back(Line({410, 306}, {424, 238}, Ink(6)));
  d.base.push_back(Line({396, 306}, {376, 244}, Ink(6)));
  d.base.push_back(Circle({424, 236}, 8, Fill(kInk)));
  d.base.push_back(Circle({376, 242}, 8, Fill(kInk)));
  d.base.push_back(
      Polygon({{70, 400}, {392, 400}, {432, 360}, {424, 300}, {390, 300}, {370, 362}, {124, 372}},
              Fill(kGreen)));
  // The shell: half circles of shrinking radius about alternating centres.
  Pt c{230, 276};
  double radii[] = {100, 76, 52, 28};
  PathBuilder fill;
  // The fill follows just the two outer half circles: the upper from x 130 to 330, the lower from
  // 330 back to 178, then the closing edge. It has no stroke, so the spiral is the one measured
  // line.
  fill.Arc(c, radii[0], 180, 360).Arc({c.x + radii[0] - radii[1], c.y}, radii[1], 0, 180).Z();
  d.missing.push_back(fill.Build(FillOnly(kYellow)));
  PathBuilder spiral;
  double x = c.x - radii[0];
  // x is where the pen stands on the centre line: 130, 330, 178, 282 and finally 226. Each half
  // circle starts where the previous one ended, so the spiral is one piece, turning about 720
  // degrees. The loop count must match the number of radii.
  for (int i = 0; i < 4; ++i) {
    double r = radii[i];
    if (i % 2 == 0) {
      spiral.Arc({x + r, c.y}, r, 180, 360);
      x += 2 * r;
    } else {
      spiral.Arc({x - r, c.y}, r, 0, 180);
      x -= 2 * r;
    }
  }
  d.missing.push_back(spiral.Build(Stroke(kBrown, 8)));
  return d;
}

Drawing StarLevel() {
  Drawing d = Make("star", "star", "top point");
  std::vector<Pt> v = Star({256, 276}, 196, 80, 5, -90);  // v[0] is the top point
  // Left open between v[9] and v[1], so the gap where the point belongs carries no ink. The
  // missing part reuses the same two vertices and joins up exactly.
  d.base.push_back(Polyline({v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]}, Fill(kYellow)));
  d.missing.push_back(Polyline({v[9], v[0], v[1]}, Fill(kYellow)));
  return d;
}

Drawing Pencil() {
  Drawing d = Make("pencil", "pencil", "tip");
  d.base.push_back(Rect(70, 226, 44, 60, Fill(kPink), 10));
  // Starts at x 106, over the eraser's right end at 114, and so has to come after it.
  d.base.push_back(Rect(106, 226, 30, 60, Fill(kGrey)));
  d.base.push_back(Rect(136, 226, 224, 60, Fill(kYellow)));
  d.base.push_back(Line({144, 256}, {352, 256}, Stroke(kOrange, 4)));
  // Open at x 360, the body's right edge, where ink is already drawn.
  d.missing.push_back(Polyline({{360, 226}, {452, 256}, {360, 286}}, Fill(kCream)));
  // The lead's corners at x 424 lie on the slanting edges of the tip, so they move with it. It has
  // no stroke and adds nothing to the part's length.
  d.missing.push_back(Polygon({{424, 247}, {450, 256}, {424, 265}}, FillOnly(kInk)));
  return d;
}

Drawing Glasses() {
  Drawing d = Make("glasses", "glasses", "bridge");
  d.base.push_back(Circle({140, 262}, 70, Fill(kSky, 10)));
  d.base.push_back(Circle({372, 262}, 70, Fill(kSky, 10)));
  d.base.push_back(Line({70, 250}, {40, 236}, Ink(10)));
  d.base.push_back(Line({442, 250}, {472, 236}, Ink(10)));
  // The lenses' inner edges are at 140 + 70 = 210 and 372 - 70 = 302; a half circle of radius 46
  // about 256 spans exactly that gap, over the top.
  d.missing.push_back(PathBuilder().Arc({256, 262}, 46, 180, 360).Build(Ink(10)));
  return d;
}

Drawing Boat() {
  Drawing d = Make("boat", "sailing boat", "sail");
  // Four waves get 96 samples, 24 to a wave, so that the curve stays smooth; the default of 48
  // would halve that.
  d.base.push_back(Polyline(Wave({40, 444}, {472, 444}, 10, 4, 96), Stroke(kBlue, 8)));
  d.base.push_back(Line({250, 340}, {250, 84}, Ink(10)));
  d.base.push_back(Polygon({{250, 84}, {292, 98}, {250, 112}}, Fill(kRed)));
  d.base.push_back(Polygon({{88, 340}, {424, 340}, {372, 410}, {140, 410}}, Fill(kBrown)));
  // Stands clear of the mast, whose right edge is at x 255, and of the hull's top at y 340. All
  // three sides are stroked and so count towards the part's length.
  d.missing.push_back(Polygon({{264, 120}, {264, 322}, {404, 322}}, Fill(kWhite)));
  return d;
}

Drawing Mug() {
  Drawing d = Make("mug", "mug", "steam");
  d.base.push_back(Line({80, 440}, {432, 440}, Stroke(kBrown, 10)));
  // Pushed before the body, whose right edge at x 330 then covers the handle's ends.
  d.base.push_back(PathBuilder()
                       .M({330, 290})
                       .L({350, 290})
                       .Arc({350, 340}, 50, -90, 90)
                       .L({330, 390})
                       .Build(Ink(16)));
  d.base.push_back(Rect(150, 250, 180, 190, Fill(kRed), 18));
  for (double x : {196, 240, 284}) {
    // One and a quarter waves stop at the crest, so each wisp ends 12 to the right of where it
    // began. The three strands count as three pieces.
    d.missing.push_back(Polyline(Wave({x, 222}, {x, 82}, 12, 1.25, 40), Stroke(kGrey, 8)));
  }
  return d;
}

Drawing Rocket() {
  Drawing d = Make("rocket", "rocket", "flame");
  d.base.push_back(Polygon({{206, 262}, {154, 342}, {206, 330}}, Fill(kRed)));
  d.base.push_back(Polygon({{306, 262}, {358, 342}, {306, 330}}, Fill(kRed)));
  d.base.push_back(
      Polygon({{256, 56}, {306, 150}, {306, 330}, {206, 330}, {206, 150}}, Fill(kWhite)));
  d.base.push_back(Circle({256, 204}, 26, Fill(kSky)));
  d.base.push_back(Rect(224, 330, 64, 20, Fill(kGrey)));
  // The flame's top at y 354 sits on the outer edge of the nozzle's ink, as the nozzle ends at
  // 350. The yellow core comes second to lie on top and has no stroke to measure.
  d.missing.push_back(
      Polygon({{228, 354}, {284, 354}, {280, 396}, {256, 450}, {232, 396}}, Fill(kOrange)));
  d.missing.push_back(Polygon({{244, 360}, {268, 360}, {256, 416}}, FillOnly(kYellow)));
  return d;
}

Drawing Guitar() {
  Drawing d = Make("guitar", "guitar", "neck");
  Pt lower{256, 384}, upper{256, 276};
  double rl = 92, ru = 68;
  // Going from the lower circle to the upper one is going up the screen, so the first crossing is
  // the left one. Swapping the circles would swap the names and send the arcs the wrong way.
  auto [left, right] = Meet(lower, rl, upper, ru);  // the waist, seen going up
  d.base.push_back(PathBuilder()
                       .M(left)
                       .Arc(upper, ru, AngleOf(upper, left), AngleOf(upper, right) + 360)
                       .Arc(lower, rl, AngleOf(lower, right), AngleOf(lower, left) + 360)
                       .Z()
                       .Build(Fill(kOrange)));
  d.base.push_back(Circle({256, 300}, 24, Fill(kInk)));
  d.base.push_back(Rect(224, 384, 64, 14, Fill(kBrown)));
  d.base.push_back(Polygon({{236, 40}, {276, 40}, {270, 100}, {242, 100}}, Fill(kBrown)));
  for (double y : {56, 80}) {
    d.base.push_back(Circle({226, y}, 7, Fill(kGrey, 5)));
    d.base.push_back(Circle({286, y}, 7, Fill(kGrey, 5)));
  }
  // As wide as the foot of the head, from x 242 to 270, and it spans from the head at y 100 to the
  // top of the sound hole at 276.
  d.missing.push_back(Rect(242, 100, 28, 176, Fill(kBrown)));
  return d;
}

Drawing Apple() {
  Drawing d = Make("apple", "apple", "stem and leaf");
  d.base.push_back(Circle({256, 296}, 140, Fill(kRed)));
  d.base.push_back(PathBuilder().Arc({256, 296}, 104, 200, 248).Build(Stroke(kWhite, 12)));
  d.missing.push_back(Line({256, 158}, {270, 88}, Stroke(kBrown, 12)));
  // The leaf's first point lies within the width of the stem, so the two pieces look attached.
  d.missing.push_back(Lens({268, 112}, {356, 84}, 62, Fill(kGreen)));
  return d;
}

Drawing Heart() {
  Drawing d = Make("heart", "heart", "right half");
  // Two lobes and a point; the tangent from the point meets each lobe.
  Pt lobeL{178, 200}, lobeR{334, 200}, tip{256, 424};
  double r = 82;
  // Height of the upper point where the lobes cross. They are 156 apart, so each centre is 78 from
  // the middle line, which gives a dip at about y 174.7. The 200 and the 78 come from the lobe
  // centres and must follow them.
  double dipY = 200 - std::sqrt(r * r - 78.0 * 78.0);
  Pt dip{256, dipY};
  double aDipL = AngleOf(lobeL, dip);
  // About 141 degrees, brought down to -219 so that the arc climbs to the dip at -18 through the
  // left and the top instead of the inside of the heart.
  double aTanL = TangentAngle(lobeL, r, tip, +1);  // the outer tangent, on the left
  while (aTanL > aDipL) aTanL -= 360;
  // The path is not closed, so the middle line from dip to tip is filled up to but not inked.
  d.base.push_back(PathBuilder().M(tip).Arc(lobeL, r, aTanL, aDipL).Build(Fill(kPink)));
  double aDipR = AngleOf(lobeR, dip);
  double aTanR = TangentAngle(lobeR, r, tip, -1);
  while (aTanR < aDipR) aTanR += 360;
  // Runs the other way, from the dip over the top to the tangent point at about 39 degrees and
  // then to the tip, so that it meets the left half at both ends.
  d.missing.push_back(PathBuilder().M(dip).Arc(lobeR, r, aDipR, aTanR).L(tip).Build(Fill(kPink)));
  return d;
}

Drawing Moon() {
  Drawing d = Make("moon", "night sky", "crescent moon");
  // Nothing in this base is stroked, so there is no wrong-part stroke for this level and its
  // report leaves that list empty.
  d.base.push_back(Rect(40, 40, 432, 432, FillOnly(kNavy), 32));
  for (auto [p, r] : {std::pair{Pt{100, 110}, 6.0},
                      {Pt{404, 92}, 5.0},
                      {Pt{424, 300}, 6.0},
                      {Pt{92, 384}, 5.0},
                      {Pt{312, 424}, 6.0},
                      {Pt{150, 250}, 4.0},
                      {Pt{430, 190}, 4.0}}) {
    d.base.push_back(Circle(p, r, FillOnly(kYellow)));
  }
  Pt outer{236, 256}, inner{300, 224};
  double ro = 140, ri = 118;
  auto [top, bottom] = Meet(outer, ro, inner, ri);  // top is left of outer->inner
  double aTopO = AngleOf(outer, top);
  // The way round is chosen by the leftmost point of the outer circle, so the arc takes the far
  // side, from about -84 back to -329 degrees.
  double aBotO = Via(outer, ro, aTopO, AngleOf(outer, bottom), {outer.x - ro, outer.y});
  double aBotI = AngleOf(inner, bottom);
  // The inner arc returns from the bottom crossing to the top one on the side facing the outer
  // centre, which hollows out the crescent. It begins where the outer arc ended.
  double aTopI = Via(inner, ri, aBotI, AngleOf(inner, top), outer);
  d.missing.push_back(PathBuilder()
                          .Arc(outer, ro, aTopO, aBotO)
                          .Arc(inner, ri, aBotI, aTopI)
                          .Z()
                          .Build({"#e0a800", kYellow, 8}));
  return d;
}

Drawing Snowman() {
  Drawing d = Make("snowman", "snowman", "arms");
  d.base.push_back(Circle({256, 372}, 96, Fill(kWhite)));
  d.base.push_back(Circle({256, 232}, 70, Fill(kWhite)));
  d.base.push_back(Circle({256, 124}, 50, Fill(kWhite)));
  d.base.push_back(Rect(222, 42, 68, 40, Fill(kInk)));
  d.base.push_back(Line({198, 82}, {314, 82}, Ink(10)));
  d.base.push_back(Circle({238, 116}, 6, Fill(kInk)));
  d.base.push_back(Circle({274, 116}, 6, Fill(kInk)));
  d.base.push_back(Polygon({{256, 126}, {300, 138}, {256, 144}}, Fill(kOrange, 5)));
  for (double y : {210, 244, 340}) d.base.push_back(Circle({256, y}, 7, Fill(kInk)));
  // Each arm starts about 7 units inside the edge of the middle ball, so no gap shows at the
  // shoulder.
  d.missing.push_back(Polyline({{194, 222}, {122, 178}, {72, 150}}, Stroke(kBrown, 8)));
  d.missing.push_back(Polyline({{318, 222}, {390, 176}, {440, 188}}, Stroke(kBrown, 8)));
  return d;
}

Drawing Cherries() {
  Drawing d = Make("cherries", "cherries", "stems");
  d.base.push_back(Circle({190, 360}, 60, Fill(kRed)));
  d.base.push_back(Circle({330, 380}, 60, Fill(kRed)));
  d.base.push_back(PathBuilder().Arc({190, 360}, 40, 200, 250).Build(Stroke(kWhite, 10)));
  d.base.push_back(PathBuilder().Arc({330, 380}, 40, 200, 250).Build(Stroke(kWhite, 10)));
  PathBuilder stems;
  stems.M({196, 302});
  // ArcTo does not read the pen, so its first point must repeat where the path stands. Sharing
  // (282, 104) keeps both stems one piece, and side -1 both ways bows them outwards.
  ArcTo(stems, {196, 302}, {282, 104}, 260, -1);
  ArcTo(stems, {282, 104}, {326, 322}, 300, -1);
  d.missing.push_back(stems.Build(Stroke(kDarkGreen, 8)));
  return d;
}

Drawing Envelope() {
  Drawing d = Make("envelope", "envelope", "flap");
  d.base.push_back(Rect(96, 150, 320, 220, Fill(kWhite)));
  d.base.push_back(Rect(350, 292, 44, 52, Fill(kRed, 5)));
  // Runs between the envelope's top corners and stays open, since the top edge is already inked by
  // the base.
  d.missing.push_back(Polyline({{96, 150}, {256, 290}, {416, 150}}, Fill(kCream)));
  return d;
}

Drawing Magnifier() {
  Drawing d = Make("magnifier", "magnifying glass", "handle");
  Pt c{206, 206};
  d.base.push_back(Circle(c, 124, Fill(kSky, 16)));
  d.base.push_back(PathBuilder().Arc(c, 90, 200, 250).Build(Stroke(kWhite, 12)));
  double s = std::sqrt(0.5);
  // Maps distances along and across the handle's axis, which points down and to the right at 45
  // degrees from the lens centre, to picture points.
  auto at = [&](double along, double across) {
    return Pt{c.x + along * s - across * s, c.y + along * s + across * s};
  };
  d.missing.push_back(
      Polygon({at(134, -20), at(330, -20), at(330, 20), at(134, 20)}, Fill(kBrown)));
  return d;
}

Drawing Candle() {
  Drawing d = Make("candle", "candle", "flame");
  d.base.push_back(Ellipse({256, 440}, 112, 20, Fill(kGrey)));
  d.base.push_back(Rect(216, 222, 80, 214, Fill(kWhite)));
  d.base.push_back(Line({256, 222}, {256, 196}, Ink(6)));
  Pt c{256, 164}, tip{256, 76};
  double r = 32;
  double a0 = TangentAngle(c, r, tip, -1);
  // The two tangent points are near -159 and -21 degrees. Aiming at the bottom of the circle turns
  // the end into about -381, so the arc goes round below and not across the top, and closing the
  // path returns it to the tip.
  double a1 = Via(c, r, a0, TangentAngle(c, r, tip, +1), {c.x, c.y + r});
  d.missing.push_back(PathBuilder().M(tip).Arc(c, r, a0, a1).Z().Build(Fill(kOrange)));
  d.missing.push_back(Polygon({{244, 170}, {268, 170}, {256, 122}}, FillOnly(kYellow)));
  return d;
}

Drawing IceCream() {
  Drawing d = Make("icecream", "ice cream", "cone");
  Pt c{256, 196};
  d.base.push_back(Circle(c, 92, Fill(kPink)));
  d.base.push_back(Circle({256, 98}, 16, Fill(kRed)));
  // The cone's upper corners lie on the scoop's edge at 140 and 40 degrees. The line stays open
  // between them, so no ink crosses the scoop.
  d.missing.push_back(Polyline({On(c, 92, 140), {256, 464}, On(c, 92, 40)}, Fill(kCream)));
  return d;
}

}  // namespace

// The order here sets the play order and the level numbers. CheckLevels also treats the first 36
// as the intro and starts the rising curve after them, so new drawings belong behind these.
std::vector<Drawing> Levels() {
  // The first 36 keep their place for good: stored progress is a catalogue index.
  std::vector<Drawing> all = {
      Cup(),       Balloon(),  Arrow(),   Ladder(),   Kite(),    Clock(),
      House(),     Umbrella(), Glasses(), Envelope(), Tree(),    Flower(),
      Car(),       Fish(),     Pencil(),  Key(),      Boat(),    Sun(),
      StarLevel(), Lamp(),     Teapot(),  Bird(),     Mug(),     Rocket(),
      Guitar(),    Apple(),    Candle(),  IceCream(), Snowman(), Magnifier(),
      Cherries(),  Cat(),      Heart(),   Moon(),     Snail(),   Bicycle()};
  // Each batch is a copy, because the elements of a braced list are const and could not be moved
  // from.
  for (auto batch : {LevelsA(), LevelsB()}) {
    for (Drawing& d : batch) all.push_back(std::move(d));
  }
  return all;
}

}  // namespace levelgen
