/*
 * Turns an outline into convex, counter-clockwise pieces. The points are copied to doubles,
 * cleaned and, if they run clockwise, reversed, because the later tests take a positive turn as
 * convex. From there on a piece is a list of indices into the one cleaned array, so shared corners
 * are matched by comparing integers. An outline that is already convex and small enough is kept
 * whole; others are cut into triangles and merged greedily.
 */
#include "platform/physics/polygon_decompose.h"

#include <algorithm>
#include <cmath>

namespace ink {
namespace {

using P = glm::dvec2;

// The z component of the 3D cross product: (1, 0) and (0, 1) give 1, swapped they give -1.
double Cross(const P& a, const P& b) {
  return a.x * b.y - a.y * b.x;
}

// Turn at b going a -> b -> c: positive for a left (convex, counter-clockwise) turn.
double Turn(const P& a, const P& b, const P& c) {
  return Cross(b - a, c - b);
}

// Whether the turn is straight within a relative tolerance (also true for a spike that doubles
// back).
bool Straight(const P& a, const P& b, const P& c) {
  // The turn equals la * lc * sin(angle), so this limits the sine to 1e-9 whatever the size of the
  // outline. Two coinciding points give 0 <= 0 and count as straight.
  double la = glm::length(b - a), lc = glm::length(c - b);
  return std::abs(Turn(a, b, c)) <= 1e-9 * la * lc;
}

// Shoelace formula, positive for counter-clockwise outlines. The square (0,0), (1,0), (1,1), (0,1)
// sums to 0 + 1 + 1 + 0, halved to 1.
double SignedArea(const std::vector<P>& v) {
  double a = 0;
  for (size_t i = 0, n = v.size(); i < n; ++i) a += Cross(v[i], v[(i + 1) % n]);
  return a * 0.5;
}

// Drops repeated points and points on a straight line between their neighbours.
std::vector<P> Clean(const std::vector<Vector2>& in) {
  std::vector<P> v;
  v.reserve(in.size());
  // Needs at least one point; DecomposeConvex has already turned away shorter outlines.
  P lo(in[0]), hi(in[0]);
  for (const Vector2& p : in) {
    lo = glm::min(lo, P(p));
    hi = glm::max(hi, P(p));
  }
  // The weld distance grows with the diagonal of the bounding box: a box of 3 by 4 units has the
  // diagonal 5 and welds points within 5e-7.
  const double weld = 1e-7 * std::max(1e-6, glm::length(hi - lo));
  for (const Vector2& p : in)
    if (v.empty() || glm::length(P(p) - v.back()) > weld) v.emplace_back(p);
  while (v.size() > 1 && glm::length(v.front() - v.back()) <= weld) v.pop_back();

  // Removing a point can make a corner straight that this pass has already gone by, so passes
  // repeat until one removes nothing.
  bool changed = true;
  while (changed && v.size() >= 3) {
    changed = false;
    for (size_t i = 0; i < v.size() && v.size() >= 3; ++i) {
      size_t n = v.size();
      if (Straight(v[(i + n - 1) % n], v[i], v[(i + 1) % n])) {
        v.erase(v.begin() + static_cast<long>(i));
        changed = true;
        // The next point has moved into slot i and must be tested too. At i = 0 the unsigned index
        // wraps round, and the loop's ++i brings it back to 0.
        --i;
      }
    }
  }
  return v;
}

// Counts proper crossings only: the ends of each segment must lie strictly on opposite sides of
// the other. Merely touching, or overlapping on one line, gives a zero turn and returns false.
bool SegmentsCross(const P& a, const P& b, const P& c, const P& d) {
  double d1 = Turn(a, b, c), d2 = Turn(a, b, d), d3 = Turn(c, d, a), d4 = Turn(c, d, b);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool SelfIntersects(const std::vector<P>& v) {
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
      if (SegmentsCross(v[i], v[(i + 1) % n], v[j], v[(j + 1) % n])) return true;
    }
  return false;
}

// Ear clipping over a doubly linked ring of the vertices.
class EarClipper {
 public:
  explicit EarClipper(const std::vector<P>& v) : v_(v), prev_(v.size()), next_(v.size()) {
    const int n = static_cast<int>(v.size());
    for (int i = 0; i < n; ++i) {
      prev_[i] = (i + n - 1) % n;
      next_[i] = (i + 1) % n;
    }
  }

