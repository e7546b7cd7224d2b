/*
 * Writes a run's input as a text file, one item per line, and reads it back. ReadReplay checks the
 * size and loads the file, and Parser takes it through version, header and input lines up to
 * "end", stopping at the first error; the result is an InputReplay or a message with name and line
 * number. A ReplayWriter needs Open first, then Delta, Input and Action in frame order, then End,
 * since Parser refuses a frame that goes backwards or a missing "end". Writer and parser must
 * agree on every word, so change them together.
 */
#include "app/input_replay.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

// Written by the build (cmake/build_id.cmake) from the repository's commit.
#include <chompion_build_id.h>

namespace app {

namespace {

using engine::InputRecord;
using engine::Key;
using Kind = engine::InputRecord::Kind;
using nlohmann::json;

// A replay is a run's input, not a data dump: anything larger is not one.
constexpr std::uintmax_t kMaxReplayBytes = 256ull * 1024 * 1024;

// Used in both directions, so a written key reads back as the same key. A key left out of this
// table is recorded as "other" and loses its identity, and a renamed entry makes files that hold
// the old name fail to parse.
constexpr std::array<std::pair<Key, std::string_view>, 25> kKeyNames{{
    {Key::Other, "other"},
    {Key::Back, "back"},
    {Key::Enter, "enter"},
    {Key::Space, "space"},
    {Key::Backspace, "backspace"},
    {Key::Tab, "tab"},
    {Key::Left, "left"},
    {Key::Right, "right"},
    {Key::Up, "up"},
    {Key::Down, "down"},
    {Key::A, "a"},
    {Key::S, "s"},
    {Key::D, "d"},
    {Key::F1, "f1"},
    {Key::F2, "f2"},
    {Key::F3, "f3"},
    {Key::F4, "f4"},
    {Key::F5, "f5"},
    {Key::F6, "f6"},
    {Key::F7, "f7"},
    {Key::F8, "f8"},
    {Key::F9, "f9"},
    {Key::F10, "f10"},
    {Key::F11, "f11"},
    {Key::F12, "f12"},
}};

// A JSON string; bytes that are not UTF-8 read as U+FFFD instead of throwing.
std::string Quote(const std::string& text) {
  // Indent -1 keeps the JSON on one line and dump escapes line breaks inside the text, so a quoted
  // value can't break the one-item-per-line format.
  return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Falls back to "other" for a key that isn't in the table, so writing never fails; KeyNamed is the
// strict side and gives nullopt for an unknown name.
std::string_view KeyName(Key key) {
  for (const auto& [k, name] : kKeyNames)
    if (k == key) return name;
  return "other";
}

std::optional<Key> KeyNamed(std::string_view name) {
  for (const auto& [k, n] : kKeyNames)
    if (n == name) return k;
  return std::nullopt;
}

// The default covers PointerMove. Input calls this for the three pointer kinds only; another kind
// would come out as "move".
std::string_view PointerWord(Kind kind) {
  switch (kind) {
    case Kind::PointerDown:
      return "down";
    case Kind::PointerUp:
      return "up";
    default:
      return "move";
  }
}

// Splits off the first `count` words; the rest of the line (a JSON text) stays in `rest`.
std::vector<std::string_view> Words(std::string_view line, std::size_t count,
                                    std::string_view* rest = nullptr) {
  std::vector<std::string_view> words;
  // Words are split at single spaces, so two spaces in a row give an empty word, which then fails
  // as a number or name. The views point into the caller's text and are valid only as long as it
  // is.
  while (words.size() < count && !line.empty()) {
    std::size_t space = line.find(' ');
    words.push_back(line.substr(0, space));
    line = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
  }
  if (rest) *rest = line;
  return words;
}

// Succeeds only if the whole text is the number: "12x", " 12", "+12" and an empty text are all
// refused, as is a value that doesn't fit T. from_chars also ignores the locale, so a decimal
// point is always a dot.
template <typename T>
bool Number(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// Reads one replay text in a single pass. The line methods report trouble through Fail and return;
// Parse checks failed_ after each line. Use one Parser per text, since its state isn't reset and
// the result is moved out.
class Parser {
 public:
  explicit Parser(std::string name) : name_(std::move(name)) {}

  std::variant<InputReplay, std::string> Parse(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && !failed_) {
      std::size_t newline = text.find('\n', start);
      std::string_view line = text.substr(
          start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
      // Accepts files whose line ends were turned into CRLF; without this the "\r" would stick to
      // the last field and make it invalid.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++lineNumber_;
      Line(line);
      // A newline at the very end of the text doesn't start another line: after "end 5\n" start
      // equals the size and the loop stops, so no empty line is seen.
      if (newline == std::string_view::npos) break;
      start = newline + 1;
    }
    if (failed_) return error_;
    // Must come before the ended_ check, which an empty text would fail too, with a less fitting
    // message.
    if (lineNumber_ == 0) return Fail("the file is empty; it is not an input replay"), error_;
    if (!ended_) {
      ++lineNumber_;
      return Fail("the file ends before its \"end\" line (it was cut short)"), error_;
    }
    return std::move(replay_);
  }

 private:
  // The sections follow in this order and never go back: the version line opens Header, the
  // "input" line opens Input and the "end" line gives Ended.
  enum class Section { Version, Header, Input, Ended };

  // Keeps only the first error, so a caller may call Fail again after a helper has failed without
  // covering the more exact message.
  void Fail(std::string what) {
    if (failed_) return;
    failed_ = true;
    error_ = fmt::format("{}:{}: {}", name_, lineNumber_, what);
  }

  void Line(std::string_view line) {
    if (section_ == Section::Ended) return Fail("there is more after the \"end\" line");
    if (section_ == Section::Version) return VersionLine(line);
    std::string_view rest;
    // Only the first word is split off here, because the rest may be a JSON text whose spaces have
    // to survive.
    std::vector<std::string_view> w = Words(line, 1, &rest);
    if (w.empty()) return Fail("an empty line");
    if (section_ == Section::Header) return HeaderLine(w[0], rest);
    InputLine(w[0], rest);
  }

  void VersionLine(std::string_view line) {
    // Asks for one word more than is allowed, so that extra words show up in the count instead of
    // being dropped. KeyLine, PointerLine and InputLine do the same.
    std::vector<std::string_view> w = Words(line, 3);
    int version = 0;
    if (w.size() != 2 || w[0] != "chompion-input-replay" || !Number(w[1], version))
      return Fail("this is not an input replay (it must start with \"chompion-input-replay 1\")");
    if (version != kReplayFormatVersion)
      return Fail(fmt::format("replay format {} is not the format this build reads ({})", version,
                              kReplayFormatVersion));
    section_ = Section::Header;
  }

  void HeaderLine(std::string_view word, std::string_view rest) {
    ReplayHeader& h = replay_.header;
    if (word == "input") {
      if (!rest.empty()) return Fail("\"input\" stands alone on its line");
      // Lines that must be present before input starts. "debug-menu", "remote" and "save" may be
      // missing, and the header then keeps its default for them.
      for (const char* need : {"build", "content", "seed", "ads", "channel", "start"})
        if (std::find(seen_.begin(), seen_.end(), need) == seen_.end())
          return Fail(fmt::format("the header has no \"{}\" line", need));
      section_ = Section::Input;
      return;
    }
    // "save" comes once per stored value, so it alone may repeat; a second line of another kind is
    // an error rather than an overwrite.
    if (word != "save") {
      if (std::find(seen_.begin(), seen_.end(), word) != seen_.end())
        return Fail(fmt::format("a second \"{}\" line", word));
      seen_.emplace_back(word);
    }
    if (word == "build") return Token(rest, h.build, "a build id");
    if (word == "content") return Token(rest, h.content, "a content hash");
    if (word == "seed") {
      if (!Number(rest, h.seed)) Fail(fmt::format("seed \"{}\" is not a whole number", rest));
      return;
    }
    if (word == "ads") {
      if (rest != "always" && rest != "never" && rest != "flaky")
        return Fail(fmt::format("ads \"{}\" is not always, never or flaky", rest));
      h.ads = std::string(rest);
      return;
    }
    if (word == "debug-menu") {
      if (rest != "true" && rest != "false")
        return Fail(fmt::format("debug-menu \"{}\" is not true or false", rest));
      h.debugMenu = rest == "true";
      return;
    }
    if (word == "start") {
      if (!Number(rest, h.startSeconds))
        Fail(fmt::format("start \"{}\" is not a whole number of seconds", rest));
      return;
    }
    if (word == "channel") {
      if (auto text = JsonText(rest, "channel")) h.channel = *text;
      return;
    }
    if (word == "remote") {
      // A bare null leaves remoteConfig unset. A config whose text is the word null is written as
      // "null" in quotes, so the two stay apart.
      if (rest == "null") return;
      if (auto text = JsonText(rest, "remote")) h.remoteConfig = *text;
      return;
    }
    if (word == "save") return SaveLine(rest);
    Fail(fmt::format("\"{}\" is not a header line", word));
  }

  void Token(std::string_view rest, std::string& out, std::string_view what) {
    if (rest.empty() || rest.find(' ') != std::string_view::npos)
      return Fail(fmt::format("expected {} (one word)", what));
    out = std::string(rest);
  }

  std::optional<std::string> JsonText(std::string_view rest, std::string_view what) {
    // Without exceptions, malformed JSON gives a discarded value, which is not a string, so bad
    // syntax and a wrong type end in the same error.
    json value = json::parse(rest, nullptr, /*allow_exceptions=*/false);
    if (!value.is_string()) {
      Fail(fmt::format("{} must be a JSON string", what));
      return std::nullopt;
    }
    return value.get<std::string>();
  }

  void SaveLine(std::string_view rest) {
    json value = json::parse(rest, nullptr, /*allow_exceptions=*/false);
    if (!value.is_array() || value.size() != 2 || !value[0].is_string() ||
        !(value[1].is_string() || value[1].is_number_integer()))
      return Fail("save must be [\"key\", integer or \"text\"]");
    ReplaySaveValue saved;
    saved.key = value[0].get<std::string>();
    if (value[1].is_string()) {
      saved.value = value[1].get<std::string>();
    } else {
      // Read as 64 bits first so that a number too wide for int is refused instead of cut off:
      // 3000000000 fails here, 2147483647 passes.
      const auto n = value[1].get<std::int64_t>();
      if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return Fail(fmt::format("save value {} of {} is out of range", n, saved.key));
      saved.value = static_cast<int>(n);
    }
    replay_.header.save.push_back(std::move(saved));
  }

  // Every line of the input section gets its frame through here, which keeps deltas, input and
  // actions each sorted by frame. Several lines may share a frame; after frame 7, another 7 is
  // fine and a 6 fails.
  bool Frame(std::string_view text, int& frame) {
    if (!Number(text, frame) || frame < 1)
      return Fail(fmt::format("frame \"{}\" is not a frame number (1 and up)", text)), false;
    if (frame < lastFrame_)
      return Fail(fmt::format("frame {} comes after frame {}", frame, lastFrame_)), false;
    lastFrame_ = frame;
    return true;
  }

  // from_chars accepts "inf" and "nan" as floats, hence the extra finite check.
  bool Float(std::string_view text, float& out, std::string_view what) {
    if (!Number(text, out) || !std::isfinite(out))
      return Fail(fmt::format("{} \"{}\" is not a number", what, text)), false;
    return true;
  }

  void InputLine(std::string_view word, std::string_view rest) {
    if (word == "end") {
      int frame = 0;
      if (!Frame(rest, frame)) return;
      // Frame has already refused an end frame below the last one used, so no recorded item lies
      // beyond lastFrame.
      replay_.lastFrame = frame;
      section_ = Section::Ended;
      ended_ = true;
      return;
    }
    if (word == "down" || word == "move" || word == "up") return PointerLine(word, rest);
    if (word == "key-down" || word == "key-up") return KeyLine(word, rest);
    if (word == "text") return TextLine(rest);
    // The longest line handled below is "screen" with three fields, so a fourth word is enough to
    // notice a surplus.
    std::vector<std::string_view> w = Words(rest, 4);
    int frame = 0;
    // If Frame has failed, its own error is already stored and this Fail does nothing; the text
    // given here counts only when the line has no frame at all.
    if (w.empty() || !Frame(w[0], frame)) return Fail(failed_ ? "" : "a frame number is missing");
    // The count includes the frame, so "release" expects 1 and "screen" expects 3.
    auto expect = [&](std::size_t n) {
      if (w.size() == n) return true;
      Fail(fmt::format("\"{}\" takes {} field(s), this line has {}", word, n, w.size()));
      return false;
    };
    if (word == "dt") {
      float seconds = 0.0f;
      if (!expect(2) || !Float(w[1], seconds, "frame time")) return;
      if (seconds < 0.0f) return Fail(fmt::format("frame time {} is negative", seconds));
      replay_.deltas.emplace_back(frame, seconds);
    } else if (word == "screen") {
      float width = 0.0f, height = 0.0f;
      if (!expect(3) || !Float(w[1], width, "width") || !Float(w[2], height, "height")) return;
      if (width < 1.0f || height < 1.0f)
        return Fail(fmt::format("screen {}x{} is smaller than a pixel", width, height));
      // The screen size travels in the record's position, width as x and height as y;
      // ReplayWriter::Input writes it from there.
      replay_.input.push_back({frame, Kind::ScreenSize, 0, {width, height}, Key::Other});
    } else if (word == "release") {
      if (!expect(1)) return;
      replay_.input.push_back({frame, Kind::ReleaseAll, 0, {}, Key::Other});
    } else if (word == "focus") {
      if (!expect(2)) return;
      if (w[1] != "lost" && w[1] != "gained")
        return Fail(fmt::format("focus \"{}\" is not lost or gained", w[1]));
      replay_.actions.push_back(
          {frame,
           w[1] == "lost" ? ReplayActionKind::FocusLost : ReplayActionKind::FocusGained,
           {}});
    } else if (word == "edit") {
      if (!expect(2)) return;
      if (w[1] != "backspace" && w[1] != "submit")
        return Fail(fmt::format("edit \"{}\" is not backspace or submit", w[1]));
      replay_.actions.push_back(
          {frame,
           w[1] == "backspace" ? ReplayActionKind::Backspace : ReplayActionKind::Submit,
           {}});
    } else if (word == "reload") {
      if (!expect(1)) return;
      replay_.actions.push_back({frame, ReplayActionKind::Reload, {}});
    } else {
      Fail(fmt::format("\"{}\" is not a replay line", word));
    }
  }

  void PointerLine(std::string_view word, std::string_view rest) {
    std::vector<std::string_view> w = Words(rest, 5);
    if (w.size() != 4) return Fail(fmt::format("\"{}\" takes frame, pointer id, x and y", word));
    int frame = 0, id = 0;
    glm::vec2 p{0.0f};
    if (!Frame(w[0], frame)) return;
    if (!Number(w[1], id) || id < 0)
      return Fail(fmt::format("pointer id \"{}\" is not 0 or more", w[1]));
    if (!Float(w[2], p.x, "x") || !Float(w[3], p.y, "y")) return;
    const Kind kind = word == "down" ? Kind::PointerDown
                      : word == "up" ? Kind::PointerUp
                                     : Kind::PointerMove;
    replay_.input.push_back({frame, kind, id, p, Key::Other});
  }

  void KeyLine(std::string_view word, std::string_view rest) {
    std::vector<std::string_view> w = Words(rest, 3);
    if (w.size() != 2) return Fail(fmt::format("\"{}\" takes a frame and a key name", word));
    int frame = 0;
    if (!Frame(w[0], frame)) return;
    std::optional<Key> key = KeyNamed(w[1]);
    if (!key) return Fail(fmt::format("\"{}\" is not a key name", w[1]));
    replay_.input.push_back({frame, word == "key-down" ? Kind::KeyDown : Kind::KeyUp, 0, {}, *key});
  }

  void TextLine(std::string_view rest) {
    // This local hides the json type alias within the method. It holds everything after the frame,
    // so spaces inside the typed text are kept.
    std::string_view json;
    std::vector<std::string_view> w = Words(rest, 1, &json);
    int frame = 0;
    if (w.empty() || !Frame(w[0], frame)) return Fail("\"text\" takes a frame and a JSON string");
    if (auto text = JsonText(json, "text")) {
      ReplayAction action{frame, ReplayActionKind::Text, {}};
      action.text = *text;
      replay_.actions.push_back(std::move(action));
    }
  }

  std::string name_;
  int lineNumber_ = 0;
  // Starts at 1, the lowest frame that Frame accepts.
  int lastFrame_ = 1;
  Section section_ = Section::Version;
  // Header words met so far, except "save"; serves both the duplicate check and the required-line
  // check.
  std::vector<std::string> seen_;
  bool ended_ = false;
  bool failed_ = false;
  std::string error_;
  InputReplay replay_;
};

}  // namespace

// A frame time holds until the next "dt" line, so only changes need recording. With "dt 1 0.02"
// and "dt 10 0.03", frame 9 gets 0.02 and frame 10 gets 0.03. Before the first entry it is 1/60
// second. Stopping at the first later entry relies on deltas being sorted by frame, and of two
// entries for one frame the later wins.
float InputReplay::DeltaFor(int frame) const {
  float seconds = 1.0f / 60.0f;
  for (const auto& [from, dt] : deltas) {
    if (from > frame) break;
    seconds = dt;
  }
  return seconds;
}

std::variant<InputReplay, std::string> ParseReplay(std::string_view text, const std::string& name) {
  return Parser(name).Parse(text);
}

std::variant<InputReplay, std::string> ReadReplay(const std::filesystem::path& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return fmt::format("{}: cannot read the replay: {}", path.string(), ec.message());
  // Checked before reading, so that an oversized file is never loaded into memory.
  if (size > kMaxReplayBytes)
    return fmt::format("{}: {} bytes is more than a replay can hold ({})", path.string(), size,
                       kMaxReplayBytes);
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // An empty file sets the fail bit on text, not on in, so it passes here and gets the parser's
  // own message about being empty.
  if (!in) return fmt::format("{}: cannot read the replay", path.string());
  return ParseReplay(text.str(), path.string());
}

std::string ThisBuildId() {
  return kChompionBuildId;
}

std::string HashContentFolder(const std::filesystem::path& assetsDir) {
  // FNV-1a over every file's relative path and bytes, in path order.
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(assetsDir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  // Directory iteration has no fixed order, and the hash depends on order, so the files are sorted
  // first.
  std::sort(files.begin(), files.end());
  std::uint64_t hash = 1469598103934665603ull;
  auto mix = [&hash](const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      hash ^= static_cast<unsigned char>(data[i]);
      hash *= 1099511628211ull;
    }
  };
  std::vector<char> buffer(1 << 16);
  for (const auto& file : files) {
    const std::string relative = std::filesystem::relative(file, assetsDir, ec).generic_string();
    // The + 1 takes in the string's closing zero byte as a separator. Without it, a file "ab"
    // holding "c" and a file "a" holding "bc" would feed the same bytes.
    mix(relative.data(), relative.size() + 1);
    std::ifstream in(file, std::ios::binary);
    // The last, shorter block makes read fail but still leaves bytes in the buffer, so gcount
    // decides whether there is more to mix.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
      mix(buffer.data(), static_cast<std::size_t>(in.gcount()));
  }
  return fmt::format("{:016x}", hash);
}

bool ReplayWriter::Open(const std::filesystem::path& path, const ReplayHeader& h) {
  // Binary mode keeps "\n" as it is on Windows too. An existing file at this path is emptied.
  out_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!out_) return false;
  out_ << fmt::format("chompion-input-replay {}\n", kReplayFormatVersion);
  // build, content and ads go out unquoted. An empty build or content, or one with a space, would
  // make a file that Parser refuses; channel and remote may hold any text because they are quoted.
  out_ << "build " << h.build << "\ncontent " << h.content << "\nseed " << h.seed << "\nads "
       << h.ads << "\nchannel " << Quote(h.channel) << "\ndebug-menu "
       << (h.debugMenu ? "true" : "false") << "\nstart " << h.startSeconds << "\nremote "
       << (h.remoteConfig ? Quote(*h.remoteConfig) : "null") << "\n";
  for (const ReplaySaveValue& saved : h.save) {
    json entry = json::array({saved.key});
    // The stored value goes in with its own type, so an integer 5 and the text "5" read back as
    // different values.
    std::visit([&entry](const auto& v) { entry.push_back(v); }, saved.value);
    out_ << "save " << entry.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
  }
  out_ << "input\n";
  return static_cast<bool>(out_);
}

void ReplayWriter::Delta(int frame, float seconds) {
  // The plain {} format writes the shortest digits that give the same float again, so the replayed
  // frame time is exactly the recorded one.
  if (IsOpen()) out_ << fmt::format("dt {} {}\n", frame, seconds);
}

void ReplayWriter::Input(const engine::InputRecord& r) {
  if (!IsOpen()) return;
  switch (r.kind) {
    case Kind::PointerDown:
    case Kind::PointerMove:
    case Kind::PointerUp:
      out_ << fmt::format("{} {} {} {} {}\n", PointerWord(r.kind), r.frame, r.pointerId,
                          r.position.x, r.position.y);
      break;
    case Kind::KeyDown:
    case Kind::KeyUp:
      out_ << fmt::format("{} {} {}\n", r.kind == Kind::KeyDown ? "key-down" : "key-up", r.frame,
                          KeyName(r.key));
      break;
    case Kind::ReleaseAll:
      out_ << fmt::format("release {}\n", r.frame);
      break;
    case Kind::ScreenSize:
      out_ << fmt::format("screen {} {} {}\n", r.frame, r.position.x, r.position.y);
      break;
  }
}

void ReplayWriter::Action(const ReplayAction& a) {
  if (!IsOpen()) return;
  switch (a.kind) {
    case ReplayActionKind::FocusLost:
    case ReplayActionKind::FocusGained:
      out_ << fmt::format("focus {} {}\n", a.frame,
                          a.kind == ReplayActionKind::FocusLost ? "lost" : "gained");
      break;
    case ReplayActionKind::Text:
      out_ << fmt::format("text {} {}\n", a.frame, Quote(a.text));
      break;
    case ReplayActionKind::Backspace:
    case ReplayActionKind::Submit:
      out_ << fmt::format("edit {} {}\n", a.frame,
                          a.kind == ReplayActionKind::Backspace ? "backspace" : "submit");
      break;
    case ReplayActionKind::Reload:
      out_ << fmt::format("reload {}\n", a.frame);
      break;
  }
}

bool ReplayWriter::End(int lastFrame) {
  if (!IsOpen()) return false;
  // Parser refuses frames below 1, so a run that ended before its first frame is written as "end
  // 1".
  out_ << fmt::format("end {}\n", std::max(1, lastFrame));
  // Flushed before the check, so that a write error still waiting in the buffer, such as a full
  // disk, counts in the result.
  out_.flush();
  const bool ok = static_cast<bool>(out_);
  out_.close();
  return ok;
}

}  // namespace app
