/*
 * Turns files and text into JSON values, and failures into errors that name a file and a place.
 * ReadJsonObjectFile chains ReadFile, ParseJson and the object check, stopping at the first that
 * fails. ParseJson takes the place from the parser's exception, or from a second pass when that
 * exception carries none. The remaining helpers format values, names and pointers for messages,
 * and floats for writing.
 */
#include "platform/data/json_util.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "platform/core/log.h"

namespace ink {

std::string DataError::text() const {
  std::string out;
  for (const std::string* part : {&file, &where, &message}) {
    // Skipping empty parts avoids stray separators: an empty `where` gives "a.json: bad value".
    if (part->empty()) continue;
    if (!out.empty()) out += ": ";
    out += *part;
  }
  return out;
}

std::vector<std::string> DataErrors::Texts() const {
  std::vector<std::string> out;
  out.reserve(list_.size());
  for (const auto& e : list_) out.push_back(e.text());
  return out;
}

void ReportDataError(DataErrors* sink, DataError error) {
  // Logged first, because the error is moved into the sink afterwards.
  Log::Error(error.text());
  if (sink) sink->Add(std::move(error));
}

std::string JoinPointer(std::string_view pointer, std::string_view key) {
  std::string out(pointer);
  out += '/';
  for (char c : key) {
    // One pass over the key, so the '~' written for a '/' is not escaped again: "a/b~c" becomes
    // "a~1b~0c".
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
  return out;
}

std::string JoinPointer(std::string_view pointer, size_t index) {
  // Digits need no escaping.
  return std::string(pointer) + "/" + std::to_string(index);
}

std::string DescribeJson(const Json& value) {
  constexpr size_t kMaxShown = 48;
  switch (value.type()) {
    case Json::value_t::array:
      if (value.empty()) return "an empty array";
      return value.size() == 1 ? "an array of 1" : "an array of " + std::to_string(value.size());
    case Json::value_t::object:
      return value.empty() ? "an empty object" : "an object";
    case Json::value_t::discarded:
      return "nothing";
    default: {
      // With the replace handler, invalid UTF-8 becomes a replacement character; the default
      // handler would throw while an error is being described.
      std::string shown = value.dump(-1, ' ', false, Json::error_handler_t::replace);
      if (shown.size() > kMaxShown) shown = shown.substr(0, kMaxShown) + "...";
      return shown;
    }
  }
}

std::string Quote(std::string_view text) {
  return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

// Line and column (both from 1) of the byte at `offset`.
void LineAndColumn(std::string_view text, size_t offset, size_t& line, size_t& column) {
  // Keeps the scan inside the text when the parser stopped at its end.
  offset = std::min(offset, text.size());
  line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  column = offset - lineStart + 1;
}

// The parser's own explanation, without its exception tag and position prefix.
std::string ParserDetail(const char* what) {
  std::string_view w(what);
  if (size_t col = w.find("column "); col != std::string_view::npos) {
    if (size_t colon = w.find(": ", col); colon != std::string_view::npos)
      return std::string(w.substr(colon + 2));
  }
  if (size_t tag = w.find("] "); tag != std::string_view::npos)
    return std::string(w.substr(tag + 2));
  return std::string(w);
}

// Reads a text through the parser without building anything, to learn where it stops: the
// parser reports some errors (a number too large for a double) without their place.
class ErrorLocator : public nlohmann::json_sax<Json> {
 public:
  size_t position = 0;  // characters read when the parser stopped
  std::string what;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t at, const std::string&,
                   const nlohmann::detail::exception& e) override {
    // Returning false ends the parse, so these describe the first error.
    position = at;
    what = e.what();
    return false;
  }
};

std::string LineAndColumnText(std::string_view text, size_t charactersRead) {
  // Where the parser stopped: the last character it read.
  size_t line = 0, column = 0;
  LineAndColumn(text, charactersRead > 0 ? charactersRead - 1 : 0, line, column);
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

bool ParseJson(std::string_view text, std::string_view file, Json& out, DataError& error) {
  try {
    out = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true,
                      /*ignore_comments=*/true);
    return true;
  } catch (const Json::parse_error& e) {
    // This handler must stay ahead of the std::exception one, which would also catch parse errors
    // and leave their known position unused.
    error = DataError{std::string(file), LineAndColumnText(text, e.byte), ParserDetail(e.what())};
  } catch (const std::exception& e) {
    // A value the parser reads but cannot hold, such as 1e309: found again for its place.
    ErrorLocator locator;
    // The return value is not needed: the locator records any error. If it records none, the first
    // exception's message is used without a place.
    Json::sax_parse(text.begin(), text.end(), &locator, nlohmann::json::input_format_t::json,
                    /*strict=*/true, /*ignore_comments=*/true);
    error = locator.what.empty()
                ? DataError{std::string(file), "", e.what()}
                : DataError{std::string(file), LineAndColumnText(text, locator.position),
                            ParserDetail(locator.what.c_str())};
  }
  // A failed parse leaves `out` null, whatever it held before.
  out = Json();
  return false;
}

bool ReadFile(const std::filesystem::path& path, std::string& out) {
  std::error_code ec;
  // Rejects folders and other special files before a stream is opened on them.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // One read of the size the file has, then whatever it gained meanwhile.
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // If the size cannot be had, this starts empty and the append below reads the whole file.
  std::string bytes(ec ? 0 : static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that shrank since it was measured yields fewer bytes; the unused tail is cut off.
  bytes.resize(static_cast<size_t>(in.gcount()));
  if (in.bad()) return false;
  if (!in.eof()) bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  // Assigned only on success, so a failed read leaves the caller's string as it was.
  out = std::move(bytes);
  return true;
}

Json FloatToJson(float value) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  // A direct cast to double is the fallback, as it would print 0.1f as 0.10000000149011612. Going
  // through the text "0.1" gives the double that prints as 0.1.
  if (ec != std::errc()) return Json(static_cast<double>(value));
  double shortest = 0;
  auto [p, ec2] = std::from_chars(buf, end, shortest);
  if (ec2 != std::errc()) return Json(static_cast<double>(value));
  return Json(shortest);
}

bool ReadJsonObjectFile(const std::filesystem::path& path, Json& out, std::string& error) {
  std::string text;
  if (!ReadFile(path, text)) {
    error = "cannot be read";
    return false;
  }
  DataError parse;
  // No file name is passed, so the error text starts with the line and column and the caller can
  // put its own file name in front.
  if (!ParseJson(text, "", out, parse)) {
    error = parse.text();
    return false;
  }
  // Here `out` keeps the parsed value even though the result is false; after a failed read it is
  // untouched, and after a failed parse it is null.
  if (!out.is_object()) {
    error = "expected an object, found " + DescribeJson(out);
    return false;
  }
  return true;
}

}  // namespace ink
