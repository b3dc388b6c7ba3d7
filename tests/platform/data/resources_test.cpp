/*
 * Checks how materials, sounds, sprites and templates are found by path, read, cached and reported
 * when they are bad. Helper functions build tiny WAV and PNG byte strings, the fixture writes them
 * into a temporary folder, and a Resources object rooted there loads them. Errors arrive in a
 * caller's string, in a DataErrors list or in the log, and their exact texts are compared. Because
 * results are cached, files must be written before the first load of their path, or the cache
 * cleared. The last test goes through an engine and a reflected component instead.
 */
#include "platform/data/resources.h"
#include "platform/data/engine_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/assets.h"
#include "platform/data/reflect.h"
#include "platform/data/template.h"

namespace ink {
namespace {

namespace fs = std::filesystem;

class RS_Player : public Component {
  INK_COMPONENT(RS_Player, Component)

 public:
  std::shared_ptr<const AudioClip> clip;
  std::shared_ptr<const Sprite> icon;
  // Covers a list of assets, where each path in the JSON array is loaded on its own.
  std::vector<std::shared_ptr<const Sprite>> frames;
};

INK_REFLECT(RS_Player) {
  type.Field("clip", &RS_Player::clip);
  type.Field("icon", &RS_Player::icon);
  type.Field("frames", &RS_Player::frames);
}

// Little-endian RIFF/WAVE bytes with one fmt and one data chunk.
std::string Wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                const std::string& samples, uint32_t declaredData = UINT32_MAX) {
  // Puts the low byte first, so 0x1234 becomes 34 12. u32 below builds on this by writing its low
  // half first.
  auto u16 = [](std::string& s, uint16_t v) { s.append({char(v & 0xff), char(v >> 8)}); };
  auto u32 = [&](std::string& s, uint32_t v) {
    u16(s, uint16_t(v & 0xffff));
    u16(s, uint16_t(v >> 16));
  };
  std::string fmt;
  u16(fmt, format);
  u16(fmt, channels);
  u32(fmt, rate);
  // Bytes per second: stereo 16-bit at 22050 gives 22050 * 2 * 16 / 8 = 88200. The next value is
  // the bytes of one sample across all channels, 4 in that case.
  u32(fmt, rate * channels * bits / 8);
  u16(fmt, uint16_t(channels * bits / 8));
  u16(fmt, bits);
  std::string body = "WAVE";
  body += "fmt ";
  // The fields above add up to 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes.
  u32(body, uint32_t(fmt.size()));
  body += fmt;
  body += "LIST";  // a chunk the reader skips; odd length, so padded
  // The size counts the 3 real bytes and not the pad. A reader that failed to step over the pad
  // would look for the data chunk one byte too early.
  u32(body, 3);
  body += std::string("abc") + '\0';
  body += "data";
  // UINT32_MAX stands for "use the real size". Any other value is written as it is, which lets a
  // test declare more bytes than follow.
  u32(body, declaredData == UINT32_MAX ? uint32_t(samples.size()) : declaredData);
  body += samples;
  std::string out = "RIFF";
  // The RIFF size counts from "WAVE" on, without the 8 bytes of "RIFF" and the size itself.
  u32(out, uint32_t(body.size()));
  return out + body;
}

// Writes each value low byte first, so 16384 (0x4000) becomes 00 40. The mask after the shift
// keeps just one byte of a negative value.
std::string Pcm16(std::initializer_list<int16_t> values) {
  std::string s;
  for (int16_t v : values) s.append({char(v & 0xff), char((v >> 8) & 0xff)});
  return s;
}

std::string Float32(std::initializer_list<float> values) {
  std::string s;
  for (float v : values) {
    char b[4];
    // Copies the float's bytes in the machine's own order, which matches the WAV layout on a
    // little-endian machine.
    std::memcpy(b, &v, 4);
    s.append(b, 4);
  }
  return s;
}

// The first bytes of a PNG file: signature and IHDR chunk.
std::string PngHeader(uint32_t width, uint32_t height) {
  std::string s = "\x89PNG\r\n\x1a\n";
  // PNG stores its numbers with the high byte first, the opposite of the WAV helpers above.
  auto be32 = [&](uint32_t v) {
    s.append({char(v >> 24), char((v >> 16) & 0xff), char((v >> 8) & 0xff), char(v & 0xff)});
  };
  // The length of the IHDR content: 4 for the width, 4 for the height and the 5 single bytes. With
  // signature, length, tag and CRC the whole header is 33 bytes.
  be32(13);
  s += "IHDR";
  be32(width);
  be32(height);
  s.append({8, 6, 0, 0, 0});  // depth, colour type, compression, filter, interlace
  be32(0);                    // CRC, not checked
  return s;
}

class ResourcesTest : public ::testing::Test {
 protected:
  ResourcesTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's name keep tests that run at the same time, in one build or
    // several, out of each other's folders.
    dir = fs::temp_directory_path() /
          ("ink-resources-" + std::to_string(::getpid()) + "-" + info->name());
    // Clears what an earlier run may have left under the same name, since a leftover file could
    // make a "not found" check fail.
    fs::remove_all(dir);
    fs::create_directories(dir);
    resources.SetRoot(dir);
  }
  ~ResourcesTest() override { fs::remove_all(dir); }

