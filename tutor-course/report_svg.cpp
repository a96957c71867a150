// The report's SVG figures. Coordinates are written with std::to_chars, so
// no locale changes a decimal point.
#include "tutor-course/report_svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "platform/base/messages.h"
#include "tutor-course/html_text.h"

namespace {

// Bar chart.
constexpr double BAR_GAP = 8, BAR_H = 120, BAR_TOP = 22, BAR_LEFT = 10, BAR_LABEL_H = 34;
// Scatter plot: the plot area and its margins.
constexpr double SC_LABEL_CHAR = 7, SC_LABEL_H = 10;  // a label's digit, in pixels
// Six labels of 70 pixels span the 420 of SC_W. The margins around the plot leave room for tick
// labels and axis titles, which are placed relative to its edges.
constexpr double SC_W = 420, SC_H = 300, SC_LEFT = 56, SC_TOP = 14, SC_BOTTOM = 42, SC_RIGHT = 16;
// The discrimination axis runs over -SC_A_MAX..SC_A_MAX; below SC_WEAK is the band of weak discrimination.
constexpr double SC_A_MAX = 3, SC_WEAK = 0.5;
// Flow: boxes in one column.
constexpr double FL_BOX_W = 96, FL_BOX_H = 22, FL_STEP = 40, FL_TOP = 10, FL_CENTRE = 330, FL_W = 660;
// The bulge cap keeps long arcs inside FL_W: at 300 the curve reaches 225 pixels past a box side,
// so x runs from 57 to 603 of 660.
constexpr double FL_ARC_MIN = 26, FL_ARC_STEP = 16, FL_ARC_MAX = 300, FL_STROKE_MAX = 5;

std::string px(double v) {
  char buf[32];
  double r = std::round(v * 10) / 10;
  // An input of -0.04 rounds to negative zero, which compares equal to 0, so the assignment drops
  // its sign.
  if (r == 0) r = 0;  // no "-0"
  auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, 1);
  std::string s(buf, res.ptr);
  // Whole numbers lose their decimal: 12.04 gives "12.0" and then "12", while 12.26 stays "12.3".
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

// Only t is escaped. The anchor and cls strings go into the attributes as they are, so pass fixed
// words there, never report text. y is the baseline, not the top of the text.
std::string text_at(double x, double y, const std::string& anchor, const std::string& cls, const std::string& t) {
  return "<text x=\"" + px(x) + "\" y=\"" + px(y) + "\" text-anchor=\"" + anchor + "\"" +
         (cls.empty() ? "" : " class=\"" + cls + "\"") + ">" + html_escape(t) + "</text>";
}

// Leaves the svg element open; each figure appends its own closing tag. The viewBox equals the
// width and height, so one unit is one pixel at natural size.
std::string svg_open(double w, double h, const std::string& title) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + px(w) + "\" height=\"" + px(h) + "\" viewBox=\"0 0 " +
         px(w) + " " + px(h) + "\" role=\"img\" aria-label=\"" + html_escape(title) + "\"><title>" + html_escape(title) +
         "</title>";
}

// An arrowhead at (x, y) pointing along (dx, dy).
std::string arrowhead(double x, double y, double dx, double dy) {
  double len = std::sqrt(dx * dx + dy * dy);
  // A zero vector has no direction, and the division below would yield NaN coordinates.
  if (len == 0) return "";
  dx /= len, dy /= len;
  // The head is 8 long and 8 wide whatever the length of (dx, dy). Pointing down at (330, 50), its
  // base corners are (326, 42) and (334, 42).
  double bx = x - 8 * dx, by = y - 8 * dy;
  return "<path class=\"head\" d=\"M" + px(x) + " " + px(y) + "L" + px(bx - 4 * dy) + " " + px(by + 4 * dx) + "L" +
         px(bx + 4 * dy) + " " + px(by - 4 * dx) + "Z\"/>";
}

}  // namespace

std::string svg_bars(const std::vector<SvgBar>& bars, double bar_w, const std::string& title) {
  // Starting at 1 keeps the height division valid when there are no bars or all counts are 0.
  int top = 1;
  for (const SvgBar& b : bars) top = std::max(top, b.count);
  double w = BAR_LEFT * 2 + double(bars.size()) * (bar_w + BAR_GAP);
  double h = BAR_TOP + BAR_H + BAR_LABEL_H;
  std::string s = svg_open(w, h, title);
  double base = BAR_TOP + BAR_H;
  s += "<line class=\"axis\" x1=\"" + px(BAR_LEFT) + "\" y1=\"" + px(base) + "\" x2=\"" + px(w - BAR_LEFT) + "\" y2=\"" +
       px(base) + "\"/>";
  for (size_t i = 0; i < bars.size(); ++i) {
    // Each bar sits in the middle of a slot of bar_w + BAR_GAP, with half a gap on either side.
    double x = BAR_LEFT + double(i) * (bar_w + BAR_GAP) + BAR_GAP / 2;
    // BAR_H is a double, so this is no integer division: a count of 3 with a top of 4 gives 90.
    // The tallest bar is exactly BAR_H, and BAR_TOP leaves room for its count.
    double bh = BAR_H * bars[i].count / top;
    s += "<rect class=\"bar\" x=\"" + px(x) + "\" y=\"" + px(base - bh) + "\" width=\"" + px(bar_w) + "\" height=\"" +
         px(bh) + "\"/>";
    s += text_at(x + bar_w / 2, base - bh - 4, "middle", "count", std::to_string(bars[i].count));
    s += text_at(x + bar_w / 2, base + 15, "middle", "", bars[i].label);
  }
  return s + "</svg>";
}

