// Templates, materials and sprites by resource path, or nothing with the reason in the log.

#include <gtest/gtest.h>

#include "shell/resources_loader.h"
#include "tests/shell/shell_fixture.h"

namespace inkpaw::test {
namespace {

// Looks up a template, a material and a sprite by path, once where each exists and once where it
// does not.
class ResourcesLoaderTest : public ShellTest {
 protected:
  // Replaces the base set-up instead of extending it, so that paths resolve under the tests' own
  // data folder.
  void SetUp() override { Open(nullptr, INK_SOURCE_DIR "/tests/data"); }
};

TEST_F(ResourcesLoaderTest, FindsEachKindByPathOrNothing) {
  EXPECT_NE(ResourcesLoader::LoadTemplate(*engine, "Flow/Puzzle/Level1"), nullptr);
  EXPECT_NE(ResourcesLoader::LoadMaterial(*engine, "Flow/Materials/Background"), nullptr);
  EXPECT_NE(ResourcesLoader::LoadSprite(*engine, "Flow/Textures/Bg0"), nullptr);
  // Capturing starts after the successful lookups, so the three lines belong to the three misses.
  ink::LogCapture log;
  EXPECT_EQ(ResourcesLoader::LoadTemplate(*engine, "Flow/Nothing"), nullptr);
  EXPECT_EQ(ResourcesLoader::LoadMaterial(*engine, "Flow/Nothing"), nullptr);
  EXPECT_EQ(ResourcesLoader::LoadSprite(*engine, "Flow/Nothing"), nullptr);
  EXPECT_EQ(log.lines().size(), 3u) << "each miss is reported";
}

}  // namespace
}  // namespace inkpaw::test