  // Makes the parent folders as needed and replaces an existing file. The stream is a temporary,
  // so it is flushed and closed when the statement ends and a load right after sees all the bytes.
  // Binary mode keeps the bytes as given.
  void Write(const std::string& rel, const std::string& bytes) {
    fs::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel, std::ios::binary) << bytes;
  }

  fs::path dir;
  Resources resources;
};

TEST_F(ResourcesTest, TemplatesAreParsedOnceAndMissingOnesRememberedUntilCleared) {
  Write("Pieces/A.json", R"({"name": "A"})");
  auto first = resources.LoadTemplate("Pieces/A");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->root()["name"], "A");
  EXPECT_EQ(first->file(), "Pieces/A.json");
  Write("Pieces/A.json", R"({"name": "Changed"})");
  // Compares pointers: the same object comes back although the file has changed since.
  EXPECT_EQ(resources.LoadTemplate("Pieces/A"), first);

  DataErrors errors;
  EXPECT_EQ(resources.LoadTemplate("Pieces/B", &errors), nullptr);
  Write("Pieces/B.json", R"({"name": "B"})");
  // Exists sees the new file at once, while LoadTemplate still answers from the remembered miss
  // and reports it again. The two can disagree until ClearCache.
  EXPECT_TRUE(resources.Exists("Pieces/B"));
  EXPECT_EQ(resources.LoadTemplate("Pieces/B", &errors), nullptr);  // still remembered as missing
  EXPECT_EQ(errors.Texts(), (std::vector<std::string>{"template \"Pieces/B\" not found",
                                                      "template \"Pieces/B\" not found"}));

  resources.ClearCache();
  ASSERT_TRUE(resources.LoadTemplate("Pieces/B"));
  EXPECT_EQ(resources.LoadTemplate("Pieces/A")->root()["name"], "Changed");
}

TEST_F(ResourcesTest, PathsThatCouldLeaveTheRootAreRefused) {
  // A real file, so that "./Inside" would load if the path were merely cleaned up and not refused.
  Write("Inside.json", "{}");
  for (const char* bad : {"../Inside", "/etc/passwd", "a\\b", "a//b", "a/", "./Inside", ""}) {
    SCOPED_TRACE(bad);
    // CheckPath returns the reason for refusing a path and an empty text for a good one, so "not
    // empty" means refused.
    EXPECT_FALSE(Resources::CheckPath(bad).empty());
    EXPECT_EQ(resources.LoadTemplate(bad), nullptr);
    EXPECT_EQ(resources.Load<AudioClip>(bad), nullptr);
    EXPECT_TRUE(resources.FileFor(bad, ".json").empty());
  }
  EXPECT_EQ(Resources::CheckPath("Levels/Draw/3"), "");
  std::string why;
  EXPECT_EQ(resources.Load<Material>("Materials/../../x", &why), nullptr);
  EXPECT_EQ(why, "bad resource path \"Materials/../../x\": \"..\" is not allowed");
  LogCapture log;
  // No string is passed for the reason here, so it goes to the log.
  EXPECT_TRUE(resources.LoadAll<Material>("..").empty());
  EXPECT_EQ(log.Texts(),
            std::vector<std::string>{"bad resource path \"..\": \"..\" is not allowed"});
}

