// The figures of the lesson report as inline SVG: a bar chart, the plot of
// facility against discrimination and the flow of the paths. Written by
// hand with fixed sizes and numbers rounded to a tenth of a pixel, so the
// same figures give the same bytes; text is UTF-8 and HTML-escaped here
// (html_text.h).
#pragma once
#include <string>
#include <vector>

struct SvgBar {
  std::string label;  // UTF-8, under the bar
  int count;
};
// Bars of `bar_width` pixels with their counts above them; `title` is the
// figure's accessible name.
std::string svg_bars(const std::vector<SvgBar>& bars, double bar_width, const std::string& title);

struct SvgPoint {
  std::string label;  // UTF-8, beside the point
  double x, y;        // facility 0..1, discrimination (drawn within -3..3)
};
// Facility (across) against the response model's discrimination (up), with
// the bands of the flags drawn: facility above 0.9 and below 0.2,
// discrimination below 0.5.
std::string svg_scatter(const std::vector<SvgPoint>& points, const std::string& title);

struct SvgEdge {
  int from, to;  // node indexes
  int count;
};
// Nodes as boxes in one column, top to bottom; an edge to the next node is
// a short arrow between the boxes, one further down an arc on the right,
// one back up an arc on the left, one to the same node a loop; each arrow
// carries its count and is drawn the thicker the more runs took it.
std::string svg_flow(const std::vector<std::string>& nodes, const std::vector<SvgEdge>& edges,
                     const std::string& title);
