#pragma once
// The 32 named object layers. Layer 2 is "Ignore Raycast": ray casts pass through it.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace ink {

class LayerTable {
 public:
  static constexpr int kCount = 32;
  static constexpr int kDefault = 0;
  static constexpr int kIgnoreRaycast = 2;

  LayerTable();
  // -1 when no layer has that name.
  int NameToLayer(std::string_view name) const;
  const std::string& LayerToName(int layer) const;
  // Names a free or existing layer; false when the index is out of range.
  bool SetName(int layer, std::string name);
  // A mask with the named layers set.
  uint32_t GetMask(std::initializer_list<std::string_view> names) const;

 private:
  std::array<std::string, kCount> names_;
};

}  // namespace ink
