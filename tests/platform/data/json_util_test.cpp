// Reading JSON text: every error, a number too large for a double as much as a syntax error,
// comes back with its file, line and column instead of escaping as an exception.

#include "platform/data/json_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/data/settings.h"
#include "platform/input/input_script.h"

namespace ink {
namespace {

TEST(ParseJson, ANumberTooLargeForADoubleIsAnErrorWithItsPlace) {
  struct Case {
    const char* text;
    const char* where;
    const char* message;
  };
  // The column is that of the last character read, counted from 1. In the first text the object's
  // opening, key and colon fill columns 1 to 5 and 1e309 fills 6 to 10, so the error is at column
  // 10.
  const Case cases[] = {
      {"{\"t\":1e309,\"tap\":[1,1]}", "line 1, column 10", "number overflow parsing '1e309'"},
      {"{\n  \"ads\": {\n    \"fillRate\": -1e999\n  }\n}", "line 3, column 22",
       "number overflow parsing '-1e999'"},
      {"[1, 2,\n 3e400]", "line 2, column 6", "number overflow parsing '3e400'"},
      {"{\"a\": 1,}", "line 1, column 9",
       "syntax error while parsing object key - unexpected '}'; expected string literal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts as a number, so the null check below proves that a failed parse clears the result.
    Json out = 5;
    DataError error;
    EXPECT_FALSE(ParseJson(c.text, "Levels/X.json", out, error));
    EXPECT_EQ(error.text(), std::string("Levels/X.json: ") + c.where + ": " + c.message);
    EXPECT_TRUE(out.is_null());
  }
  Json out;
  DataError error;
  // 1e308 is still below the largest double, about 1.8e308, so it must parse.
  EXPECT_TRUE(ParseJson("{\"big\": 1e308}", "", out, error));
  EXPECT_DOUBLE_EQ(out["big"].get<double>(), 1e308);
}

TEST(ParseJson, SettingsAndInputScriptsReportATooLargeNumberAsABadValue) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / "inkpaw-json-util-settings.json";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before Load reads it.
  std::ofstream(file) << "{\n  \"window\": {\"width\": 1e999}\n}\n";
  Settings settings;
  std::string error;
  EXPECT_FALSE(settings.Load(file, &error));
  EXPECT_EQ(error, file.string() + ": line 2, column 27: number overflow parsing '1e999'");
  std::filesystem::remove(file);

  EXPECT_FALSE(InputScript::Parse("{\"t\":0.5,\"tap\":[1,1]}\n{\"t\":1e309,\"tap\":[1,1]}\n",
                                  "in.jsonl", &error));
  EXPECT_EQ(error,
            "input script in.jsonl line 2: not valid JSON (number overflow parsing '1e309' at "
            "line 1, column 10)");
}

TEST(Settings, ANumberNoIntCanHoldReadsAsTheDefault) {
  Settings settings;
  std::string error;
  ASSERT_TRUE(settings.Override("a", "1e300", &error)) << error;
  ASSERT_TRUE(settings.Override("b", "-3e9", &error)) << error;
  ASSERT_TRUE(settings.Override("c", "540.7", &error)) << error;
  // 1e300 and -3e9 lie outside a 32-bit int and give the default, while 540.7 is in range and
  // loses its fraction.
  EXPECT_EQ(settings.GetInt("a", 7), 7);
  EXPECT_EQ(settings.GetInt("b", 7), 7);
  EXPECT_EQ(settings.GetInt("c", 7), 540);
}

}  // namespace
}  // namespace ink
