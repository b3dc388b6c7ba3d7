#pragma once
// CoverRows: the columns one opaque convex polygon covers on each of its rows. In a batch, the
// polygons drawn before such a polygon leave those pixels out: it overwrites them anyway, so the
// picture is the same.

#include <algorithm>
#include <vector>

namespace ink {

// How a walk over a polygon uses the cover: not at all, or leaving out the covered columns.
enum class Cover { None, Skip };

class CoverRows {
 public:
  void Resize(int height) {
    spans_.assign(size_t(std::max(height, 0)), {});
    Reset();
  }
  // Covers nothing.
  void Reset() { y0_ = y1_ = 0; }
  // Rows [y0, y1) from here on, each covering nothing until Set.
  void Start(int y0, int y1) {
    y0_ = y0, y1_ = y1;
    std::fill(spans_.begin() + y0, spans_.begin() + y1, Span{});
  }
  // Columns [lo, hi) of row y (within the rows started) are covered.
  void Set(int y, int lo, int hi) { spans_[size_t(y)] = {lo, hi}; }

  // Calls f(from, to) for the uncovered runs of columns [lo, hi) of row y.
  template <class F>
  void ForEachGap(int y, int lo, int hi, F&& f) const {
    if (y < y0_ || y >= y1_) {
      f(lo, hi);
      return;
    }
    const Span s = spans_[size_t(y)];
    if (s.hi <= lo || s.lo >= hi || s.lo >= s.hi) {
      f(lo, hi);
      return;
    }
    if (lo < s.lo) f(lo, s.lo);
    if (s.hi < hi) f(s.hi, hi);
  }

 private:
  struct Span {
    int lo = 0, hi = 0;
  };
  std::vector<Span> spans_;
  int y0_ = 0, y1_ = 0;
};

}  // namespace ink