std::string svg_scatter(const std::vector<SvgPoint>& points, const std::string& title) {
  double w = SC_LEFT + SC_W + SC_RIGHT, h = SC_TOP + SC_H + SC_BOTTOM;
  // X maps 0..1 to pixels 56..476. Y flips its axis because SVG y grows downwards: 3, 0 and -3
  // land at 14, 164 and 314.
  auto X = [](double f) { return SC_LEFT + SC_W * f; };
  // Discrimination from -SC_A_MAX to SC_A_MAX, drawn on -1..1.
  auto Y = [](double a) { return SC_TOP + SC_H * (1 - a / SC_A_MAX) / 2; };
  std::string s = svg_open(w, h, title);
  // The bands of the flags: too hard, too easy, weak discrimination.
  s += "<rect class=\"band\" x=\"" + px(X(0)) + "\" y=\"" + px(Y(SC_A_MAX)) + "\" width=\"" + px(X(0.2) - X(0)) +
       "\" height=\"" + px(SC_H) + "\"/>";
  s += "<rect class=\"band\" x=\"" + px(X(0.9)) + "\" y=\"" + px(Y(SC_A_MAX)) + "\" width=\"" + px(X(1) - X(0.9)) +
       "\" height=\"" + px(SC_H) + "\"/>";
  // This band covers everything below SC_WEAK, negative values included: from y 139 down to 314.
  s += "<rect class=\"band\" x=\"" + px(X(0)) + "\" y=\"" + px(Y(SC_WEAK)) + "\" width=\"" + px(SC_W) + "\" height=\"" +
       px(Y(-SC_A_MAX) - Y(SC_WEAK)) + "\"/>";
  s += "<rect class=\"frame\" x=\"" + px(X(0)) + "\" y=\"" + px(Y(SC_A_MAX)) + "\" width=\"" + px(SC_W) + "\" height=\"" +
       px(SC_H) + "\"/>";
  s += "<line class=\"zero\" x1=\"" + px(X(0)) + "\" y1=\"" + px(Y(0)) + "\" x2=\"" + px(X(1)) + "\" y2=\"" +
       px(Y(0)) + "\"/>";
  for (int i = 0; i <= 10; i += 2) {
    double f = i / 10.0;
    s += text_at(X(f), Y(-SC_A_MAX) + 15, "middle", "", ru_number(f, 1));
  }
  // The bounds are written out, so they must change together with SC_A_MAX.
  for (int i = -3; i <= 3; ++i) s += text_at(X(0) - 6, Y(i) + 4, "end", "", ru_number(i, 0));
  s += text_at(X(0.5), h - 6, "middle", "", "лёгкость (доля верных)");
  // Written by hand because text_at has no transform. The rotation centre is the text's own anchor
  // point, so the title turns in place.
  s += "<text x=\"14\" y=\"" + px(Y(0)) + "\" text-anchor=\"middle\" transform=\"rotate(-90 14 " + px(Y(0)) + ")\">" +
       "различение" + "</text>";
  // Labels go to the first place around their point that no point and no
  // label placed before overlaps: above right, below right, above left, below left, then
  // further out.
  struct Box {
    double x0, y0, x1, y1;
  };
  std::vector<Box> placed;
  // All circles are registered before any label is placed, so an early label also avoids later
  // points.
  for (const SvgPoint& p : points) {
    // Values outside the axes are drawn on the edge: a p.y of 4.2 appears at 3.
    double x = X(std::clamp(p.x, 0.0, 1.0)), y = Y(std::clamp(p.y, -SC_A_MAX, SC_A_MAX));
    s += "<circle class=\"point\" cx=\"" + px(x) + "\" cy=\"" + px(y) + "\" r=\"4\"/>";
    placed.push_back(Box{x - 4, y - 4, x + 4, y + 4});  // no label over a point
  }
  for (const SvgPoint& p : points) {
    double x = X(std::clamp(p.x, 0.0, 1.0)), y = Y(std::clamp(p.y, -SC_A_MAX, SC_A_MAX));
    double w = SC_LABEL_CHAR * double(p.label.size()), h = SC_LABEL_H;
    // Offsets are tried in this order, paired with DY. A positive DX sets the label's left edge, a
    // negative one its right edge, and 0 centres it. For x 100 and width 14, 7 gives 107..121 and
    // -7 gives 79..93.
    static const double DX[] = {7, 7, -7, -7, 14, 14, -14, -14, 0, 0};
    static const double DY[] = {-5, 13, -5, 13, -14, 22, -14, 22, -10, 20};
    Box box{};
    for (size_t k = 0; k < sizeof DX / sizeof DX[0]; ++k) {
      double lx = DX[k] >= 0 ? x + DX[k] : x + DX[k] - w;
      if (DX[k] == 0) lx = x - w / 2;
      box = Box{lx, y + DY[k] - h, lx + w, y + DY[k]};
      // Only the sides are checked here; a label may use the right margin but not cover the left
      // axis. Boxes that merely touch do not count as overlapping.
      bool clear = box.x0 >= X(0) && box.x1 <= X(1) + SC_RIGHT;
      for (const Box& b : placed)
        clear = clear && (box.x1 <= b.x0 || box.x0 >= b.x1 || box.y1 <= b.y0 || box.y0 >= b.y1);
      if (clear) break;
    }
    // If no candidate was clear, box still holds the last one, centred below the point, so the
    // label is drawn even where it overlaps.
    placed.push_back(box);
    s += text_at(box.x0, box.y1, "start", "plabel", p.label);
  }
  return s + "</svg>";
}

