#pragma once
// ShapeImages: vector drawings that stay the same from frame to frame (a panel, a button, a
// level's still pieces) drawn once into an image at their pixel size and from then on drawn as
// that image, one textured quad in place of the hundreds of triangles of their soft edges,
// outlines and shadows.
//
// A renderer records what it would paint into a ShapeDrawing (painter calls in screen pixels)
// and hands it to Draw. A drawing met for the first time is painted as it is; met again just so
// in the next drawn frame (the same calls on the same sub-pixel positions; a move by whole pixels
// is still the same), it is drawn into an image, which is used as long as it is asked for. The
// image holds the layers composited over transparency, so it puts the same pixels on the frame
// as the layers would, within a level of rounding. Images not drawn for a while are dropped, and
// the whole is bounded in memory (the least recently drawn go first). Only where the frame's
// triangles are set up on the processor (the software rasteriser) are images kept: a graphics
// card paints the pieces as fast as an image.

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/render/painter.h"

namespace ink {

// Painter calls in screen pixels (origin bottom-left, y up), kept to be painted later, once or
// into an image.
class ShapeDrawing {
 public:
  void Clear();
  bool empty() const { return ops_.empty(); }

  void FillContour(std::span<const Vector2> contour, const FillStyle& style);
  void FillSoft(std::span<const Vector2> contour, const Color& color, float softness);
  void Stroke(std::span<const Vector2> points, const StrokeStyle& style,
              float feather = Painter::kFeather);

  // Paints the calls, every point moved by `shift`.
  void Replay(Painter& painter, const Vector2& shift = {0, 0});
  // The box every pixel the calls may touch lies in; empty (max below min) with no calls.
  Vector2 boundsMin() const { return lo_; }
  Vector2 boundsMax() const { return hi_; }
  // What decides the drawing's pixels, with every point moved by `shift`.
  uint64_t Hash(const Vector2& shift) const;

 private:
  enum class Kind : uint8_t { Fill, Soft, Stroke };
  struct Op {
    Kind kind = Kind::Fill;
    uint32_t first = 0, count = 0;  // in points_
    FillStyle fill;                 // Fill
    Color color;                    // Soft
    float softness = 0;             // Soft
    StrokeStyle stroke;             // Stroke
    float feather = 0;              // Stroke
  };
  void Add(Op op, std::span<const Vector2> points, float reach);

  std::vector<Op> ops_;
  std::vector<Vector2> points_;
  std::vector<Vector2> shifted_;
  Vector2 lo_{1e30f, 1e30f}, hi_{-1e30f, -1e30f};
};

class ShapeImages {
 public:
  // Images bigger than this are not kept (pixels); the drawing is painted as it is.
  static constexpr int kMaxSide = 1024;
  static constexpr int64_t kMaxArea = 1024 * 640;
  static constexpr int64_t kDefaultBudget = 16 << 20;  // bytes of image pixels kept at most
  static constexpr uint64_t kKeepFrames = 90;          // drawn frames an unused image stays

  struct Stats {
    int drawn = 0;   // drawings drawn from a kept image
    int made = 0;    // images made
    int direct = 0;  // drawings painted as they are
  };

  // Null `renderer`: nothing is kept, every drawing is painted as it is.
  explicit ShapeImages(NativeRenderer* renderer, int64_t budget = kDefaultBudget);
  ~ShapeImages();
  ShapeImages(const ShapeImages&) = delete;
  ShapeImages& operator=(const ShapeImages&) = delete;

  // A drawing to record into, cleared; reused from call to call.
  ShapeDrawing& Start();
  // Puts `drawing` on `painter`'s frame, from a kept image when there is one or it is due.
  void Draw(Painter& painter, ShapeDrawing& drawing);

  size_t size() const { return images_.size(); }
  int64_t bytes() const { return bytes_; }
  const Stats& stats() const { return stats_; }
  void Clear();

 private:
  // The part of a drawing's box that it paints: pixels from the box's bottom-left corner.
  struct Image {
    NativeTexture* texture = nullptr;  // null: the drawing paints nothing
    int x = 0, y = 0, width = 0, height = 0;
    uint64_t lastDrawn = 0;
  };
  class Canvas;  // where images are painted

  // The first lookup of a drawn frame: the frame's candidates become the last ones, and images
  // not drawn for kKeepFrames go.
  void NewFrame(uint64_t frame);
  bool Make(ShapeDrawing& drawing, const Vector2& origin, int width, int height, Image& out);
  void Drop(std::unordered_map<uint64_t, Image>::iterator it);
  // Drops the least recently drawn images until `bytes` more fit; false when they do not. Images
  // drawn in this frame or the one before are in use and stay: when more still drawings are
  // shown than the budget holds, the ones without an image are painted, rather than images
  // being made and dropped in turn every frame.
  bool MakeRoom(int64_t bytes);

  NativeRenderer* renderer_;
  int64_t budget_;
  int64_t bytes_ = 0;
  std::unordered_map<uint64_t, Image> images_;
  std::vector<uint64_t> seen_;      // drawings of this frame without an image
  std::vector<uint64_t> lastSeen_;  // of the frame before, sorted
  uint64_t frame_ = 0;
  std::unique_ptr<Canvas> canvas_;
  std::vector<uint32_t> pixels_;  // an image on its way to its texture
  ShapeDrawing scratch_;
  Stats stats_;
};

}  // namespace ink
