#pragma once
// Crash reports: what the program writes when it dies of a fatal signal or an uncaught exception,
// and how the next start finds, reads and retires those reports.
//
// CrashHandler::Install, once per program, catches SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT
// (on a stack of its own, so a stack overflow is caught too) and std::terminate. The handler
// writes "crash-<unix seconds>-<pid>.txt" into the given folder with async-signal-safe calls
// only (every buffer is prepared at install) and then lets the signal end the program:
//
//   inkpaw crash report
//   time: 1766484000
//   build: 3f9a...                 (the program's GNU build id)
//   run: 9c1e...                   (random for each Install)
//   pid: 4242
//   signal: 11 SIGSEGV             ("none" for an uncaught exception)
//   exception: std::runtime_error: what it said      (uncaught exceptions only)
//   backtrace:
//   build/inkpaw(_ZN3ink12CrashHandler12CrashForTestESt17basic_string_viewIcSt11char_traitsIcEE+0x4c)
//   [0x...]
//   ...
//   log:
//   [error] the last lines of the engine log, oldest first
//   end
//
// The frames name the program's exported functions; Read demangles them, and names the frames
// given only as an offset into the program (local functions, split-off cold parts) from the
// program's own symbol table when the report comes from this same build. A report
// once handed on is renamed "crash-<unix seconds>-<pid>.reported.txt"; Prune keeps only the
// newest reported ones.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ink {

class CrashHandler {
 public:
  // Catches fatal signals and uncaught exceptions from now on; reports go into `folder`.
  // False when the folder's path is too long for the prepared buffer.
  static bool Install(const std::filesystem::path& folder);
  // The handlers that were there before Install come back.
  static void Uninstall();
  static bool installed();

  // The program's GNU build id in hexadecimal, or "unknown" when it has none.
  static const std::string& BuildId();

  // A development aid: dies at once of SIGSEGV ("signal") or of an uncaught exception
  // ("exception").
  [[noreturn]] static void CrashForTest(std::string_view kind);
};

struct CrashReport {
  std::filesystem::path file;
  std::string id;    // "crash-<unix seconds>-<pid>-<run>": the same for every read of one report
  int64_t time = 0;  // unix seconds of the crash
  std::string build;
  std::string signal;     // "11 SIGSEGV", or "none"
  std::string exception;  // the uncaught exception, if that was the cause
  std::vector<std::string> frames;
  std::vector<std::string> log;
  bool complete = false;  // the handler got to the end of the report
};

class CrashReports {
 public:
  static constexpr std::string_view kPrefix = "crash-";
  static constexpr std::string_view kPendingSuffix = ".txt";
  static constexpr std::string_view kReportedSuffix = ".reported.txt";

  // Reports not handed on yet, oldest first.
  static std::vector<std::filesystem::path> Pending(const std::filesystem::path& folder);
  // Reads one report; nullopt with a message naming the file when it is not one.
  static std::optional<CrashReport> Read(const std::filesystem::path& file, std::string* error);
  // Renames a report to its reported name; false with a message when that fails.
  static bool MarkReported(const std::filesystem::path& file, std::string* error);
  // Removes the oldest reported reports beyond `keep`.
  static void Prune(const std::filesystem::path& folder, size_t keep);
};

}  // namespace ink