TEST_F(ResourcesTest, NoRootFindsNothing) {
  // SetRoot is not called on this one; each lookup comes back empty instead of failing in some
  // other way.
  Resources none;
  EXPECT_EQ(none.LoadTemplate("Pieces/A"), nullptr);
  EXPECT_EQ(none.Load<Sprite>("Sprites/A"), nullptr);
  EXPECT_TRUE(none.LoadAll<Sprite>().empty());
  EXPECT_FALSE(none.Exists("Pieces/A"));
}

TEST_F(ResourcesTest, LoadAllFindsEveryAssetUnderAFolderSortedByPath) {
  Write("Mats/b.mat.json", "{}");
  Write("Mats/a.mat.json", R"({"name": "First"})");
  Write("Mats/Deep/c.mat.json", "{}");
  Write("Mats/broken.mat.json", "{");
  Write("Mats/note.json", "{}");  // a template, not a material
  Write("Other/d.mat.json", "{}");
  LogCapture log;
  auto all = resources.LoadAll<Material>("Mats");
  std::vector<std::string> paths;
  for (auto& m : all) paths.push_back(m->path);
  // Upper case sorts before lower case, so Deep/c comes ahead of a. The paths have no ".mat.json",
  // the broken file is left out, and note.json is not matched because it lacks the ".mat" part.
  EXPECT_EQ(paths, (std::vector<std::string>{"Mats/Deep/c", "Mats/a", "Mats/b"}));
  EXPECT_EQ(all[1]->name, "First");
  // Without a "name" key the material is named after the last part of its path.
  EXPECT_EQ(all[2]->name, "b");
  EXPECT_EQ(log.Texts(), std::vector<std::string>{
                             "Mats/broken.mat.json: line 1, column 2: syntax error while parsing "
                             "object key - unexpected end of input; expected string literal"});
  EXPECT_EQ(resources.Load<Material>("Mats/a"), all[1]);  // cached
  // The three under Mats plus Other/d; the broken one is left out again.
  EXPECT_EQ(resources.LoadAll<Material>().size(), 4u);
  EXPECT_TRUE(resources.LoadAll<Material>("Nowhere").empty());
}

TEST_F(ResourcesTest, MaterialsReadTheirPropertiesAndReportBadOnes) {
  // A second Resources, rooted at the repository's test data. The fixture's own one still points
  // to the temporary folder, where Bad.mat.json is written below.
  Resources fixtures(INK_SOURCE_DIR "/tests/data");
  auto red = fixtures.Load<Material>("Materials/Red");
  ASSERT_TRUE(red);
  EXPECT_EQ(red->name, "Red");
  EXPECT_EQ(red->shader, "Sprites/Default");
  EXPECT_EQ(red->color(), Color(1, 0, 0, 1));
  EXPECT_EQ(red->GetColor("_Tint"), Color::FromHex(0x00FF0080));
  EXPECT_EQ(red->GetFloat("_Glossiness"), 0.5f);
  ASSERT_NE(red->mainTexture(), nullptr);
  EXPECT_EQ(*red->mainTexture(), (TextureSlot{"Textures/Wood", {2, 2}, {0.5f, 0}}));
  EXPECT_EQ(red->GetTexture("_Detail")->texture, "Textures/Grain");

  Material instance = *red;  // an instance copy changes alone
  instance.SetColor("_Color", Color(0, 0, 1));
  EXPECT_EQ(red->color(), Color(1, 0, 0, 1));

  Write("Bad.mat.json",
        R"({"shader": 3, "colors": {"_Color": [1, 0]}, "floats": {"_X": 1}, "speed": 1})");
  LogCapture log;
  auto bad = resources.Load<Material>("Bad");
  // A bad property costs only itself: the material loads, _X is kept and _Color is left unset.
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->GetFloat("_X"), 1);
  EXPECT_FALSE(bad->colors.count("_Color"));
  // The messages follow the alphabetical order of the keys (colors, shader, speed) and not their
  // order in the text, which starts with shader.
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                             "Bad.mat.json: /colors/_Color: expected a colour [r, g, b, a] or "
                             "\"#RRGGBBAA\", found an array of 2",
                             "Bad.mat.json: /shader: expected a string, found 3",
                             "Bad.mat.json: /speed: unknown key \"speed\""}));
}

