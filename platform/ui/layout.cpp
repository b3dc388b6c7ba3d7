/*
 * Places an object's direct children in a grid of equal cells or in a table whose columns and rows
 * follow their contents. Grid and Table work alike: Update calls Reposition when repositionNow is
 * set or the children differ from those in watch_, and Reposition remembers the children, gathers
 * them with LayoutChildren and sets their local positions. The watch sees only which children
 * there are and their sibling order, so a resized or renamed child needs repositionNow or a direct
 * call.
 */
#include "platform/ui/layout.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/data/reflect.h"
#include "platform/ui/widget.h"

namespace ink {

std::vector<GameObject*> LayoutChildren(const GameObject& parent, UISorting sorting,
                                        bool hideInactive) {
  std::vector<GameObject*> out;
  for (const auto& child : parent.children())
    if (!hideInactive || child->activeSelf()) out.push_back(child.get());
  // A stable sort keeps children of equal name in sibling order.
  if (sorting == UISorting::Alphabetic)
    std::stable_sort(out.begin(), out.end(), [](const GameObject* a, const GameObject* b) {
      return a->name() < b->name();
    });
  return out;
}

bool LayoutChildrenWatch::Changed(const GameObject& parent, bool hideInactive) const {
  size_t at = 0;
  for (const auto& child : parent.children()) {
    if (hideInactive && !child->activeSelf()) continue;
    // Compares in sibling order whatever the sorting, so moving a child among its siblings also
    // counts as a change.
    if (at >= children_.size() || children_[at].get() != child.get()) return true;
    ++at;
  }
  // Catches children gone from the end of the list, where the loop has nothing left to compare.
  return at != children_.size();
}

void LayoutChildrenWatch::Remember(const GameObject& parent, bool hideInactive) {
  children_.clear();
  for (const auto& child : parent.children())
    if (!hideInactive || child->activeSelf()) children_.emplace_back(child.get());
}

// ---- Grid --------------------------------------------------------------------------------

void Grid::Reposition() {
  repositionNow = false;
  // Remembered even when there is nothing to place, or Update would see the same change on each
  // frame.
  watch_.Remember(gameObject(), hideInactive);
  const std::vector<GameObject*> items = LayoutChildren(gameObject(), sorting, hideInactive);
  if (items.empty()) return;
  const int count = int(items.size());
  // Capped at the child count so that pivot works on columns really filled: 3 children with
  // maxPerLine 5 make 3 columns.
  const int perLine = maxPerLine > 0 ? std::min(maxPerLine, count) : count;
  // Rounds up: 7 children at 3 per line need (7 + 2) / 3 = 3 lines.
  const int lines = (count + perLine - 1) / perLine;
  const bool rows = arrangement == UIArrangement::Horizontal;
  const int columns = rows ? perLine : lines;
  const int rowCount = rows ? lines : perLine;
  // With pivot (0.5, 0.5), 3 columns 200 wide shift by -200 and stand at -200, 0 and 200. y grows
  // upwards, so 3 rows of 200 start at 200 and step down.
  const Vector2 shift(-pivot.x * float(columns - 1) * cellWidth,
                      (1 - pivot.y) * float(rowCount - 1) * cellHeight);
  for (int i = 0; i < count; ++i) {
    const int along = i % perLine, across = i / perLine;
    const int col = rows ? along : across, row = rows ? across : along;
    Transform& t = items[size_t(i)]->transform();
    const Vector2 at = shift + Vector2(float(col) * cellWidth, -float(row) * cellHeight);
    t.SetLocalPosition({at, t.localPosition().z});
  }
}

void Grid::Update() {
  if (repositionNow || watch_.Changed(gameObject(), hideInactive)) Reposition();
}

INK_REFLECT(Grid) {
  type.Field("cellWidth", &Grid::cellWidth);
  type.Field("cellHeight", &Grid::cellHeight);
  type.Field("maxPerLine", &Grid::maxPerLine);
  type.Field("arrangement", &Grid::arrangement);
  type.Field("sorting", &Grid::sorting);
  type.Field("hideInactive", &Grid::hideInactive);
  type.Field("pivot", &Grid::pivot);
  type.Field("repositionNow", &Grid::repositionNow);
  type.Method("Reposition", &Grid::Reposition);
}

// ---- Table -------------------------------------------------------------------------------

void Table::Reposition() {
  repositionNow = false;
  watch_.Remember(gameObject(), hideInactive);
  const std::vector<GameObject*> items = LayoutChildren(gameObject(), sorting, hideInactive);
  if (items.empty()) return;
  const size_t perRow = columns > 0 ? size_t(columns) : items.size();
  const size_t rowCount = (items.size() + perRow - 1) / perRow;
  // Each child's bounds in its own space (its scale and rotation included).
  std::vector<UIRect> bounds;
  std::vector<float> colWidth(perRow, 0), rowHeight(rowCount, 0);
  for (size_t i = 0; i < items.size(); ++i) {
    const UIRect b = WidgetBounds(*items[i], *items[i]).value_or(UIRect{});
    const glm::mat4 m = items[i]->transform().localMatrix();
    // A w of 0 leaves out the child's position, so laying out again gives the same result.
    // Starting from a real corner keeps the origin out of the rectangle when the child's widgets
    // lie off to one side.
    UIRect placed{Vector2(m * glm::vec4(b.min, 0, 0)), Vector2(m * glm::vec4(b.min, 0, 0))};
    for (const Vector2 c : {b.min, b.max, Vector2(b.min.x, b.max.y), Vector2(b.max.x, b.min.y)})
      placed.Encapsulate(Vector2(m * glm::vec4(c, 0, 0)));
    bounds.push_back(placed);
    colWidth[i % perRow] = std::max(colWidth[i % perRow], placed.size().x);
    rowHeight[i / perRow] = std::max(rowHeight[i / perRow], placed.size().y);
  }
  const bool down = direction == UITableDirection::Down;
  float y = 0;
  for (size_t row = 0; row < rowCount; ++row) {
    float x = 0;
    for (size_t col = 0; col < perRow; ++col) {
      const size_t i = row * perRow + col;
      if (i >= items.size()) break;
      const UIRect& b = bounds[i];
      // Brings the child's edge, not its origin, to the padding: with x 0, padding 10 and b.min.x
      // -50, left is 60 and the edge lands at 10.
      const float left = x + padding.x - b.min.x;
      const float vertical = down ? -(y + padding.y) - b.max.y : y + padding.y - b.min.y;
      Transform& t = items[i]->transform();
      t.SetLocalPosition({left, vertical, t.localPosition().z});
      // Steps by the column's width, not this child's, so columns line up across rows.
      x += colWidth[col] + 2 * padding.x;
    }
    y += rowHeight[row] + 2 * padding.y;
  }
}

void Table::Update() {
  if (repositionNow || watch_.Changed(gameObject(), hideInactive)) Reposition();
}

INK_REFLECT(Table) {
  type.Field("columns", &Table::columns);
  type.Field("padding", &Table::padding);
  type.Field("direction", &Table::direction);
  type.Field("sorting", &Table::sorting);
  type.Field("hideInactive", &Table::hideInactive);
  type.Field("repositionNow", &Table::repositionNow);
  type.Method("Reposition", &Table::Reposition);
}

}  // namespace ink