  // `misses` counts the corners refused in a row; once it exceeds `remaining`, the whole ring has
  // been tried. An outline of n corners gives at most n - 2 triangles.
  std::vector<std::vector<int>> Run() {
    std::vector<std::vector<int>> tris;
    int remaining = static_cast<int>(v_.size());
    int i = 0, misses = 0;
    while (remaining > 3) {
      if (IsEar(i) || misses > remaining) {
        // With no ear left (a crossing outline) the most convex corner goes, so the loop ends.
        if (misses > remaining) i = MostConvex(i);
        // A corner that does not turn left is unlinked without a triangle, which would be flat or
        // clockwise.
        if (Turn(v_[prev_[i]], v_[i], v_[next_[i]]) > 0) tris.push_back({prev_[i], i, next_[i]});
        int p = prev_[i];
        Unlink(i);
        --remaining;
        // Cutting i off has changed the corner at its neighbour, so the search goes on there.
        i = p;
        misses = 0;
        continue;
      }
      i = next_[i];
      ++misses;
    }
    if (Turn(v_[prev_[i]], v_[i], v_[next_[i]]) > 0) tris.push_back({prev_[i], i, next_[i]});
    return tris;
  }

 private:
  bool IsEar(int i) const {
    const P &a = v_[prev_[i]], &b = v_[i], &c = v_[next_[i]];
    if (Turn(a, b, c) <= 0) return false;
    for (int j = next_[next_[i]]; j != prev_[i]; j = next_[j]) {
      const P& p = v_[j];
      // Compares positions, not indices: another vertex lying exactly on a corner of the triangle
      // would otherwise block the ear, since the test below includes the border.
      if (p == a || p == b || p == c) continue;
      if (Turn(v_[prev_[j]], p, v_[next_[j]]) > 0) continue;  // only reflex corners can intrude
      if (Cross(b - a, p - a) >= 0 && Cross(c - b, p - b) >= 0 && Cross(a - c, p - c) >= 0)
        return false;
    }
    return true;
  }

  int MostConvex(int start) const {
    int best = start;
    double bestTurn = -1e300;
    int j = start;
    do {
      double t = Turn(v_[prev_[j]], v_[j], v_[next_[j]]);
      if (t > bestTurn) {
        bestTurn = t;
        best = j;
      }
      j = next_[j];
    } while (j != start);
    return best;
  }

  void Unlink(int i) {
    next_[prev_[i]] = next_[i];
    prev_[next_[i]] = prev_[i];
  }