// A loaded clip knows its format and length at once; its samples come on the first Decode (the
// audio system's, as it first plays).
TEST_F(ResourcesTest, WavFilesDecodeToFloatSamples) {
  Write("Sounds/Stereo.wav", Wav(1, 2, 22050, 16, Pcm16({0, 16384, -32768, 32767})));
  // 8-bit samples are unsigned with 0x80 as silence, so 0x80 gives 0, 0xff gives (255 - 128) / 128
  // and 0x00 gives -1.
  Write("Sounds/Mono8.wav", Wav(1, 1, 8000, 8, std::string{'\x80', '\xff', '\x00'}));
  Write("Sounds/Float.wav", Wav(3, 1, 44100, 32, Float32({0.25f, -1.0f})));

  auto stereo = resources.Load<AudioClip>("Sounds/Stereo");
  ASSERT_TRUE(stereo);
  EXPECT_EQ(stereo->name, "Stereo");
  EXPECT_EQ(stereo->channels, 2);
  EXPECT_EQ(stereo->frequency, 22050);
  // Counts samples per channel: four values over two channels make 2, and the length is 2 / 22050
  // seconds. The decoded data still holds all 4 values.
  EXPECT_EQ(stereo->samples, 2);
  EXPECT_FLOAT_EQ(stereo->length(), 2 / 22050.0f);
  EXPECT_FALSE(stereo->ready());
  EXPECT_TRUE(stereo->data.empty());
  stereo->Decode();
  EXPECT_TRUE(stereo->ready());
  // 16-bit values are divided by 32768, so 16384 becomes 0.5 and -32768 exactly -1, while the
  // largest value, 32767, stays just below 1.
  EXPECT_EQ(stereo->data, (std::vector<float>{0, 0.5f, -1, 32767 / 32768.0f}));
  // A second call must not append the samples again.
  stereo->Decode();  // once
  EXPECT_EQ(stereo->data.size(), 4u);

  auto mono = resources.Load<AudioClip>("Sounds/Mono8");
  ASSERT_TRUE(mono);
  mono->Decode();
  EXPECT_EQ(mono->data, (std::vector<float>{0, 127 / 128.0f, -1}));
  auto floats = resources.Load<AudioClip>("Sounds/Float");
  ASSERT_TRUE(floats);
  floats->Decode();
  EXPECT_EQ(floats->data, (std::vector<float>{0.25f, -1}));
  EXPECT_EQ(resources.Load<AudioClip>("Sounds/Float"), floats);
}

