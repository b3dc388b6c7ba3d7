/*
 * Maps layer names to indices and bit masks over a fixed table, where an empty string marks an
 * unnamed slot.
 */
#include "platform/core/layers.h"

namespace ink {

LayerTable::LayerTable() {
  names_[0] = "Default";
  names_[1] = "TransparentFX";
  names_[2] = "Ignore Raycast";
  names_[4] = "Water";
  names_[5] = "UI";
}

int LayerTable::NameToLayer(std::string_view name) const {
  if (name.empty()) return -1;
  // SetName doesn't check for duplicates, so the lowest index wins.
  for (int i = 0; i < kCount; ++i)
    if (names_[i] == name) return i;
  return -1;
}

const std::string& LayerTable::LayerToName(int layer) const {
  static const std::string none;
  return layer >= 0 && layer < kCount ? names_[layer] : none;
}

bool LayerTable::SetName(int layer, std::string name) {
  if (layer < 0 || layer >= kCount) return false;
  names_[layer] = std::move(name);
  return true;
}

uint32_t LayerTable::GetMask(std::initializer_list<std::string_view> names) const {
  uint32_t mask = 0;
  for (auto n : names) {
    int l = NameToLayer(n);
    // Unknown names add no bit; "Water" and "UI" give 1<<4 | 1<<5 = 0x30.
    if (l >= 0) mask |= 1u << l;
  }
  return mask;
}

}  // namespace ink
