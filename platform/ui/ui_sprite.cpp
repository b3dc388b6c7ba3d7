/*
 * Draws sprite and texture widgets through the Painter. UISprite::Draw drops empty widgets, then
 * takes the image path when a sprite is set and the shape path otherwise. The shape path builds
 * layers in local coordinates, mirrors and cuts them, and keeps them until the key they were built
 * from changes; DrawLayers then converts them to screen points on each draw. The image path keeps
 * nothing between draws and emits textured quads, or a fan for a radial fill. Both paths share
 * cut_ as scratch space for partial fills.
 */
#include "platform/ui/ui_sprite.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/render/texture_cache.h"

namespace ink {
namespace {

constexpr float kCrispShadowOffset = 0.6f;  // an icon's shadow sits closer than a panel's

// The part of its image a sprite is cut from, in texture coordinates (v up).
UvRect SpriteWindow(const Sprite& s) {
  // An empty image or rectangle gives the default window and avoids dividing by zero.
  if (s.imageWidth <= 0 || s.imageHeight <= 0 || s.rect.width <= 0 || s.rect.height <= 0) return {};
  const float w = float(s.imageWidth), h = float(s.imageHeight);
  // The rectangle's y counts down from the top of the image while v runs up, so the bottom edge
  // gives the lower v. In a 100x100 image, x 10, y 20, width 30, height 40 gives u 0.1..0.4 and v
  // 0.4..0.8.
  return {{float(s.rect.x) / w, 1 - float(s.rect.y + s.rect.height) / h},
          {float(s.rect.x + s.rect.width) / w, 1 - float(s.rect.y) / h}};
}

void Mirror(std::vector<Vector2>& points, const Vector2& centre, bool x, bool y) {
  for (Vector2& p : points) {
    if (x) p.x = 2 * centre.x - p.x;
    if (y) p.y = 2 * centre.y - p.y;
  }
}

}  // namespace

// ---- UISprite ----------------------------------------------------------------------------

void UISprite::SetFillAmount(float amount) {
  fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

Vector2 UISprite::ChildOffset(const UIStyle& style) const {
  // Only a shape's raised face sinks when pressed, so only then do the children move down with it.
  // Images leave their children in place.
  if (sprite || look != UILook::Raised || !pressedLook()) return {0, 0};
  return {0, -RaisedSink(style, height)};
}

FillSpec UISprite::fillSpec() const {
  return {fillDirection, fillOrigin, fillAmount_, clockwise, localRect()};
}

void UISprite::Draw(UIDrawContext& context) {
  if (width <= 0 || height <= 0) return;
  // Only Filled looks at the amount; a Simple or Sliced sprite draws whole even at 0.
  if (spriteType == UISpriteType::Filled && fillAmount_ <= 0) return;
  if (sprite) {
    DrawImage(context);
  } else {
    DrawShape(context);
  }
}

void UISprite::DrawShape(UIDrawContext& context) {
  ShapeSpec params{localRect(),   cornerRadius,          context.color, look,
                   pressedLook(), context.pixelsPerUnit, &context.style};
  // Must hold every input of the build, the mirroring and the cut below, or a change would leave
  // stale layers on screen. Outline and shadow settings are left out because DrawLayers reads them
  // afresh each time. The style is compared by address, and the colour includes the inherited
  // alpha, so a fade rebuilds the layers at each step.
  const ShapeKey key{shape,
                     params.rect.min,
                     params.rect.max,
                     cornerRadius,
                     params.pixelsPerUnit,
                     fillAmount_,
                     params.color,
                     look,
                     params.pressed,
                     clockwise,
                     params.style,
                     flip,
                     spriteType,
                     fillDirection,
                     fillOrigin};
  if (haveBuilt_ && key == built_) {
    DrawLayers(context);
    return;
  }
  built_ = key;
  haveBuilt_ = true;
  layers_.clear();
  if (!BuildShape(shape, params, layers_)) {
    // A resize or colour change builds again, so the last reported name is kept to stop the same
    // error repeating.
    if (reportedShape_ != shape) {
      reportedShape_ = shape;
      Log::Error("UISprite on \"" + gameObject().Path() + "\": no built-in shape \"" + shape +
                 "\" (drawn as \"rounded\")");
    }
    BuildShape("rounded", params, layers_);
  }
  const Vector2 centre = params.rect.center();
  for (ShapeLayer& layer : layers_) {
    // Mirroring comes before the cut, so a flipped shape still fills from the side fillOrigin
    // names.
    if (flip != UIFlip::None) Mirror(layer.points, centre, flipX(), flipY());
    if (spriteType != UISpriteType::Filled || layer.kind != ShapeLayer::Kind::Fill) continue;
    // Strokes stay whole; only Fill layers are cut. When nothing remains, the layer gets no points
    // and DrawLayers skips it.
    if (!CutToFill(layer.points, fillSpec(), cut_)) cut_.clear();
    // Swapping avoids a copy and leaves the layer's old storage in cut_ for the next cut.
    layer.points.swap(cut_);
  }
  DrawLayers(context);
}

void UISprite::DrawLayers(UIDrawContext& context) {
  // Recorded, then drawn as one: from an image while nothing of it changes.
  ShapeImages& images = context.textures.shapes();
  ShapeDrawing& drawing = images.Start();
  // One buffer serves every layer: each toScreen call overwrites it, so a layer must be recorded
  // before the next is converted.
  std::vector<Vector2>& screen = context.points;
  auto toScreen = [&](const std::vector<Vector2>& local, const Vector2& shift) {
    screen.clear();
    for (const Vector2& p : local) screen.push_back(context.ToScreen(p) + shift);
  };
  const float ppu = context.pixelsPerUnit;
  if (context.shadows && shadow) {
    // Scaled by the root, not by the widget's own matrix, and added after conversion, so a rotated
    // or enlarged widget keeps the same shadow distance. With rootScale 2, an offset of -7 becomes
    // -14 pixels, or -8.4 for a crisp shadow.
    const Vector2 shift = context.style.shadowOffset * context.rootScale;
    const float soft = context.style.shadowSoftness * context.rootScale;
    Color c = context.style.shadowColor;
    c.a *= context.alpha;
    for (const ShapeLayer& layer : layers_) {
      if (!layer.castShadow || layer.points.size() < 2) continue;
      if (layer.softShadow) {
        toScreen(layer.points, shift);
        drawing.FillSoft(screen, c, soft);
        continue;
      }
      toScreen(layer.points, shift * kCrispShadowOffset);
      if (layer.kind == ShapeLayer::Kind::Fill) {
        drawing.FillContour(screen, {c});
      } else {
        // The shadow is as wide as the stroke with its casing: width 10 and outline 3 at one pixel
        // per unit give 16. At least one pixel is added on each side, even without an outline.
        const float w = layer.width * ppu + 2 * std::max(1.0f, outlineWidth * ppu);
        drawing.Stroke(screen, {w, w, c, c, false, true});
      }
    }
  }
  // Zero means no outline; any positive width is kept to at least one pixel so that it survives
  // small scales.
  const float outlinePx = outlineWidth > 0 ? std::max(1.0f, outlineWidth * ppu) : 0;
  auto outlineOf = [&](const ShapeLayer& layer) {
    Color c = layer.outlineColor.value_or(outlineColor);
    // The outline does not take the widget's tint, so the inherited alpha has to be applied here
    // for it to fade along.
    c.a *= context.alpha;
    return c;
  };
  for (size_t i = 0; i < layers_.size(); ++i) {
    const ShapeLayer& layer = layers_[i];
    if (layer.points.size() < 2) continue;
    if (layer.kind == ShapeLayer::Kind::Fill) {
      toScreen(layer.points, {0, 0});
      // The one-pixel floor would yield a line even when outlinePx is 0, hence the second test in
      // the call below.
      const float w = layer.outline ? std::max(1.0f, outlinePx * layer.outlineScale) : 0;
      drawing.FillContour(screen, {layer.color, outlineOf(layer), outlinePx > 0 ? w : 0});
      continue;
    }
    // A run of strokes: every casing first, so crossing strokes do not cut each other.
    size_t end = i;
    while (end < layers_.size() && layers_[end].kind == ShapeLayer::Kind::Stroke) ++end;
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t k = i; k < end; ++k) {
        const ShapeLayer& s = layers_[k];
        toScreen(s.points, {0, 0});
        const bool casing = pass == 0;
        if (casing && (!s.outline || outlinePx <= 0)) continue;
        // A casing shows on both sides of its stroke: 20 pixels with an outline of 6 and scale 1
        // gives 32.
        const float w = s.width * ppu + (casing ? 2 * outlinePx * s.outlineScale : 0);
        const Color c = casing ? outlineOf(s) : s.color;
        drawing.Stroke(screen, {w, w, c, c, false, true});
      }
    }
    // The loop's own increment then lands on the first layer after the run.
    i = end - 1;
  }
  images.Draw(context.painter, drawing);
}