TEST_F(ResourcesTest, BrokenWavFilesSayWhatIsWrong) {
  struct Case {
    const char* name;
    // A std::string and not a C string, because the files hold zero bytes that would end a C
    // string early.
    std::string bytes;
    const char* error;
  };
  // NoData is cut after 12 + 8 + 16 + 12 = 48 bytes: the RIFF header, the fmt chunk's header and
  // content, and the padded LIST chunk, so it ends right before "data". NoFormat passes its length
  // of 12 since its text contains zero bytes.
  const Case cases[] = {
      {"Text", "hello, not a sound", "Sounds/Text.wav: not a RIFF/WAVE file"},
      {"Float24", Wav(3, 1, 8000, 24, "abcdef"),
       "Sounds/Float24.wav: unsupported format 3 bits 24"},
      {"Pcm24", Wav(1, 1, 8000, 24, "abcdef"), "Sounds/Pcm24.wav: unsupported format 1 bits 24"},
      {"Surround", Wav(1, 6, 8000, 16, Pcm16({1, 2, 3, 4, 5, 6})),
       "Sounds/Surround.wav: unsupported channel count 6"},
      {"NoData", Wav(1, 1, 8000, 16, "").substr(0, 12 + 8 + 16 + 12),
       "Sounds/NoData.wav: no data chunk"},
      {"NoFormat", std::string("RIFF\x04\0\0\0WAVE", 12), "Sounds/NoFormat.wav: no fmt chunk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(std::string("Sounds/") + c.name + ".wav", c.bytes);
    std::string why;
    EXPECT_EQ(resources.Load<AudioClip>(std::string("Sounds/") + c.name, &why), nullptr);
    EXPECT_EQ(why, c.error);
  }

  // A file cut short keeps what is there, with a warning.
  Write("Sounds/Short.wav", Wav(1, 1, 8000, 16, Pcm16({100, 200}), 1000));
  LogCapture log;
  auto clip = resources.Load<AudioClip>("Sounds/Short");
  ASSERT_TRUE(clip);
  // The count comes from the 4 bytes present, 2 samples, and not from the 1000 declared, which
  // would make 500.
  EXPECT_EQ(clip->samples, 2);
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "Sounds/Short.wav: data chunk is cut short (1000 bytes declared, 4 "
                           "present)"));

  std::string why;
  EXPECT_EQ(resources.Load<AudioClip>("Sounds/Nope", &why), nullptr);
  // A missing asset is named by its path without an extension, while errors inside a file name the
  // file.
  EXPECT_EQ(why, "audio clip \"Sounds/Nope\" not found");
}

TEST_F(ResourcesTest, SpritesTakeTheirSizeFromThePngHeader) {
  // No image data follows the header, just text, so this loads only as long as the size is taken
  // from the header and no pixels are decoded.
  Write("Sprites/Star.png", PngHeader(64, 32) + "rest of the file");
  Write("Atlases/Ui.png", PngHeader(256, 128));
  Write(
      "Sprites/Button.sprite.json",
      R"({"image": "Atlases/Ui", "rect": [16, 8, 50, 20], "pivot": [0, 1], "pixelsPerUnit": 10})");
  // The rect would reach x = 200 + 100 = 300 in an image 256 wide.
  Write("Sprites/TooBig.sprite.json", R"({"image": "Atlases/Ui", "rect": [200, 0, 100, 10]})");
  Write("Sprites/Lost.sprite.json", R"({"image": "Atlases/Gone"})");
  // Longer than the 33 bytes of a PNG header, so it fails on the signature and not on its length.
  Write("Sprites/Fake.png", "GIF89a and more bytes than a header");
  // 20 bytes hold the signature, length, tag and width, but stop before the height.
  Write("Sprites/Cut.png", PngHeader(1, 1).substr(0, 20));

  auto star = resources.Load<Sprite>("Sprites/Star");
  ASSERT_TRUE(star);
  EXPECT_EQ(star->imageWidth, 64);
  EXPECT_EQ(star->imageHeight, 32);
  EXPECT_EQ(star->rect, (PixelRect{0, 0, 64, 32}));
  EXPECT_EQ(star->pivot, Vector2(0.5f, 0.5f));
  // With no pixelsPerUnit given, 64 pixels are 0.64 units, so 100 pixels make one unit.
  EXPECT_EQ(star->worldSize(), Vector2(0.64f, 0.32f));
  EXPECT_EQ(star->imageFile, dir / "Sprites/Star.png");

  auto button = resources.Load<Sprite>("Sprites/Button");
  ASSERT_TRUE(button);
  // The image path counts from the resource root and not from the folder of the sprite file.
  EXPECT_EQ(button->image, "Atlases/Ui");
  EXPECT_EQ(button->imageWidth, 256);
  EXPECT_EQ(button->rect, (PixelRect{16, 8, 50, 20}));
  EXPECT_EQ(button->pivot, Vector2(0, 1));
  // Measured from the rect and not the whole image: 50 / 10 by 20 / 10.
  EXPECT_EQ(button->worldSize(), Vector2(5, 2));

  LogCapture log;
  auto tooBig = resources.Load<Sprite>("Sprites/TooBig");
  ASSERT_TRUE(tooBig);
  // A rect that does not fit falls back to the whole image with a logged message, whereas a
  // missing image makes the load fail.
  EXPECT_EQ(tooBig->rect, (PixelRect{0, 0, 256, 128}));
  EXPECT_EQ(log.Texts(),
            std::vector<std::string>{
                "Sprites/TooBig.sprite.json: /rect: rect does not fit in the 256x128 image"});

  std::string why;
  EXPECT_EQ(resources.Load<Sprite>("Sprites/Lost", &why), nullptr);
  EXPECT_EQ(why, "Sprites/Lost.sprite.json: image \"Atlases/Gone\" not found");
  EXPECT_EQ(resources.Load<Sprite>("Sprites/Fake", &why), nullptr);
  EXPECT_EQ(why, "Sprites/Fake.png: not a PNG file");
  EXPECT_EQ(resources.Load<Sprite>("Sprites/Cut", &why), nullptr);
  EXPECT_EQ(why, "Sprites/Cut.png: PNG header is cut short");

  auto all = resources.LoadAll<Sprite>("Sprites");
  ASSERT_EQ(all.size(), 3u);  // Button, Star, TooBig; the bad ones are reported and left out
  EXPECT_EQ(all[0]->path, "Sprites/Button");
}

