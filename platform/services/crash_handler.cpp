/*
 * Writes a text report when the program dies from a fatal signal or an uncaught exception, and
 * reads such reports back in a later run. Install fills a global state with the folder, build id
 * and run id, then hooks the signals, the terminate handler and the engine log. OnSignal and
 * OnTerminate both claim the `writing` flag, call WriteReport and let the process end. Because the
 * signal path must not allocate, it uses fixed buffers and raw system calls; demangling and symbol
 * lookup of the frames wait until CrashReports::Read. WriteReport and Read share the line format
 * and must change together.
 */
#include "platform/services/crash_handler.h"

#include <cxxabi.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <system_error>
#include <typeinfo>

#include "platform/core/log.h"

namespace ink {
namespace {

// The order ties this table to HandlerState::previous: entry i there is the former action of
// signal i here.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr int kFrames = 64;
constexpr int kLogLines = 24;
constexpr size_t kLogLineSize = 240;
constexpr size_t kExceptionSize = 512;

// The last lines of the engine log, kept in fixed buffers the signal handler can read.
class LogRing : public LogSink {
 public:
  void Write(const LogLine& line) override {
    unsigned slot = next_.fetch_add(1) % kLogLines;
    char* out = lines_[slot];
    std::string_view level = LogLevelName(line.level);
    size_t n = 0;
    auto put = [&](std::string_view s) {
      for (char c : s) {
        // Stops at 239 characters, which leaves the last byte for the terminator; longer lines are
        // cut.
        if (n + 1 >= kLogLineSize) break;
        // Line breaks become spaces because the report is read line by line. With the leading "["
        // no log line can be mistaken for the "end" or "backtrace:" marker.
        out[n++] = (c == '\n' || c == '\r') ? ' ' : c;
      }
    };
    put("[");
    put(level);
    put("] ");
    put(line.text);
    out[n] = '\0';
  }
  // Oldest first; only from the crash handler.
  template <class F>
  void ForEach(F&& f) const {
    // After 30 lines, begin is 6 and the loop visits 6 to 29, that is slots 6 to 23 and then 0 to
    // 5.
    unsigned end = next_.load();
    unsigned begin = end > kLogLines ? end - kLogLines : 0;
    for (unsigned i = begin; i < end; ++i)
      if (lines_[i % kLogLines][0]) f(lines_[i % kLogLines]);
  }

