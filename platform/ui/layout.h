#pragma once
// Arranging children: Grid puts them in cells of one size, Table in columns and rows sized to
// what they hold. Both arrange the object's direct children (inactive ones are skipped with
// `hideInactive`), in sibling order or by name, when they start, when Reposition() is called, and
// on the next Update after `repositionNow` is set or after a child was added, removed, shown or
// hidden (with `hideInactive`).

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/data/codecs.h"

namespace ink {

// The children a layout arranged last, to notice one being added, removed, shown or hidden.
class LayoutChildrenWatch {
 public:
  // Whether the children to arrange now differ from the remembered ones.
  bool Changed(const GameObject& parent, bool hideInactive) const;
  void Remember(const GameObject& parent, bool hideInactive);

 private:
  std::vector<Ref<GameObject>> children_;  // in sibling order
};

enum class UIArrangement { Horizontal, Vertical };
INK_ENUM(UIArrangement, Horizontal, Vertical)

enum class UISorting { None, Alphabetic };
INK_ENUM(UISorting, None, Alphabetic)

// Cells of cellWidth x cellHeight: Horizontal fills rows left to right (maxPerLine cells to a
// row, 0: one row), Vertical fills columns top to bottom. The first cell's centre is at the
// origin unless `pivot` moves the block of cell centres ((0, 1): top left at the origin, the
// default; (0.5, 0.5): centred on it).
class Grid : public Component {
  INK_COMPONENT(Grid, Component)

 public:
  float cellWidth = 200;
  float cellHeight = 200;
  int maxPerLine = 0;
  UIArrangement arrangement = UIArrangement::Horizontal;
  UISorting sorting = UISorting::None;
  bool hideInactive = true;
  Vector2 pivot{0, 1};
  bool repositionNow = false;

  void Reposition();

  void Start() override { Reposition(); }
  void Update() override;

 private:
  LayoutChildrenWatch watch_;
};

enum class UITableDirection { Down, Up };
INK_ENUM(UITableDirection, Down, Up)

// Columns and rows as wide and tall as their largest child (its widgets' bounds), with
// `padding` around each child; `columns` children to a row (0: one row). Rows go down (or up)
// from the origin, which is the table's top left (bottom left going up).
class Table : public Component {
  INK_COMPONENT(Table, Component)

 public:
  int columns = 0;
  Vector2 padding{0, 0};
  UITableDirection direction = UITableDirection::Down;
  UISorting sorting = UISorting::None;
  bool hideInactive = true;
  bool repositionNow = false;

  void Reposition();

  void Start() override { Reposition(); }
  void Update() override;

 private:
  LayoutChildrenWatch watch_;
};

// The children a layout arranges, in order.
std::vector<GameObject*> LayoutChildren(const GameObject& parent, UISorting sorting,
                                        bool hideInactive);

}  // namespace ink