TEST_F(ResourcesTest, AssetFieldsLoadThroughTheEnginesResources) {
  Write("Sounds/Click.wav", Wav(1, 1, 8000, 16, Pcm16({1, 2, 3})));
  Write("Sprites/A.png", PngHeader(4, 4));
  Write("Sprites/B.png", PngHeader(8, 8));
  Write("Player.json", R"({"components": [{"type": "RS_Player", "clip": "Sounds/Click",
      "icon": "Sprites/A", "frames": ["Sprites/A", "Sprites/B"]}]})");
  Engine engine;
  // The engine gets its own Resources on the same folder, so its cache is separate from the
  // fixture's; the check on icon below has to ask this one to get the same object.
  engine.AddSystem<EngineData>(engine).SetResources(std::make_unique<Resources>(dir));
  DataErrors errors;
  InstantiateOptions options;
  options.errors = &errors;
  GameObject* o = Instantiate(engine, "Player", nullptr, options);
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(errors.empty()) << errors.Texts().front();
  auto* p = o->GetComponent<RS_Player>();
  ASSERT_TRUE(p->clip && p->icon);
  EXPECT_EQ(p->clip->samples, 3);
  EXPECT_EQ(p->icon, ResourcesOf(engine).Load<Sprite>("Sprites/A"));
  ASSERT_EQ(p->frames.size(), 2u);
  EXPECT_EQ(p->frames[1]->imageWidth, 8);
  // An asset field is written back as its path, not as its content.
  EXPECT_EQ(*GetField(*p, "clip"), "Sounds/Click");
  EXPECT_EQ(*GetField(*p, "frames"), Json::parse(R"(["Sprites/A", "Sprites/B"])"));

  EXPECT_FALSE(SetField(*p, "clip", "Sounds/Missing", &errors));
  EXPECT_EQ(errors.Texts(),
            std::vector<std::string>{
                "Player (RS_Player): /clip: audio clip \"Sounds/Missing\" not found"});
  // null clears an asset field without an error.
  EXPECT_TRUE(SetField(*p, "clip", nullptr));
  EXPECT_FALSE(p->clip);
}

}  // namespace
}  // namespace ink