 private:
  char lines_[kLogLines][kLogLineSize] = {};
  std::atomic<unsigned> next_{0};
};

// Everything the signal handler needs, in fixed arrays filled by Install before the handlers are
// hooked, so that a crash needs no heap.
struct HandlerState {
  bool installed = false;
  char folder[PATH_MAX] = {};
  char build[128] = {};
  char run[24] = {};  // random per install, so reports of different devices never share an id
  char exception[kExceptionSize] = {};
  struct sigaction previous[kSignalCount] = {};
  std::terminate_handler previousTerminate = nullptr;
  stack_t previousStack = {};
  bool stackSet = false;
  // Never set back to false: whoever sets it goes on to end the program.
  std::atomic<bool> writing{false};
  LogRing ring;
  alignas(16) char altStack[64 * 1024];
};

HandlerState& State() {
  static HandlerState* state = new HandlerState();  // never freed: a crash may come at exit
  return *state;
}

// ---- async-signal-safe writing ------------------------------------------------------------

void Put(int fd, const char* text) {
  // Uses nothing but strlen and write(), without stdio buffers or locks that the crashed code
  // might hold. A failed write gives up silently, as there is nobody left to tell.
  size_t size = std::strlen(text);
  while (size > 0) {
    ssize_t n = ::write(fd, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    size -= static_cast<size_t>(n);
  }
}

// Decimal digits of `value` into `out` (at least 21 bytes).
void Digits(long long value, char* out) {
  char reversed[24];
  int n = 0;
  bool negative = value < 0;
  // Negating in unsigned arithmetic also works for the smallest long long, whose positive value
  // does not fit the signed type.
  unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value)
                                  : static_cast<unsigned long long>(value);
  // Runs at least once, so 0 gives "0". For -42 it collects "24", which is then reversed behind
  // the sign.
  do {
    reversed[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  int i = 0;
  if (negative) out[i++] = '-';
  while (n > 0) out[i++] = reversed[--n];
  out[i] = '\0';
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGILL:
      return "SIGILL";
    case SIGABRT:
      return "SIGABRT";
  }
  return "SIGNAL";
}

// The whole report; `sig` 0 for an uncaught exception (its text in State().exception).
void WriteReport(int sig) {
  HandlerState& s = State();
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  char seconds[24], pid[24], number[24];
  Digits(now.tv_sec, seconds);
  Digits(::getpid(), pid);
  char path[PATH_MAX + 64];
  // strcat looks for the terminator, so the buffer has to start out as an empty string.
  path[0] = '\0';
  std::strcat(path, s.folder);
  std::strcat(path, "/crash-");
  std::strcat(path, seconds);
  std::strcat(path, "-");
  std::strcat(path, pid);
  std::strcat(path, ".txt");
  // O_EXCL refuses an existing name, so a report from the same second and process id is not
  // overwritten; this one is then given up.
  int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return;
  Put(fd, "inkpaw crash report\ntime: ");
  Put(fd, seconds);
  Put(fd, "\nbuild: ");
  Put(fd, s.build);
  Put(fd, "\nrun: ");
  Put(fd, s.run);
  Put(fd, "\npid: ");
  Put(fd, pid);
  Put(fd, "\nsignal: ");
  // A signal gives one line such as "signal: 11 SIGSEGV"; an exception gives "signal: none" and a
  // line with its text.
  if (sig > 0) {
    Digits(sig, number);
    Put(fd, number);
    Put(fd, " ");
    Put(fd, SignalName(sig));
  } else {
    Put(fd, "none\nexception: ");
    Put(fd, s.exception);
  }
  Put(fd, "\nbacktrace:\n");
  void* frames[kFrames];
  int count = ::backtrace(frames, kFrames);
  ::backtrace_symbols_fd(frames, count, fd);
  Put(fd, "log:\n");
  s.ring.ForEach([fd](const char* line) {
    Put(fd, line);
    Put(fd, "\n");
  });
  // Written last, so its presence tells Read that the report was not cut off.
  Put(fd, "end\n");
  ::fsync(fd);
  ::close(fd);
}

// A second thread that crashes while a report is written waits for the first to end the program.
bool BeginWriting() {
  // exchange returns the old value: the first caller gets false and goes on, later ones find true
  // and wait.
  if (!State().writing.exchange(true)) return true;
  // pause() returns after each handled signal, hence the loop.
  for (;;) ::pause();
}

void OnSignal(int sig, siginfo_t*, void*) {
  BeginWriting();
  WriteReport(sig);
  // SA_RESETHAND put the default action back: the signal, raised again, ends the program once
  // this handler returns (a fault repeats its instruction, a raised signal is pending).
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// Copies at most size - 1 bytes and terminates them, so `size` must be at least 1. Line breaks
// become spaces to keep the text on one line of the report.
void CopyText(char* out, size_t size, std::string_view text) {
  size_t n = std::min(size - 1, text.size());
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  for (size_t i = 0; i < n; ++i)
    if (out[i] == '\n' || out[i] == '\r') out[i] = ' ';
}

std::string Demangle(const char* name) {
  int status = 0;
  // __cxa_demangle returns memory from malloc, so free has to release it. A name it cannot decode
  // is returned unchanged.
  std::unique_ptr<char, decltype(&std::free)> text(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && text ? std::string(text.get()) : std::string(name);
}

void OnTerminate() {
  std::string text = "std::terminate without an exception";
  if (std::exception_ptr current = std::current_exception()) {
    try {
      // Rethrowing is the way to get at the type and text of the current exception. typeid of the
      // reference gives the dynamic type, so the text reads like "std::runtime_error: crash test".
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      text = Demangle(typeid(e).name()) + ": " + e.what();
    } catch (...) {
      text = "an exception of an unknown type";
    }
  }
  // Claimed before the shared exception buffer is filled, so two terminating threads cannot mix
  // their texts.
  BeginWriting();
  CopyText(State().exception, kExceptionSize, text);
  WriteReport(0);
  ::signal(SIGABRT, SIG_DFL);
  // SIGABRT has its default action again by now. Otherwise abort() would enter OnSignal, and
  // BeginWriting would wait for good on the flag this thread itself has set.
  std::abort();
}

// Callback of dl_iterate_phdr that walks the ELF notes of the loaded program and appends the GNU
// build id to the string behind `data` as hex, two digits a byte. A non-zero return ends the
// iteration.
int BuildIdNote(dl_phdr_info* info, size_t, void* data) {
  auto* out = static_cast<std::string*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_NOTE) continue;
    // Program headers hold addresses relative to the load base, so the base is added to reach the
    // mapped note.
    const char* p = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
    const char* end = p + ph.p_memsz;
    while (p + sizeof(ElfW(Nhdr)) <= end) {
      const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(p);
      const char* name = p + sizeof(ElfW(Nhdr));
      // Name and descriptor are each padded to 4 bytes: a length of 5 takes up 8.
      const char* desc = name + ((note->n_namesz + 3) & ~3u);
      // The length 4 counts the terminator of "GNU", which memcmp compares too.
      if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 &&
          std::memcmp(name, "GNU", 4) == 0) {
        static const char hex[] = "0123456789abcdef";
        for (unsigned j = 0; j < note->n_descsz; ++j) {
          unsigned char b = static_cast<unsigned char>(desc[j]);
          *out += hex[b >> 4];
          *out += hex[b & 15];
        }
        return 1;
      }
      p = desc + ((note->n_descsz + 3) & ~3u);
    }
  }
  return 1;  // the first object is the program itself: stop there
}

// The function symbols of an ELF file (its full symbol table, local functions included), to
// name the frames the back trace could only give as an offset into the program.
class ElfSymbols {
 public:
  // A file that cannot be read or does not match leaves symbols_ empty; Find then returns an empty
  // string and the frame stays as it was.
  explicit ElfSymbols(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    ElfW(Ehdr) header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_shentsize != sizeof(ElfW(Shdr)))
      return;
    std::vector<ElfW(Shdr)> sections(header.e_shnum);
    in.seekg(static_cast<std::streamoff>(header.e_shoff));
    if (!in.read(reinterpret_cast<char*>(sections.data()),
                 static_cast<std::streamsize>(sections.size() * sizeof(ElfW(Shdr)))))
      return;
    for (const ElfW(Shdr) & table : sections) {
      // sh_link is the index of the string section that holds this table's names, so it is checked
      // before use.
      if (table.sh_type != SHT_SYMTAB || table.sh_link >= sections.size()) continue;
      std::string names = ReadSection(in, sections[table.sh_link]);
      std::string raw = ReadSection(in, table);
      for (size_t at = 0; at + sizeof(ElfW(Sym)) <= raw.size(); at += sizeof(ElfW(Sym))) {
        ElfW(Sym) sym;
        std::memcpy(&sym, raw.data() + at, sizeof sym);
        // Skips what is not a function, functions without an address here, and names outside the
        // string section.
        if (ELF64_ST_TYPE(sym.st_info) != STT_FUNC || sym.st_value == 0 ||
            sym.st_name >= names.size())
          continue;
        // The name is read up to its terminator; std::string adds one at the end of the section,
        // so the last name stops there too.
        symbols_.push_back({sym.st_value, sym.st_size, names.c_str() + sym.st_name});
      }
    }
    std::sort(symbols_.begin(), symbols_.end(),
              [](const Symbol& a, const Symbol& b) { return a.start < b.start; });
  }

