#pragma once
// TPoint: a column and row on the screen or inside a view.

struct TPoint {
  int x = 0;
  int y = 0;

  friend constexpr TPoint operator+(TPoint a, TPoint b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr TPoint operator-(TPoint a, TPoint b) { return {a.x - b.x, a.y - b.y}; }
  constexpr TPoint& operator+=(TPoint d) { x += d.x; y += d.y; return *this; }
  constexpr TPoint& operator-=(TPoint d) { x -= d.x; y -= d.y; return *this; }
  friend constexpr bool operator==(TPoint, TPoint) = default;
};