  const std::vector<P>& v_;
  std::vector<int> prev_, next_;
};

// Straight corners are allowed, because merging can bring a vertex into line with its new
// neighbours even though the outline itself had none.
bool Convex(const std::vector<int>& piece, const std::vector<P>& v) {
  const size_t n = piece.size();
  for (size_t k = 0; k < n; ++k) {
    const P &a = v[piece[(k + n - 1) % n]], &b = v[piece[k]], &c = v[piece[(k + 1) % n]];
    if (Turn(a, b, c) < 0 && !Straight(a, b, c)) return false;
  }
  return true;
}

// Joins `p` and `q` across their shared edge p[k] -> p[k+1] == q[m+1] <- q[m].
std::vector<int> Join(const std::vector<int>& p, size_t k, const std::vector<int>& q, size_t m) {
  // With p = {0, 1, 2}, k = 2 and q = {0, 2, 3}, m = 0, the shared edge is 2 -> 0 and the result
  // is {0, 1, 2, 3}: the two shared corners appear once, hence the size 3 + 3 - 2.
  std::vector<int> out;
  out.reserve(p.size() + q.size() - 2);
  for (size_t s = 1; s <= p.size(); ++s) out.push_back(p[(k + s) % p.size()]);  // v .. u
  for (size_t s = 2; s < q.size(); ++s) out.push_back(q[(m + s) % q.size()]);  // past u .. before v
  return out;
}

// Greedy merging of neighbouring pieces while the union is convex and has at most maxVertices.
void MergePieces(std::vector<std::vector<int>>& pieces, const std::vector<P>& v,
                 size_t maxVertices) {
  bool merged = true;
  while (merged) {
    merged = false;
    for (size_t a = 0; a < pieces.size(); ++a) {
      for (size_t k = 0; k < pieces[a].size(); ++k) {
        const int u = pieces[a][k], w = pieces[a][(k + 1) % pieces[a].size()];
        for (size_t b = 0; b < pieces.size(); ++b) {
          if (b == a) continue;
          const auto& q = pieces[b];
          auto it = std::find(q.begin(), q.end(), w);
          if (it == q.end()) continue;
          size_t m = static_cast<size_t>(it - q.begin());
          // Both pieces run counter-clockwise, so the neighbour holds the shared edge in the
          // opposite direction, w -> u.
          if (q[(m + 1) % q.size()] != u) continue;
          if (pieces[a].size() + q.size() - 2 > maxVertices) break;
          std::vector<int> joined = Join(pieces[a], k, q, m);
          if (!Convex(joined, v)) break;
          pieces[a] = std::move(joined);
          pieces.erase(pieces.begin() + static_cast<long>(b));
          // Erasing an earlier piece shifts the grown one down a slot, and `a` has to follow it.
          if (b < a) --a;
          merged = true;
          k = static_cast<size_t>(-1);  // scan the grown piece again from its first edge
          break;
        }
      }
    }
  }
}

}  // namespace

ConvexDecomposition DecomposeConvex(const std::vector<Vector2>& outline, int maxVertices) {
  ConvexDecomposition out;
  for (size_t i = 0; i < outline.size(); ++i)
    if (!std::isfinite(outline[i].x) || !std::isfinite(outline[i].y)) {
      out.error = "point " + std::to_string(i) + " is not a finite number";
      return out;
    }
  if (outline.size() < 3) {
    out.error = "needs at least 3 points, has " + std::to_string(outline.size());
    return out;
  }
  std::vector<P> v = Clean(outline);
  if (v.size() < 3) {
    out.error = "has fewer than 3 distinct corners";
    return out;
  }
  double area = SignedArea(v);
  // Besides slivers this refuses outlines whose loops cancel out, such as (0,0), (1,1), (1,0),
  // (0,1).
  if (std::abs(area) <= 1e-12) {
    out.error = "has no area";
    return out;
  }
  if (area < 0) std::reverse(v.begin(), v.end());
  out.selfIntersecting = SelfIntersects(v);

  std::vector<std::vector<int>> pieces;
  std::vector<int> whole(v.size());
  for (size_t i = 0; i < v.size(); ++i) whole[i] = static_cast<int>(i);
  // A limit below 3 counts as 3, the size of the triangles that merging starts from.
  const size_t maxV = static_cast<size_t>(std::max(3, maxVertices));
  // The convexity test alone is not enough: a five-pointed star drawn in one stroke turns left at
  // every corner, yet crosses itself.
  if (whole.size() <= maxV && Convex(whole, v) && !out.selfIntersecting) {
    pieces.push_back(std::move(whole));
  } else {
    pieces = EarClipper(v).Run();
    MergePieces(pieces, v, maxV);
  }
  for (const auto& piece : pieces) {
    std::vector<Vector2> corners;
    corners.reserve(piece.size());
    for (int i : piece) corners.emplace_back(v[i]);
    out.pieces.push_back(std::move(corners));
  }
  if (out.pieces.empty()) out.error = "could not be split into convex pieces";
  return out;
}

}  // namespace ink
