#pragma once
// Reading data files: JSON parsing with the line and column of a syntax error, JSON pointers for
// the place of a value, and the errors of one load.
//
// Every data error reads "<file>: <where>: <what>", for example
//   Levels/Draw/3.json: /children/0/components/1/moveSpeed: expected a number, found "fast"
//   Pieces/Pin.json: line 4, column 9: syntax error while parsing object - unexpected '}'; ...
// It goes to the log as an error line and, when the caller asked for them, into a DataErrors.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace ink {

using Json = nlohmann::json;

struct DataError {
  std::string file;          // "Pieces/Pin.json"; empty when no file is involved
  std::string where;         // a JSON pointer, "line 3, column 7", or empty for the whole file
  std::string message;       // what is wrong
  std::string text() const;  // the parts that are set, joined by ": "
};

// Collects the errors of one load for tools and tests.
class DataErrors {
 public:
  void Add(DataError error) { list_.push_back(std::move(error)); }
  const std::vector<DataError>& list() const { return list_; }
  bool empty() const { return list_.empty(); }
  size_t size() const { return list_.size(); }
  std::vector<std::string> Texts() const;
  void Clear() { list_.clear(); }

 private:
  std::vector<DataError> list_;
};

// Writes the error to the log and, when `sink` is given, keeps it there too.
void ReportDataError(DataErrors* sink, DataError error);

// Appends one step to a JSON pointer, escaping '~' and '/' in keys.
std::string JoinPointer(std::string_view pointer, std::string_view key);
std::string JoinPointer(std::string_view pointer, size_t index);

// A value as an error message shows it: "fast" (quoted), 3, true, null, an array of 2, an object.
std::string DescribeJson(const Json& value);

// A name or path in quotes, escaped as in JSON: "Pieces/Pin".
std::string Quote(std::string_view text);

// Parses `text` (comments allowed). On a syntax error fills `error` with the file, the line and
// column where the parser stopped (the last character it read) and what it expected, and
// returns false.
bool ParseJson(std::string_view text, std::string_view file, Json& out, DataError& error);

// Reads a whole file; false when it cannot be opened or is not a regular file.
bool ReadFile(const std::filesystem::path& path, std::string& out);

// Reads a file holding one JSON object; false with `error` (what is wrong, with the line and
// column of a syntax error) when it cannot be read, does not parse or is not an object.
bool ReadJsonObjectFile(const std::filesystem::path& path, Json& out, std::string& error);

// A float as JSON in its shortest exact decimal form: 0.1f is written as 0.1, and reads back as
// the same float.
Json FloatToJson(float value);

}  // namespace ink