  // "name+0x1f" for an address inside a function, else empty.
  std::string Find(uint64_t address) const {
    // Finds the first function that starts after the address; the one before it is the only
    // candidate. This needs the sorting done in the constructor.
    auto after = std::upper_bound(symbols_.begin(), symbols_.end(), address,
                                  [](uint64_t a, const Symbol& s) { return a < s.start; });
    if (after == symbols_.begin()) return {};
    const Symbol& s = *std::prev(after);
    // A function at 0x1000 of size 0x40 covers 0x101f, giving "+0x1f", but not 0x1040. A symbol of
    // size 0 still covers its own start.
    if (address >= s.start + std::max<uint64_t>(s.size, 1)) return {};
    char offset[32];
    std::snprintf(offset, sizeof offset, "+0x%llx",
                  static_cast<unsigned long long>(address - s.start));
    return s.name + offset;
  }

 private:
  struct Symbol {
    uint64_t start, size;
    std::string name;
  };
  static std::string ReadSection(std::ifstream& in, const ElfW(Shdr) & section) {
    std::string data(section.sh_size, '\0');
    in.seekg(static_cast<std::streamoff>(section.sh_offset));
    // A short read yields an empty section, so no half-read symbols are used.
    if (!in.read(data.data(), static_cast<std::streamsize>(data.size()))) data.clear();
    return data;
  }
  std::vector<Symbol> symbols_;
};

// "module(mangled+0x1f) [0x...]" with the name demangled; "module(+0x1234) [0x...]" of this
// same program named from its symbol table when `symbols` is given.
std::string DemangleFrame(const std::string& frame, const ElfSymbols* symbols,
                          const std::string& program) {
  size_t open = frame.find('(');
  // Without a "(" the result is npos as well, and the frame is returned unchanged.
  size_t plus = open == std::string::npos ? open : frame.find('+', open);
  if (plus == std::string::npos) return frame;
  // Nothing stands between "(" and "+": the frame has only an offset. It is looked up only if the
  // module's file name is that of the running program.
  if (plus == open + 1) {
    std::string module = frame.substr(0, open);
    bool ours = symbols && std::filesystem::path(module).filename() == program;
    // Base 16 accepts the "0x" prefix, and parsing stops at the closing bracket.
    std::string named =
        ours ? symbols->Find(std::strtoull(frame.c_str() + plus + 1, nullptr, 16)) : std::string();
    if (named.empty()) return frame;
    size_t close = frame.find(')', plus);
    // Find puts the offset at the end, so the last "+" separates it from the symbol name.
    std::string name = named.substr(0, named.rfind('+'));
    return module + "(" + Demangle(name.c_str()) + named.substr(named.rfind('+')) +
           (close == std::string::npos ? ")" : frame.substr(close));
  }
  std::string name = frame.substr(open + 1, plus - open - 1);
  return frame.substr(0, open + 1) + Demangle(name.c_str()) + frame.substr(plus);
}

bool IsReport(const std::filesystem::path& file, std::string_view suffix) {
  std::string name = file.filename().string();
  if (!name.starts_with(CrashReports::kPrefix) || !name.ends_with(suffix)) return false;
  // A reported file is refused here even if its name also ends with the pending suffix, so it is
  // not handed in twice.
  if (suffix == CrashReports::kPendingSuffix && name.ends_with(CrashReports::kReportedSuffix))
    return false;
  return true;
}

// Reports sort by the crash time in their name, then by name.
std::vector<std::filesystem::path> ReportsIn(const std::filesystem::path& folder,
                                             std::string_view suffix) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  // With an error code instead of an exception, a folder that cannot be opened simply gives an
  // empty list.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file(ec) && IsReport(entry.path(), suffix)) found.push_back(entry.path());
  auto time = [](const std::filesystem::path& p) {
    return std::strtoll(p.filename().string().c_str() + CrashReports::kPrefix.size(), nullptr, 10);
  };
  std::sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
    // Compared as numbers: 999 comes before 1000, which a comparison of the names would reverse.
    long long ta = time(a), tb = time(b);
    return ta != tb ? ta < tb : a.filename() < b.filename();
  });
  return found;
}

}  // namespace