void UISprite::DrawImage(UIDrawContext& context) {
  const Texture* texture = context.textures.GetFile(sprite->imageFile);
  if (!texture || !texture->texture) return;
  const UvRect window = SpriteWindow(*sprite);
  const UIRect r = localRect();
  Painter& painter = context.painter;
  auto corners = [&](const Vector2& lo, const Vector2& hi) {
    return std::array<Vector2, 4>{context.ToScreen(lo), context.ToScreen({hi.x, lo.y}),
                                  context.ToScreen(hi), context.ToScreen({lo.x, hi.y})};
  };
  // Texture coordinates of a point given as a fraction of the rectangle, flips applied.
  auto uvOf = [&](Vector2 f) {
    if (flipX()) f.x = 1 - f.x;
    if (flipY()) f.y = 1 - f.y;
    return f;
  };

  if (spriteType == UISpriteType::Sliced) {
    const float sw = float(std::max(sprite->rect.width, 1));
    const float sh = float(std::max(sprite->rect.height, 1));
    Vector4 b = glm::max(border, Vector4(0));
    // Borders shrink together when the rectangle cannot hold both: 20 + 20 in a width of 30 gives
    // a factor of 0.75, so each takes 15 and the middle column vanishes. The small floor avoids
    // dividing by zero when there is no border.
    const float fitX = std::min(1.0f, r.size().x / std::max(b.x + b.z, 1e-3f));
    const float fitY = std::min(1.0f, r.size().y / std::max(b.y + b.w, 1e-3f));
    const std::array<float, 4> xs = {r.min.x, r.min.x + b.x * fitX, r.max.x - b.z * fitX, r.max.x};
    const std::array<float, 4> ys = {r.min.y, r.min.y + b.y * fitY, r.max.y - b.w * fitY, r.max.y};
    // The cuts in the image use the unshrunk border: 16 pixels of a 64 pixel sprite give 0, 0.25,
    // 0.75, 1.
    const std::array<float, 4> us = {0, b.x / sw, 1 - b.z / sw, 1};
    const std::array<float, 4> vs = {0, b.y / sh, 1 - b.w / sh, 1};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
        painter.DrawQuad(texture->texture, corners({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}),
                         {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, context.color, window);
      }
    return;
  }

  if (spriteType == UISpriteType::Filled && fillAmount_ < 1) {
    if (fillDirection == UIFillDirection::Radial360) {
      const auto box = localCorners();
      if (!CutToFill(box, fillSpec(), cut_)) return;
      std::vector<Vector2> screen, uv;
      for (const Vector2& p : cut_) {
        screen.push_back(context.ToScreen(p));
        // Coordinates come from the point's place in the whole rectangle, so the sweep uncovers
        // the image without distorting it. Draw has already turned away zero sizes, which would
        // divide by zero here.
        uv.push_back(uvOf((p - r.min) / r.size()));
      }
      painter.DrawTexturedFan(texture->texture, screen, uv, window, context.color);
      return;
    }
    Vector2 lo(0), hi(1);  // the filled part, as fractions of the rectangle
    const float a = fillAmount_;
    const bool horizontal = fillDirection == UIFillDirection::Horizontal;
    const int axis = horizontal ? 0 : 1;
    // Any origin other than the far end of the chosen axis fills from the near end. A horizontal
    // fill of 0.25 from Right gives lo.x 0.75, the right quarter.
    if (fillOrigin == (horizontal ? UIFillOrigin::Right : UIFillOrigin::Top)) {
      lo[axis] = 1 - a;
    } else {
      hi[axis] = a;
    }
    // The same fractions place the quad and pick its texture, so a partial fill crops the image
    // instead of squeezing it.
    painter.DrawQuad(texture->texture, corners(r.min + lo * r.size(), r.min + hi * r.size()),
                     uvOf(lo), uvOf(hi), context.color, window);
    return;
  }
  painter.DrawQuad(texture->texture, corners(r.min, r.max), uvOf({0, 0}), uvOf({1, 1}),
                   context.color, window);
}

