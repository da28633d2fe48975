#pragma once
// TRect: a rectangle from its top-left corner a (inclusive) to its bottom-right corner b
// (exclusive), so TRect(20, 3, 60, 7) is 40 columns by 4 rows.

#include <algorithm>

#include "tv/tpoint.h"

struct TRect {
  TPoint a;
  TPoint b;

  constexpr TRect() = default;
  constexpr TRect(int ax, int ay, int bx, int by) : a{ax, ay}, b{bx, by} {}
  constexpr TRect(TPoint p1, TPoint p2) : a(p1), b(p2) {}

  constexpr TRect& move(int dx, int dy) { a.x += dx; a.y += dy; b.x += dx; b.y += dy; return *this; }
  // Grows by dx, dy on each side (negative shrinks).
  constexpr TRect& grow(int dx, int dy) { a.x -= dx; a.y -= dy; b.x += dx; b.y += dy; return *this; }
  // Keeps only what lies inside r too.
  constexpr TRect& intersect(const TRect& r) {
    a.x = std::max(a.x, r.a.x); a.y = std::max(a.y, r.a.y);
    b.x = std::min(b.x, r.b.x); b.y = std::min(b.y, r.b.y);
    return *this;
  }
  // Grows to cover r too.
  constexpr TRect& unite(const TRect& r) {
    a.x = std::min(a.x, r.a.x); a.y = std::min(a.y, r.a.y);
    b.x = std::max(b.x, r.b.x); b.y = std::max(b.y, r.b.y);
    return *this;
  }
  constexpr bool contains(TPoint p) const { return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y; }
  constexpr bool isEmpty() const { return a.x >= b.x || a.y >= b.y; }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};
