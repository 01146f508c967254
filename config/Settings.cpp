/*
 * Builds a Settings value from a JSON file and then from key=value overrides, both checked against
 * one table of key rules. A rule ties a key to its kind, its range or words and the member that
 * stores it; LoadSettings finds the rule with FindKey and hands the value to Apply, which checks
 * before it stores. Overrides arrive as text, so they are first turned into the JSON type their
 * kind needs and then take the same path. Problems travel as strings, empty meaning success, and
 * the first one ends the load without any settings.
 */
#include "config/Settings.h"

#include "platform/Web.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <system_error>

#include <nlohmann/json.hpp>

#include "config/JsonReader.h"
#include "platform/SmallFile.h"
#include "platform/Web.h"

#ifndef VARANDEL_SOURCE_DIR
#error "VARANDEL_SOURCE_DIR must be defined as the source directory"
#endif

namespace vd {
namespace {

using nlohmann::json;

// Decides which check Apply runs and which member pointer it stores through: Number uses `number`,
// Flag uses `flag`, the other five use `text`.
enum class Kind { Identifier, IdentifierList, WebAddress, Text, Number, Choice, Flag };

// One of the three member pointers is set in a rule and the other two are null. Build rules with
// the functions below, which pair kind and pointer, because Apply goes through the pointer without
// testing it.
struct KeyRule {
  std::string_view name;
  Kind kind;
  std::string Settings::*text;     // where every kind but Number is stored
  double Settings::*number;        // where Number is stored
  double min, max;                 // the range a Number accepts, inclusive
  std::string_view choices = {};   // the words a Choice accepts, separated by '|'
  bool Settings::*flag = nullptr;  // where a Flag is stored
};

constexpr KeyRule Identifier(std::string_view name, std::string Settings::*member) {
  return {name, Kind::Identifier, member, nullptr, 0, 0};
}
constexpr KeyRule IdentifierList(std::string_view name, std::string Settings::*member) {
  return {name, Kind::IdentifierList, member, nullptr, 0, 0};
}
constexpr KeyRule WebAddress(std::string_view name, std::string Settings::*member) {
  return {name, Kind::WebAddress, member, nullptr, 0, 0};
}
constexpr KeyRule Text(std::string_view name, std::string Settings::*member) {
  return {name, Kind::Text, member, nullptr, 0, 0};
}
// Both bounds are themselves accepted, so a rate with 0 and 1 may be exactly 0 or exactly 1.
constexpr KeyRule Number(std::string_view name, double Settings::*member, double min, double max) {
  return {name, Kind::Number, nullptr, member, min, max};
}
constexpr KeyRule Choice(std::string_view name, std::string Settings::*member,
                         std::string_view choices) {
  return {name, Kind::Choice, member, nullptr, 0, 0, choices};
}
// The empty choices are spelled out only because `flag` comes after them in KeyRule.
constexpr KeyRule Flag(std::string_view name, bool Settings::*member) {
  return {name, Kind::Flag, nullptr, nullptr, 0, 0, {}, member};
}

// Compares whole entries, case included, one per round. With "none|test" and the word "test", the
// first round compares "none" and drops five characters; the second finds no bar, compares the
// rest and matches.
bool IsChoice(std::string_view choices, std::string_view word) {
  while (true) {
    const size_t bar = choices.find('|');
    // When no bar is left, `bar` is npos and substr takes everything that remains, so the last
    // entry needs no case of its own.
    if (choices.substr(0, bar) == word) return true;
    if (bar == std::string_view::npos) return false;
    choices.remove_prefix(bar + 1);
  }
}

// Adding a key: its member in Settings (the shipped value as fallback), a line here, and the key
// in config/settings.json.
constexpr KeyRule kKeys[] = {
    Text("adAppId", &Settings::adAppId),
    Text("interstitialUnitId", &Settings::interstitialUnitId),
    Text("startupInterstitialUnitId", &Settings::startupInterstitialUnitId),
    Text("rewardedUnitId", &Settings::rewardedUnitId),
    Text("videoGameId", &Settings::videoGameId),
    Identifier("applicationIdentifier", &Settings::applicationIdentifier),
    WebAddress("promoServer", &Settings::promoServer),
    WebAddress("nativeAdServer", &Settings::nativeAdServer),
    Text("publisherId", &Settings::publisherId),
    WebAddress("storeBase", &Settings::storeBase),
    Text("makerStoreName", &Settings::makerStoreName),
    WebAddress("privacyPolicyUrl", &Settings::privacyPolicyUrl),
    IdentifierList("installedApps", &Settings::installedApps),
    Flag("houseAds", &Settings::houseAds),
    Choice("adNetwork", &Settings::adNetwork, kAdNetworks),
    Number("adLatencySeconds", &Settings::adLatencySeconds, 0, 120),
    Number("interstitialFillRate", &Settings::interstitialFillRate, 0, 1),
    Number("startupInterstitialFillRate", &Settings::startupInterstitialFillRate, 0, 1),
    Number("rewardedFillRate", &Settings::rewardedFillRate, 0, 1),
    Number("videoFillRate", &Settings::videoFillRate, 0, 1),
    Number("rewardedVideoFillRate", &Settings::rewardedVideoFillRate, 0, 1),
    Choice("adForcedOutcome", &Settings::adForcedOutcome, kAdOutcomes),
    Text("adFailMessage", &Settings::adFailMessage),
    Number("adCloseAfterSeconds", &Settings::adCloseAfterSeconds, 0, 60),
    Number("adVideoSeconds", &Settings::adVideoSeconds, 1, 120),
    Number("adSkipAfterSeconds", &Settings::adSkipAfterSeconds, 0, 120),
    Number("adRetrySeconds", &Settings::adRetrySeconds, 1, 600),
};

// The match is exact, case included. The pointer leads into the static table, so it stays valid;
// null means an unknown key, which LoadSettings reports.
const KeyRule* FindKey(std::string_view name) {
  for (const KeyRule& rule : kKeys)
    if (rule.name == name) return &rule;
  return nullptr;
}

// Our own checks are ASCII-only on purpose: the locale must not change what a setting accepts.
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAlnum(char c) {
  return IsDigit(c) || IsLetter(c);
}

// Only the characters are checked, not their places: "1.a" passes, while an empty text or one with
// a space or a hyphen does not.
bool IsIdentifier(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!IsAlnum(c) && c != '.' && c != '_') return false;
  return true;
}

// Empty, or identifiers separated by single commas.
bool IsIdentifierList(std::string_view text) {
  while (!text.empty()) {
    const size_t comma = text.find(',');
    // An empty piece is no identifier, which is what refuses doubled commas: "a,,b" leaves ",b"
    // after the first round, and the piece before that comma is empty.
    if (!IsIdentifier(text.substr(0, comma))) return false;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
    // Without this test the loop condition would take the empty rest of "a," for a finished list
    // and accept it.
    if (text.empty()) return false;  // a trailing comma
  }
  return true;
}

bool IsPlainText(const std::string& text) {
  // Catches the empty text as well as one made of spaces alone, since neither has a character
  // other than a space.
  if (text.find_first_not_of(' ') == std::string::npos) return false;
  // The cast matters where char is signed: bytes from 0x80 up, which make up UTF-8 letters beyond
  // ASCII, would be negative there and be refused as control characters.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  // Values end up in JSON requests, which cannot carry broken UTF-8; the JSON writer checks it.
  try {
    // Only the exception is of interest, not the output: dump() in its default mode throws a
    // type_error on invalid UTF-8.
    static_cast<void>(json(text).dump());
  } catch (const json::type_error&) {
    return false;
  }
  return true;
}

// A value as it appears in a message: quoted, with control characters escaped.
std::string Quoted(std::string_view text) {
  // Replaces broken UTF-8 instead of throwing, because the text quoted here may be the very one
  // IsPlainText refused for it.
  return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string FormatNumber(double value) {
  char buffer[32];
  // Writes the shortest form that reads back as the same double, whatever the locale: 0.5 gives
  // "0.5". No terminator is written, so the string is cut at result.ptr; 32 characters are enough
  // for any double in this form.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string_view KindOf(const json& value) {
  if (value.is_null()) return "null";
  if (value.is_boolean()) return "a boolean";
  if (value.is_number()) return "a number";
  if (value.is_string()) return "a string";
  if (value.is_array()) return "an array";
  if (value.is_object()) return "an object";
  return "a binary value";
}

// Stores `value` under `rule`'s key; otherwise says what was expected and what came.
std::string Apply(const KeyRule& rule, const json& value, Settings& settings) {
  // Flags and numbers return early, as everything after them expects a JSON string.
  if (rule.kind == Kind::Flag) {
    if (!value.is_boolean()) return "expected true or false, got " + std::string(KindOf(value));
    settings.*rule.flag = value.get<bool>();
    return {};
  }
  if (rule.kind == Kind::Number) {
    if (!value.is_number()) return "expected a number, got " + std::string(KindOf(value));
    // Integers in the file are converted here, so 2 and 2.0 mean the same.
    const double number = value.get<double>();
    // Asks whether the number is inside and negates that, so a NaN, which fails both comparisons,
    // is refused too.
    if (!(number >= rule.min && number <= rule.max))
      return "expected a number from " + FormatNumber(rule.min) + " to " + FormatNumber(rule.max) +
             ", got " + FormatNumber(number);
    settings.*rule.number = number;
    return {};
  }
  if (!value.is_string()) return "expected a string, got " + std::string(KindOf(value));
  const auto& text = value.get_ref<const std::string&>();
  switch (rule.kind) {
    case Kind::Identifier:
      if (!IsIdentifier(text))
        return "expected an identifier (letters, digits, '.' and '_'), got " + Quoted(text);
      break;
    case Kind::IdentifierList:
      if (!IsIdentifierList(text))
        return "expected identifiers (letters, digits, '.' and '_') separated by commas, got " +
               Quoted(text);
      break;
    case Kind::WebAddress:
      if (!rt::IsWebAddress(text)) return "expected an http or https address, got " + Quoted(text);
      break;
    case Kind::Text:
      if (!IsPlainText(text))
        return "expected non-empty UTF-8 text without control characters, got " + Quoted(text);
      break;
    case Kind::Choice:
      if (!IsChoice(rule.choices, text))
        return "expected one of " + std::string(rule.choices) + ", got " + Quoted(text);
      break;
    // Both kinds have returned above; they are listed so that the switch names every Kind.
    case Kind::Number:
    case Kind::Flag:
      break;
  }
  // Reached only when the check for the kind has passed, so a refused text leaves the member as it
  // was.
  settings.*rule.text = text;
  return {};
}

SettingsResult Fail(std::string error) {
  return {std::nullopt, std::move(error)};
}

}  // namespace

SettingsResult LoadSettings(const std::filesystem::path& file,
                            const std::vector<std::string>& overrides) {
  const std::string where = "settings file " + file.string();
  std::string problem;
  // Only a regular file of a few MiB: /dev/zero or a FIFO is refused rather than read forever.
  const std::optional<std::string> text = rt::ReadSmallFile(file, problem);
  if (!text) return Fail(where + ": cannot be read (" + problem + ")");

  // Repeated keys are refused: the last one would quietly win.
  std::string parseProblem;
  const std::optional<json> parsed = ParseJsonText(*text, parseProblem);
  if (!parsed) return Fail(where + ": " + parseProblem);
  const json& document = *parsed;
  if (!document.is_object())
    return Fail(where + ": expected a JSON object of keys and values, got " +
                std::string(KindOf(document)));

  // Starts from the fallbacks, and both loops below write into this one object. An override
  // therefore wins over the file, and a later override over an earlier one of the same key.
  Settings settings;
  for (const auto& item : document.items()) {
    const KeyRule* rule = FindKey(item.key());
    if (!rule) return Fail(where + ": unknown key " + Quoted(item.key()));
    problem = Apply(*rule, item.value(), settings);
    if (!problem.empty()) return Fail(where + ": key " + Quoted(item.key()) + ": " + problem);
  }

  for (const std::string& item : overrides) {
    const std::string option = "--set " + item;
    const size_t equals = item.find('=');
    if (equals == std::string::npos || equals == 0) return Fail(option + ": expected key=value");
    const std::string_view key = std::string_view(item).substr(0, equals);
    const std::string_view value = std::string_view(item).substr(equals + 1);
    const KeyRule* rule = FindKey(key);
    if (!rule) return Fail(option + ": unknown key " + Quoted(key));
    // A JSON string suits the text kinds. Number and Flag replace it below, because Apply would
    // refuse a string for them.
    json asJson = value;
    if (rule->kind == Kind::Number) {
      // Only the form is checked here; the range is left to Apply, so the file and --set share the
      // same limits.
      const std::optional<double> number = ParseSettingNumber(value);
      if (!number) return Fail(option + ": expected a number, got " + Quoted(value));
      asJson = *number;
    }
    if (rule->kind == Kind::Flag) {
      // Just these two lower-case words count; "1" or "True" is refused.
      if (value != "true" && value != "false")
        return Fail(option + ": expected true or false, got " + Quoted(value));
      asJson = value == "true";
    }
    problem = Apply(*rule, asJson, settings);
    if (!problem.empty()) return Fail(option + ": " + problem);
  }
  return {std::move(settings), {}};
}

std::filesystem::path DefaultSettingsFile() {
  return std::filesystem::path(VARANDEL_SOURCE_DIR) / "config" / "settings.json";
}

// Keys come in table order. The views point at the string literals in kKeys, so they outlive the
// call.
std::vector<std::string_view> SettingKeys() {
  std::vector<std::string_view> keys;
  for (const KeyRule& rule : kKeys)
    keys.push_back(rule.name);
  return keys;
}

std::optional<double> ParseSettingNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // Each test catches something else: "1e999" sets the error, "5s" stops before the end, and "inf"
  // or "nan" parses well but is not finite. from_chars skips no leading space and takes no '+', so
  // " 5" and "+5" fail as well.
  if (error != std::errc{} || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace vd