// Edge ends are zero-based positions in nodes and are not checked here. An edge to the next box is
// a straight line, one to the same box a loop, and others are side arcs.
std::string svg_flow(const std::vector<std::string>& nodes, const std::vector<SvgEdge>& edges,
                     const std::string& title) {
  double h = FL_TOP * 2 + double(nodes.size()) * FL_STEP;
  std::string s = svg_open(FL_W, h, title);
  int top = 1;
  for (const SvgEdge& e : edges) top = std::max(top, e.count);
  auto Y = [](int i) { return FL_TOP + FL_STEP * i + FL_BOX_H / 2; };
  double right = FL_CENTRE + FL_BOX_W / 2, left = FL_CENTRE - FL_BOX_W / 2;
  for (const SvgEdge& e : edges) {
    // Width grows from 1 towards FL_STROKE_MAX with the count: 10 of a top of 20 gives 3.
    std::string width = px(1 + (FL_STROKE_MAX - 1) * double(e.count) / top);
    std::string count = std::to_string(e.count);
    double y0 = Y(e.from), y1 = Y(e.to);
    if (e.to == e.from + 1) {
      double a = y0 + FL_BOX_H / 2, b = y1 - FL_BOX_H / 2;
      // The line stops 2 pixels short so that its blunt end does not show past the arrow's tip.
      s += "<path class=\"edge\" stroke-width=\"" + width + "\" d=\"M" + px(FL_CENTRE) + " " + px(a) + "V" + px(b - 2) +
           "\"/>" + arrowhead(FL_CENTRE, b, 0, 1);
      s += text_at(FL_CENTRE + 6, (a + b) / 2 + 4, "start", "count", count);
    } else if (e.to == e.from) {
      // The head's direction (-28, -13) is the curve's final tangent, from its second control
      // point to its end.
      double x = right;
      s += "<path class=\"edge\" stroke-width=\"" + width + "\" d=\"M" + px(x) + " " + px(y0 - 5) + "C" + px(x + 30) +
           " " + px(y0 - 18) + " " + px(x + 30) + " " + px(y0 + 18) + " " + px(x + 2) + " " + px(y0 + 5) + "\"/>" +
           arrowhead(x, y0 + 4, -28, -13);
      s += text_at(x + 30, y0 + 4, "start", "count", count);
    } else {
      // Forward jumps bend right and backward ones left, which keeps the two directions apart.
      // Longer jumps bulge further: from 0 to 3 it is 26 + 48 = 74.
      bool down = e.to > e.from;
      double x = down ? right : left, dir = down ? 1 : -1;
      double bulge = std::min(FL_ARC_MAX, FL_ARC_MIN + FL_ARC_STEP * std::abs(e.to - e.from));
      double cx = x + dir * bulge;
      s += "<path class=\"edge\" stroke-width=\"" + width + "\" d=\"M" + px(x) + " " + px(y0) + "C" + px(cx) + " " +
           px(y0) + " " + px(cx) + " " + px(y1) + " " + px(x + dir * 2) + " " + px(y1) + "\"/>" +
           arrowhead(x, y1, -dir, 0);
      // The curve's farthest point is 3/4 of the way to the control points.
      s += text_at(x + dir * (bulge * 0.75 + 4), (y0 + y1) / 2 + 4, down ? "start" : "end", "count", count);
    }
  }
  // Boxes come after the edges because SVG paints later elements on top.
  for (size_t i = 0; i < nodes.size(); ++i) {
    double y = FL_TOP + FL_STEP * double(i);
    s += "<rect class=\"box\" x=\"" + px(left) + "\" y=\"" + px(y) + "\" width=\"" + px(FL_BOX_W) + "\" height=\"" +
         px(FL_BOX_H) + "\" rx=\"4\"/>";
    s += text_at(FL_CENTRE, y + FL_BOX_H / 2 + 4, "middle", "", nodes[i]);
  }
  return s + "</svg>";
}