INK_REFLECT(UISprite) {
  type.Field("sprite", &UISprite::sprite);
  type.Field("shape", &UISprite::shape);
  type.Field("spriteType", &UISprite::spriteType);
  type.Field("fillDirection", &UISprite::fillDirection);
  type.Field("fillOrigin", &UISprite::fillOrigin);
  type.Field("fillAmount", &UISprite::fillAmount_);
  type.Field("clockwise", &UISprite::clockwise);
  type.Field("flip", &UISprite::flip);
  type.Field("border", &UISprite::border);
  type.Field("cornerRadius", &UISprite::cornerRadius);
  type.Field("look", &UISprite::look);
  type.Field("outlineWidth", &UISprite::outlineWidth);
  type.Field("outlineColor", &UISprite::outlineColor);
  type.Field("shadow", &UISprite::shadow);
}

// ---- UITexture ---------------------------------------------------------------------------

void UITexture::Draw(UIDrawContext& context) {
  if (texture.empty() || width <= 0 || height <= 0) return;
  const Texture* t = context.textures.GetResource(texture);
  if (!t || !t->texture) return;
  const UIRect r = localRect();
  // The last two components of uvRect are a size, so they are added to the corner: {0, 0, 2, 1}
  // runs u from 0 to 2 and shows the image twice across.
  context.painter.DrawQuad(t->texture,
                           {context.ToScreen(r.min), context.ToScreen({r.max.x, r.min.y}),
                            context.ToScreen(r.max), context.ToScreen({r.min.x, r.max.y})},
                           {uvRect.x, uvRect.y}, {uvRect.x + uvRect.z, uvRect.y + uvRect.w},
                           context.color);
}

INK_REFLECT(UITexture) {
  type.Field("texture", &UITexture::texture);
  type.Field("uvRect", &UITexture::uvRect);
}

}  // namespace ink