bool CrashHandler::Install(const std::filesystem::path& folder) {
  HandlerState& s = State();
  std::string dir = folder.empty() ? "." : folder.string();
  // The 64 bytes leave room for "/crash-<seconds>-<pid>.txt" behind the folder. Refused before
  // anything is changed, so an earlier installation stays in place.
  if (dir.size() + 64 >= sizeof s.folder) return false;
  // Without this, a second Install would save OnSignal itself as the previous action, and
  // Uninstall could no longer restore the original one.
  Uninstall();
  CopyText(s.folder, sizeof s.folder, dir);
  CopyText(s.build, sizeof s.build, BuildId());
  std::random_device random;
  // Two 32-bit numbers as 8 hex digits each: 16 characters and the terminator fit into the 24
  // bytes.
  std::snprintf(s.run, sizeof s.run, "%08x%08x", random(), random());
  // backtrace() loads its unwinder on first use: do that now, not inside a handler.
  void* warm[2];
  ::backtrace(warm, 2);

  // A stack overflow leaves no room for a handler on the normal stack, so SA_ONSTACK below moves
  // it to this buffer. The setting belongs to the calling thread.
  stack_t stack{};
  stack.ss_sp = s.altStack;
  stack.ss_size = sizeof s.altStack;
  s.stackSet = ::sigaltstack(&stack, &s.previousStack) == 0;
  struct sigaction action {};
  action.sa_sigaction = OnSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &action, &s.previous[i]);
  s.previousTerminate = std::set_terminate(OnTerminate);
  Log::AddSink(&s.ring);
  s.installed = true;
  return true;
}

// Puts back what Install saved and does nothing if not installed, so it can be called repeatedly.
// The state itself stays allocated.
void CrashHandler::Uninstall() {
  HandlerState& s = State();
  if (!s.installed) return;
  for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &s.previous[i], nullptr);
  std::set_terminate(s.previousTerminate);
  if (s.stackSet) ::sigaltstack(&s.previousStack, nullptr);
  Log::RemoveSink(&s.ring);
  s.installed = false;
}

bool CrashHandler::installed() {
  return State().installed;
}

const std::string& CrashHandler::BuildId() {
  // Worked out once. Install asks for it and copies the result, so the signal handler does not
  // have to walk the program headers.
  static const std::string id = [] {
    std::string hex;
    dl_iterate_phdr(BuildIdNote, &hex);
    return hex.empty() ? std::string("unknown") : hex;
  }();
  return id;
}

