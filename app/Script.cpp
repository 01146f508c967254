/*
 * Turns a script's text into a list of actions, or into one message that names the source and line
 * of the first problem. ParseScript cuts the text into lines; ReadLine drops the comment, looks
 * the first word up in kGrammar and checks the argument count; ReadArguments then converts the
 * arguments for that kind of action. Problems travel back up as strings, empty meaning success,
 * and the first one ends the parse with no script at all.
 */
#include "app/Script.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <system_error>

#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/SmallFile.h"

namespace vd {
namespace {

using Kind = ScriptAction::Kind;

// One row per action word. ReadLine holds the argument count to `arguments` before ReadArguments
// runs, and ReadArguments indexes its arguments on the strength of that, so a row's count must
// cover every index its case reads.
struct Grammar {
  std::string_view word;
  Kind kind;
  size_t arguments;
  std::string_view takes;  // for the error when the count is wrong
};

// A new action needs a row here and a case in ReadArguments; without the row its word is refused
// as unknown. The order is the one ActionWords lists them in.
constexpr Grammar kGrammar[] = {
    {"wait", Kind::Wait, 1, "seconds"},
    {"click", Kind::Click, 1, "a control name"},
    {"hold", Kind::Hold, 2, "a control name and seconds"},
    {"key", Kind::Key, 1, "a key name"},
    {"drag", Kind::Drag, 3, "a control name and two pixel offsets"},
    {"background", Kind::Background, 0, "no arguments"},
    {"foreground", Kind::Foreground, 0, "no arguments"},
    {"until", Kind::Until, 2, "a screen name and seconds"},
    {"screen", Kind::Screen, 2, "a width and a height in pixels"},
    {"frame", Kind::Frame, 1, "a frame count"},
    {"down", Kind::Down, 2, "a screen point (x y)"},
    {"up", Kind::Up, 2, "a screen point (x y)"},
    {"move", Kind::Move, 2, "a screen point (x y)"},
    {"keydown", Kind::KeyDown, 1, "a key name"},
    {"keyup", Kind::KeyUp, 1, "a key name"},
    {"end", Kind::End, 0, "no arguments"},
};

// A piece of the script as a message may hold it: short, and with nothing in it (a NUL, a form
// feed, a terminal's escape) that reaches the terminal raw.
std::string Quoted(std::string_view token) {
  // Built in place: g++ 12 at -O2 takes "\"" + std::string(...) for an overlapping copy.
  std::string quoted = "\"";
  quoted.append(rt::LogSafe(token, kMaxQuotedBytes)).push_back('"');
  return quoted;
}

// The tokens are views into `line`, so they are good only while the script's text lives. Runs of
// blanks count as one separator, and no token is ever empty.
std::vector<std::string_view> Tokens(std::string_view line) {
  constexpr std::string_view kBlanks = " \t";
  std::vector<std::string_view> tokens;
  size_t start = line.find_first_not_of(kBlanks);
  while (start != std::string_view::npos) {
    // A token that runs to the end of the line has no blank after it; min turns that npos into the
    // line's length, and the next search from there ends the loop.
    const size_t end = std::min(line.find_first_of(kBlanks, start), line.size());
    tokens.push_back(line.substr(start, end - start));
    start = line.find_first_not_of(kBlanks, end);
  }
  return tokens;
}

// The whole token must be a number: "2s" stops at the 's' and is refused, and "1e999" is out of
// range. from_chars also reads "inf" and "nan", which the isfinite test turns away.
std::optional<double> ParseNumber(std::string_view token) {
  double value = 0;
  const char* end = token.data() + token.size();
  const auto [stop, error] = std::from_chars(token.data(), end, value);
  if (error != std::errc{} || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool IsControlName(std::string_view token) {
  for (char c : token) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '/' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Fills `action` from one line's arguments; returns the problem, or empty if there is none.
std::string ReadArguments(const std::vector<std::string_view>& args, ScriptAction& action,
                          const ScriptLimits& limits) {
  const auto seconds = [&](std::string_view token) -> std::string {
    const std::optional<double> value = ParseNumber(token);
    if (!value || *value < 0) return "expected seconds (a number >= 0), got " + Quoted(token);
    // The run's own limit comes first, so its message wins when both are broken: with a limit of
    // 600, "wait 700" is refused here. With no limit (0), only the fixed bound below applies.
    if (limits.maxSeconds > 0 && *value > limits.maxSeconds)
      return Quoted(token) + " seconds is longer than the whole run (--max-seconds " +
             rt::FormatFloat(static_cast<float>(limits.maxSeconds)) + ")";
    if (*value > kMaxScriptSeconds)
      return Quoted(token) + " seconds is longer than any run (at most " +
             rt::FormatFloat(static_cast<float>(kMaxScriptSeconds)) + ")";
    action.seconds = *value + 0.0;  // "-0" waits no time; store it as 0
    return {};
  };
  // Writes `out` only when the token passes. Drags and the pointer's points both use it, so points
  // are held to the same bounds.
  const auto offset = [](std::string_view token, double& out) -> std::string {
    const std::optional<double> value = ParseNumber(token);
    if (!value) return "expected a pixel offset (a number), got " + Quoted(token);
    if (std::abs(*value) > kMaxDragPixels)
      return "expected a pixel offset from -1000000 to 1000000, got " + Quoted(token);
    out = *value;
    return {};
  };
  const auto control = [&](std::string_view token) -> std::string {
    if (!IsControlName(token))
      return "expected a control name (letters, digits, '.', '/', '_' and '-'), got " +
             Quoted(token);
    action.name = token;
    return {};
  };

  std::string problem;
  switch (action.kind) {
    case Kind::Wait:
      return seconds(args[0]);
    case Kind::Click:
      return control(args[0]);
    case Kind::Hold:
      // The second argument is read only if the first was good, so the message is about the
      // leftmost bad one.
      if (problem = control(args[0]); problem.empty()) problem = seconds(args[1]);
      return problem;
    case Kind::Key:
      if (const std::optional<rt::Key> key = rt::ParseKey(args[0])) {
        action.key = *key;
        // The name comes from the parsed key, not from the token as written.
        action.name = rt::KeyName(*key);
        return {};
      }
      return "unknown key " + Quoted(args[0]);
    case Kind::Drag:
      if (problem = control(args[0]); problem.empty()) problem = offset(args[1], action.dx);
      if (problem.empty()) problem = offset(args[2], action.dy);
      return problem;
    case Kind::Background:
    case Kind::Foreground:
      return {};
    case Kind::Until:
      // Taken as written, with no check of its characters: it may name a screen or a scene as well
      // as a control.
      action.name = args[0];
      return seconds(args[1]);
    case Kind::Screen: {
      for (size_t i = 0; i < 2; ++i) {
        const std::optional<double> value = ParseNumber(args[i]);
        // The comparison with floor refuses fractions: 1280.5 fails, while 1280 and 1.28e3 pass.
        // The width goes to dx and the height to dy.
        if (!value || *value < 1 || *value > 16384 || *value != std::floor(*value))
          return "expected a size in pixels (a whole number from 1 to 16384), got " +
                 Quoted(args[i]);
        (i == 0 ? action.dx : action.dy) = *value;
      }
      return {};
    }
    case Kind::Frame: {
      // Read as an integer, not through ParseNumber, so large counts stay exact. An unsigned
      // from_chars takes no minus sign, and "1.5" stops at the dot, so both are refused.
      uint64_t frame = 0;
      const char* end = args[0].data() + args[0].size();
      const auto [stop, error] = std::from_chars(args[0].data(), end, frame);
      if (error != std::errc{} || stop != end)
        return "expected a frame count (a whole number >= 0), got " + Quoted(args[0]);
      action.frame = frame;
      return {};
    }
    case Kind::Down:
    case Kind::Up:
    case Kind::Move:
      if (problem = offset(args[0], action.dx); problem.empty())
        problem = offset(args[1], action.dy);
      return problem;
    case Kind::KeyDown:
    case Kind::KeyUp:
      if (const std::optional<rt::Key> key = rt::ParseKey(args[0])) {
        action.key = *key;
        action.name = rt::KeyName(*key);
        return {};
      }
      return "unknown key " + Quoted(args[0]);
    case Kind::End:
      return {};
  }
  return {};
}

std::string ActionWords() {
  std::string words;
  for (const Grammar& g : kGrammar)
    words += (words.empty() ? "" : ", ") + std::string(g.word);
  return words;
}

// One line without its comment; returns the problem, or empty if there is none.
std::string ReadLine(std::string_view line, int number, Script& script,
                     const ScriptLimits& limits) {
  // A '#' starts the comment even inside a word: "click a#b" reads as "click a". With no '#', find
  // gives npos and substr keeps the whole line.
  const std::vector<std::string_view> tokens = Tokens(line.substr(0, line.find('#')));
  // A blank or comment-only line adds no action, but ParseScript has already counted it, so later
  // line numbers still match the file.
  if (tokens.empty()) return {};
  for (const Grammar& g : kGrammar) {
    if (g.word != tokens[0]) continue;
    const std::vector<std::string_view> args(tokens.begin() + 1, tokens.end());
    if (args.size() != g.arguments) {
      return std::string(g.word) + " takes " + std::string(g.takes) + " (got " +
             std::to_string(args.size()) + (args.size() == 1 ? " argument)" : " arguments)");
    }
    ScriptAction action;
    action.kind = g.kind;
    action.line = number;
    std::string problem = ReadArguments(args, action, limits);
    // Only an action whose arguments all passed is added; a half-filled one is dropped with its
    // problem.
    if (problem.empty()) script.actions.push_back(std::move(action));
    return problem;
  }
  return "unknown action " + Quoted(tokens[0]) + " (actions: " + ActionWords() + ")";
}

}  // namespace

ScriptResult ParseScript(std::string_view text, std::string_view sourceName,
                         const ScriptLimits& limits) {
  // Editors on Windows may start the file with a byte order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Script script;
  int number = 0;
  while (!text.empty()) {
    ++number;
    // The last line may lack its newline. For "wait 1", find gives npos and min makes it 6; the
    // step past the newline would be 7, so it is clamped to 6 too, as remove_prefix must not go
    // beyond the view's end.
    const size_t newline = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(std::min(newline + 1, text.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (std::string problem = ReadLine(line, number, script, limits); !problem.empty())
      return {std::nullopt,
              rt::LogSafe(sourceName) + ":" + std::to_string(number) + ": " + problem};
  }
  // An empty text gives a script with no actions, not an error.
  return {std::move(script), {}};
}

// A failed read is reported without a line number. The text can go when this returns, since the
// actions hold their names as strings of their own.
ScriptResult LoadScript(const std::filesystem::path& file, const ScriptLimits& limits) {
  std::string problem;
  const std::optional<std::string> text = rt::ReadSmallFile(file, problem);
  if (!text) return {std::nullopt, file.string() + ": cannot be read (" + problem + ")"};
  return ParseScript(*text, file.string(), limits);
}

}  // namespace vd
