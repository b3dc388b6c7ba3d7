#pragma once
// A list generator of `count` items for tests, made as the game's list generators are: it
// overrides Generate() with its count and records each CustomInit. Registered in
// items_generator_test.cpp.

#include <gtest/gtest.h>

#include <vector>

#include "shell/items_generator.h"

namespace inkpaw::test {

class CountedGenerator : public SimpleItemsGenerator {
  INK_COMPONENT(CountedGenerator, SimpleItemsGenerator)

 public:
  int count = 0;
  std::vector<int> inits;
  void Generate() override { StartCoroutine(Generate_Cor(count, startFramesDelay)); }
  void CustomInit(int index, ink::GameObject& item) override {
    EXPECT_EQ(item.parent(), objectsParent ? objectsParent.get() : &gameObject());
    inits.push_back(index);
  }
};

}  // namespace inkpaw::test