void CrashHandler::CrashForTest(std::string_view kind) {
  // Logged before the crash so that the line shows up in the report's log part.
  Log::Error("Crash test: " + std::string(kind));
  if (kind == "exception") throw std::runtime_error("crash test");
  ::raise(SIGSEGV);
  std::abort();  // only when SIGSEGV is ignored
}

// ---- reading reports ----------------------------------------------------------------------

std::vector<std::filesystem::path> CrashReports::Pending(const std::filesystem::path& folder) {
  return ReportsIn(folder, kPendingSuffix);
}

// Parses what WriteReport wrote: header lines by their prefix, then frames, then log lines. Header
// lines with another prefix, such as "pid: ", are skipped. Only an unreadable file or a wrong
// first line is an error.
std::optional<CrashReport> CrashReports::Read(const std::filesystem::path& file,
                                              std::string* error) {
  std::ifstream in(file);
  auto fail = [&](const std::string& why) -> std::optional<CrashReport> {
    if (error) *error = "crash report " + file.string() + ": " + why;
    return std::nullopt;
  };
  std::string line;
  if (!in || !std::getline(in, line)) return fail("cannot be read");
  if (line != "inkpaw crash report") return fail("line 1: not a crash report");
  CrashReport report;
  report.file = file;
  std::string name = file.filename().string();
  // The id is the file name without its suffix, pending or reported, so renaming a report does not
  // change it. The "run: " line adds the run id below.
  report.id =
      name.substr(0, name.size() - (name.ends_with(kReportedSuffix) ? kReportedSuffix.size()
                                                                    : kPendingSuffix.size()));
  enum { Header, Frames, LogLines } part = Header;
  while (std::getline(in, line)) {
    // `complete` is set only here; a report without this line still returns whatever was read.
    if (line == "end") {
      report.complete = true;
      break;
    }
    if (line == "backtrace:") {
      part = Frames;
    } else if (line == "log:") {
      part = LogLines;
    } else if (part == Frames) {
      report.frames.push_back(line);
    } else if (part == LogLines) {
      report.log.push_back(line);
    } else if (line.starts_with("time: ")) {
      report.time = std::strtoll(line.c_str() + 6, nullptr, 10);
    } else if (line.starts_with("run: ")) {
      report.id += "-" + line.substr(5);
    } else if (line.starts_with("build: ")) {
      report.build = line.substr(7);
    } else if (line.starts_with("signal: ")) {
      report.signal = line.substr(8);
    } else if (line.starts_with("exception: ")) {
      report.exception = line.substr(11);
    }
  }
  // Frames of this same build are named from the program's own symbol table.
  std::unique_ptr<ElfSymbols> symbols;
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Offsets mean the same function only in the same build, so the symbol table is left out when
  // the build ids differ or are unknown.
  if (!ec && report.build == CrashHandler::BuildId() && CrashHandler::BuildId() != "unknown")
    symbols = std::make_unique<ElfSymbols>(self.string());
  for (std::string& frame : report.frames)
    frame = DemangleFrame(frame, symbols.get(), self.filename().string());
  return report;
}

bool CrashReports::MarkReported(const std::filesystem::path& file, std::string* error) {
  std::string name = file.filename().string();
  // Refuses a file that is already marked, so a second call for the renamed report fails instead
  // of adding another suffix.
  if (!IsReport(file, kPendingSuffix)) {
    if (error) *error = "crash report " + file.string() + ": not a pending report";
    return false;
  }
  std::filesystem::path to =
      file.parent_path() /
      (name.substr(0, name.size() - kPendingSuffix.size()) + std::string(kReportedSuffix));
  std::error_code ec;
  // Only the name changes and the folder stays the same, so the report's content is untouched. On
  // failure it remains pending and Pending will list it again.
  std::filesystem::rename(file, to, ec);
  if (ec && error)
    *error = "crash report " + file.string() + ": cannot rename (" + ec.message() + ")";
  return !ec;
}

void CrashReports::Prune(const std::filesystem::path& folder, size_t keep) {
  std::vector<std::filesystem::path> reported = ReportsIn(folder, kReportedSuffix);
  std::error_code ec;
  // The list is oldest first: with 13 reports and keep 10, indices 0 to 2 are removed. A file that
  // cannot be removed is skipped and the rest still go.
  for (size_t i = 0; i + keep < reported.size(); ++i) std::filesystem::remove(reported[i], ec);
}

}  // namespace ink
