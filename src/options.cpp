#include "src/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/core/time.h"

namespace inkpaw {
namespace {

template <class T>
bool ParseNumber(std::string_view text, T& out) {
  if constexpr (std::is_floating_point_v<T>) {
    // from_chars for double is in libstdc++ 11+; keep strtod semantics strict.
    std::string s(text);
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
  } else {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
  }
}

}  // namespace

std::string UsageText() {
  return R"(usage: inkpaw [options]
  --headless            run without a window (fixed frame step, no sound device needed)
  --frames N            stop after N frames
  --until-game-over     stop at the end of the frame in which a level is over (won or lost) and
                        the input script has ended, or after --frames
  --after-game-over S   with --until-game-over, go on S seconds (0..10) after the level is over
  --fixed-dt S          frame step in seconds, above 0 and at most 1/3 (headless default 1/30)
  --data-dir DIR        where the store, analytics and notifications are kept
  --assets DIR          the assets folder (default: next to the program)
  --now YYYY-MM-DDTHH:MM:SS
                        the device clock starts at this local time
  --scene NAME          open this scene instead of the start scene
  --trace FILE          write every log line and game event as JSON lines
  --set KEY=VALUE       override a value of assets/settings.json (dotted key)
  --input FILE          play an input script (JSON lines of timed pointer and key events)
  --record FILE         write this run's input as an input script
  --screenshot FILE     write a PNG of the last frame
  --screenshot-every N DIR
                        write a PNG every N frames into DIR (frame-000030.png, ...)
  --size WxH            window or offscreen size in pixels (default 540x960)
  --level PATH          play this level at once (e.g. Levels/Draw/Level3) instead of the menu
  --verify-levels       replay the recorded solution of every shipped level headless, print
                        one line per level and "N passed, M failed"; non-zero when any fails
  --jobs N              with --verify-levels: at most N child runs at once (default: one per
                        processor the program may run on)
  --levels LIST         with --verify-levels: only these levels or mode folders, comma-separated
                        (Levels/Draw,Levels/Pipes/Level3)
  --help                show this text
)";
}

std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string* error) {
  Options o;
  auto fail = [&](std::string message) -> std::optional<Options> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view value;
    // Both "--opt value" and "--opt=value".
    bool inlineValue = false;
    if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inlineValue = true;
    }
    auto needValue = [&]() -> bool {
      if (inlineValue) return true;
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    auto noValue = [&] { return !inlineValue; };

    if (arg == "--help" || arg == "-h") {
      if (!noValue()) return fail("option --help takes no value");
      o.help = true;
    } else if (arg == "--headless") {
      if (!noValue()) return fail("option --headless takes no value");
      o.headless = true;
    } else if (arg == "--frames") {
      int64_t n = 0;
      if (!needValue() || !ParseNumber(value, n) || n < 0)
        return fail("option --frames needs a whole number of frames, 0 or more");
      o.frames = n;
    } else if (arg == "--until-game-over") {
      if (!noValue()) return fail("option --until-game-over takes no value");
      o.untilGameOver = true;
    } else if (arg == "--after-game-over") {
      double seconds = 0;
      if (!needValue() || !ParseNumber(value, seconds) || seconds < 0 || seconds > 10)
        return fail("option --after-game-over needs seconds, 0 to 10");
      o.afterGameOver = seconds;
    } else if (arg == "--fixed-dt") {
      // The engine takes frames of at most a third of a second; a longer step would be cut.
      const double longest = ink::Time().maximumDeltaTime();
      double dt = 0;
      if (!needValue() || !ParseNumber(value, dt) || dt <= 0 || dt > longest)
        return fail(
            "option --fixed-dt needs a frame step in seconds, above 0 and at most 0.333 (1/3)");
      o.fixedDt = dt;
    } else if (arg == "--data-dir") {
      if (!needValue() || value.empty()) return fail("option --data-dir needs a folder");
      o.dataDir = std::string(value);
    } else if (arg == "--assets") {
      if (!needValue() || value.empty()) return fail("option --assets needs a folder");
      o.assetsDir = std::string(value);
    } else if (arg == "--now") {
      if (!needValue()) return fail("option --now needs a local time like 2026-12-23T10:00:00");
      auto t = ink::DateTime::ParseIso(value);
      if (!t)
        return fail("option --now: \"" + std::string(value) +
                    "\" is not a local time like 2026-12-23T10:00:00");
      o.now = *t;
    } else if (arg == "--scene") {
      if (!needValue() || value.empty()) return fail("option --scene needs a scene name");
      o.scene = std::string(value);
    } else if (arg == "--level") {
      if (!needValue() || value.empty()) return fail("option --level needs a level path");
      o.level = std::string(value);
    } else if (arg == "--verify-levels") {
      if (!noValue()) return fail("option --verify-levels takes no value");
      o.verifyLevels = true;
    } else if (arg == "--jobs") {
      int n = 0;
      if (!needValue() || !ParseNumber(value, n) || n < 1)
        return fail("option --jobs needs a whole number of child runs, 1 or more");
      o.jobs = n;
    } else if (arg == "--levels") {
      if (!needValue()) value = {};
      o.levels.clear();
      for (size_t at = 0; at <= value.size();) {
        const size_t comma = std::min(value.find(',', at), value.size());
        std::string_view item = value.substr(at, comma - at);
        while (item.ends_with('/')) item.remove_suffix(1);
        if (item.empty()) {
          return fail(
              "option --levels needs levels or mode folders, comma-separated, like "
              "Levels/Draw,Levels/Pipes/Level3");
        }
        o.levels.emplace_back(item);
        at = comma + 1;
      }
    } else if (arg == "--crash") {
      // A development aid for the crash reports: dies after the first frame.
      if (!needValue() || (value != "signal" && value != "exception"))
        return fail("option --crash needs \"signal\" or \"exception\"");
      o.crash = std::string(value);
    } else if (arg == "--trace") {
      if (!needValue() || value.empty()) return fail("option --trace needs a file");
      o.trace = std::string(value);
    } else if (arg == "--set") {
      if (!needValue()) return fail("option --set needs KEY=VALUE");
      auto eq = value.find('=');
      if (eq == std::string_view::npos || eq == 0) return fail("option --set needs KEY=VALUE");
      o.settings.emplace_back(std::string(value.substr(0, eq)), std::string(value.substr(eq + 1)));
    } else if (arg == "--input" || arg == "--record" || arg == "--screenshot") {
      if (!needValue() || value.empty())
        return fail("option " + std::string(arg) + " needs a file");
      (arg == "--input"    ? o.input
       : arg == "--record" ? o.record
                           : o.screenshot) = std::string(value);
    } else if (arg == "--screenshot-every") {
      int64_t n = 0;
      if (!needValue() || !ParseNumber(value, n) || n <= 0 || i + 1 >= argc)
        return fail("option --screenshot-every needs a number of frames and a folder");
      o.screenshotEvery = n;
      o.screenshotDir = argv[++i];
    } else if (arg == "--size") {
      auto x = needValue() ? value.find('x') : std::string_view::npos;
      int w = 0, h = 0;
      if (x == std::string_view::npos || !ParseNumber(value.substr(0, x), w) ||
          !ParseNumber(value.substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192)
        return fail("option --size needs WIDTHxHEIGHT in pixels, like 540x960");
      o.width = w;
      o.height = h;
    } else {
      return fail("unknown option \"" + std::string(arg) + "\" (see --help)");
    }
  }
  return o;
}

}  // namespace inkpaw
