/*
 * Checks that a settings file and a list of key=value overrides become either a filled Settings or
 * one exact error text. Tables pair each key with the Settings field it should set; Difference
 * walks them to say which fields are off, and With builds an expected value from the fallbacks.
 * Expected values for the shipped file start from the same fallbacks, which works because one test
 * holds that file equal to them. Tests that need other files write them to a scratch folder of
 * their own.
 */
#include "config/Settings.h"

#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vd {
namespace {

namespace fs = std::filesystem;

// A pointer to member names a field without naming an object, so one loop can read the same field
// from both the actual and the expected settings.
struct Member {
  std::string_view key;
  std::string Settings::*member;
};

// What each key is meant to set; a key missing here fails EveryKeyHasAMemberHere.
constexpr Member kMembers[] = {
    {"adAppId", &Settings::adAppId},
    {"interstitialUnitId", &Settings::interstitialUnitId},
    {"startupInterstitialUnitId", &Settings::startupInterstitialUnitId},
    {"rewardedUnitId", &Settings::rewardedUnitId},
    {"videoGameId", &Settings::videoGameId},
    {"applicationIdentifier", &Settings::applicationIdentifier},
    {"promoServer", &Settings::promoServer},
    {"nativeAdServer", &Settings::nativeAdServer},
    {"publisherId", &Settings::publisherId},
    {"storeBase", &Settings::storeBase},
    {"makerStoreName", &Settings::makerStoreName},
    {"privacyPolicyUrl", &Settings::privacyPolicyUrl},
    {"installedApps", &Settings::installedApps},
    {"adForcedOutcome", &Settings::adForcedOutcome},
    {"adFailMessage", &Settings::adFailMessage},
    {"adNetwork", &Settings::adNetwork},
};

// The ad network's numbers and the switches.
struct NumberMember {
  std::string_view key;
  // The field's type is part of a pointer to member, so numbers need a table of their own beside
  // the strings, and the switches another.
  double Settings::*member;
};
constexpr NumberMember kNumberMembers[] = {
    {"adLatencySeconds", &Settings::adLatencySeconds},
    {"interstitialFillRate", &Settings::interstitialFillRate},
    {"startupInterstitialFillRate", &Settings::startupInterstitialFillRate},
    {"rewardedFillRate", &Settings::rewardedFillRate},
    {"videoFillRate", &Settings::videoFillRate},
    {"rewardedVideoFillRate", &Settings::rewardedVideoFillRate},
    {"adCloseAfterSeconds", &Settings::adCloseAfterSeconds},
    {"adVideoSeconds", &Settings::adVideoSeconds},
    {"adSkipAfterSeconds", &Settings::adSkipAfterSeconds},
    {"adRetrySeconds", &Settings::adRetrySeconds},
};
struct FlagMember {
  std::string_view key;
  bool Settings::*member;
};
constexpr FlagMember kFlagMembers[] = {{"houseAds", &Settings::houseAds}};

// Returns one clause for each field that differs, or an empty string when none does, so a test
// compares with "" and a failure lists the keys at fault. Only fields in the tables are looked at:
// one left out of them could be wrong without showing here.
std::string Difference(const Settings& actual, const Settings& expected) {
  std::string out;
  for (const auto& [key, member] : kMembers)
    if (actual.*member != expected.*member)
      out +=
          std::string(key) + " is \"" + actual.*member + "\", not \"" + expected.*member + "\"; ";
  // The comparison is exact, but to_string prints six decimals, so two numbers that differ further
  // down are reported with the same digits.
  for (const auto& [key, member] : kNumberMembers)
    if (actual.*member != expected.*member)
      out += std::string(key) + " is " + std::to_string(actual.*member) + ", not " +
             std::to_string(expected.*member) + "; ";
  for (const auto& [key, member] : kFlagMembers)
    if (actual.*member != expected.*member) out += std::string(key) + " differs; ";
  return out;
}

// The expected result of a single string override: the fallbacks with one field replaced. It fits
// a load of the shipped file only while that file equals the fallbacks.
Settings With(std::string Settings::*member, std::string value) {
  Settings settings;
  settings.*member = std::move(value);
  return settings;
}

// Overrides are applied on top of the shipped file; with none given, the result is that file
// alone.
SettingsResult LoadShipped(const std::vector<std::string>& overrides = {}) {
  return LoadSettings(DefaultSettingsFile(), overrides);
}

// A scratch folder per test; test processes run in parallel.
class SettingsFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel processes apart, and the test's name keeps apart the tests run
    // within one process.
    dir_ =
        fs::temp_directory_path() / ("varandel-settings-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Every call writes to the same path, so a later text replaces the earlier one. Load a file
  // before writing the next.
  fs::path Write(std::string_view text) {
    const fs::path file = dir_ / "settings.json";
    // Binary mode keeps each byte as given, NULs and line ends included, which the byte counts
    // expected for NUL bytes rely on. The stream is a temporary that closes at the end of this
    // statement, so the text is on disk before the path is returned.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  fs::path dir_;
};

// Ties the tables above to the loader's own list of keys. The loop finds a key that has no entry
// here, and the equal sizes then rule out an entry for a key the loader does not know, or one
// listed twice.
TEST(SettingsTest, EveryKeyHasAMemberHere) {
  std::set<std::string_view> known;
  for (const Member& m : kMembers)
    known.insert(m.key);
  for (const NumberMember& m : kNumberMembers)
    known.insert(m.key);
  for (const FlagMember& m : kFlagMembers)
    known.insert(m.key);
  for (std::string_view key : SettingKeys())
    EXPECT_TRUE(known.contains(key)) << key;
  EXPECT_EQ(SettingKeys().size(),
            std::size(kMembers) + std::size(kNumberMembers) + std::size(kFlagMembers));
}

TEST(SettingsTest, ShippedFileHoldsEveryKeyAndEqualsTheFallbacks) {
  std::ifstream in(DefaultSettingsFile());
  const nlohmann::json shipped = nlohmann::json::parse(in);
  std::set<std::string> inFile, inTable;
  for (const auto& item : shipped.items())
    inFile.insert(item.key());
  // emplace, because a string_view does not turn into a std::string implicitly.
  for (std::string_view key : SettingKeys())
    inTable.emplace(key);
  // Comparing the sets works both ways: a key absent from the file fails, and so does one the
  // loader does not list.
  EXPECT_EQ(inFile, inTable);

  const SettingsResult result = LoadShipped();
  ASSERT_TRUE(result.settings) << result.error;
  // Goes first for its readable message; the plain equality after it also covers whatever that
  // operator compares beyond the tables.
  EXPECT_EQ(Difference(*result.settings, Settings{}), "");
  EXPECT_TRUE(*result.settings == Settings{});
  EXPECT_EQ(result.settings->adNetwork, "none") << "as shipped, no pretend ads";
}

// Each override is loaded alone, and the whole result is compared with the fallbacks plus that one
// change, so a key that also touched another listed field would fail.
TEST(SettingsTest, GoodOverridesSetTheirKeyOnly) {
  const struct {
    std::string item;
    std::string Settings::*member;
    std::string value;
  } cases[] = {
      {"adAppId=app-2", &Settings::adAppId, "app-2"},
      {"interstitialUnitId=i 2", &Settings::interstitialUnitId, "i 2"},
      {"startupInterstitialUnitId=s2", &Settings::startupInterstitialUnitId, "s2"},
      {"rewardedUnitId=r2", &Settings::rewardedUnitId, "r2"},
      {"videoGameId=v2", &Settings::videoGameId, "v2"},
      {"applicationIdentifier=org.example.Game_2", &Settings::applicationIdentifier,
       "org.example.Game_2"},
      {"promoServer=http://[::1]:9000/promo/", &Settings::promoServer, "http://[::1]:9000/promo/"},
      {"promoServer=https://promo.example", &Settings::promoServer, "https://promo.example"},
      {"nativeAdServer=HTTP://Ads.Example:65535", &Settings::nativeAdServer,
       "HTTP://Ads.Example:65535"},
      {"nativeAdServer=http://localhost?x", &Settings::nativeAdServer, "http://localhost?x"},
      {"publisherId=Ünïcode Games", &Settings::publisherId, "Ünïcode Games"},
      {"storeBase=https://store.example/", &Settings::storeBase, "https://store.example/"},
      {"makerStoreName=Other Games Ltd.", &Settings::makerStoreName, "Other Games Ltd."},
      // Only the first '=' separates the key.
      {"privacyPolicyUrl=https://x.example/p%20q?a=b&c=d#top", &Settings::privacyPolicyUrl,
       "https://x.example/p%20q?a=b&c=d#top"},
      {"installedApps=com.a.b,org.c_d", &Settings::installedApps, "com.a.b,org.c_d"},
      {"adForcedOutcome=nofill", &Settings::adForcedOutcome, "nofill"},
      {"adForcedOutcome=finished", &Settings::adForcedOutcome, "finished"},
      {"adFailMessage=Timeout 3", &Settings::adFailMessage, "Timeout 3"},
      {"adNetwork=test", &Settings::adNetwork, "test"},
      {"adNetwork=none", &Settings::adNetwork, "none"},
  };
  // Holds views and not copies. They stay valid because they point into the case arrays, which
  // live until the test ends, and not into the temporary lists handed to LoadShipped.
  std::set<std::string_view> covered;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    const SettingsResult result = LoadShipped({c.item});
    ASSERT_TRUE(result.settings) << result.error;
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(Difference(*result.settings, With(c.member, c.value)), "");
    // Cuts at the first '=', as the loader does: the privacy address has more of them in its
    // query, yet its key is still "privacyPolicyUrl".
    covered.insert(std::string_view(c.item).substr(0, c.item.find('=')));
  }
  // Several values sit on the very ends of their ranges, such as the fill rates 0 and 1, 1 for
  // adVideoSeconds and 600 for adRetrySeconds, so a bound that wrongly excludes its own value is
  // caught.
  const struct {
    std::string item;
    double Settings::*member;
    double value;
  } numbers[] = {
      {"adLatencySeconds=0", &Settings::adLatencySeconds, 0},
      {"interstitialFillRate=0.25", &Settings::interstitialFillRate, 0.25},
      {"startupInterstitialFillRate=0", &Settings::startupInterstitialFillRate, 0},
      {"rewardedFillRate=1", &Settings::rewardedFillRate, 1},
      {"videoFillRate=0.5", &Settings::videoFillRate, 0.5},
      {"rewardedVideoFillRate=0.75", &Settings::rewardedVideoFillRate, 0.75},
      {"adCloseAfterSeconds=60", &Settings::adCloseAfterSeconds, 60},
      {"adVideoSeconds=1", &Settings::adVideoSeconds, 1},
      {"adSkipAfterSeconds=0", &Settings::adSkipAfterSeconds, 0},
      {"adRetrySeconds=600", &Settings::adRetrySeconds, 600},
  };
  for (const auto& c : numbers) {
    SCOPED_TRACE(c.item);
    const SettingsResult result = LoadShipped({c.item});
    ASSERT_TRUE(result.settings) << result.error;
    Settings expected;
    expected.*c.member = c.value;
    EXPECT_EQ(Difference(*result.settings, expected), "");
    covered.insert(std::string_view(c.item).substr(0, c.item.find('=')));
  }
  {
    const SettingsResult result = LoadShipped({"houseAds=false"});
    ASSERT_TRUE(result.settings) << result.error;
    EXPECT_FALSE(result.settings->houseAds);
    // The same key given twice: the later true must replace the earlier false.
    EXPECT_TRUE(LoadShipped({"houseAds=false", "houseAds=true"}).settings->houseAds);
    covered.insert("houseAds");
  }
  // A set counts a key once however many cases it has, as promoServer has two, so the sizes match
  // only when no key was left out.
  EXPECT_EQ(covered.size(), SettingKeys().size()) << "every key needs a good override above";
}

// A message repeats the override as it was typed, then gives the reason and the value. The value
// is quoted as JSON would write it: a tab stays raw in the first part and becomes \t in the
// second, and the byte FF, which is not UTF-8, turns into the replacement character EF BF BD.
TEST(SettingsTest, BadOverridesSayWhichAndWhy) {
  const struct {
    std::string item, error;
  } cases[] = {
      {"adAppId", "--set adAppId: expected key=value"},
      {"=x", "--set =x: expected key=value"},
      {"foo=1", "--set foo=1: unknown key \"foo\""},
      {"PromoServer=http://a", "--set PromoServer=http://a: unknown key \"PromoServer\""},
      {"promoServer=ftp://a",
       "--set promoServer=ftp://a: expected an http or https address, got \"ftp://a\""},
      {"promoServer=", "--set promoServer=: expected an http or https address, got \"\""},
      {"promoServer=http://",
       "--set promoServer=http://: expected an http or https address, "
       "got \"http://\""},
      {"promoServer=http:/a",
       "--set promoServer=http:/a: expected an http or https address, "
       "got \"http:/a\""},
      {"promoServer=127.0.0.1:8470",
       "--set promoServer=127.0.0.1:8470: expected an http or "
       "https address, got \"127.0.0.1:8470\""},
      {"promoServer=http://a:/",
       "--set promoServer=http://a:/: expected an http or https "
       "address, got \"http://a:/\""},
      {"promoServer=http://a:70000",
       "--set promoServer=http://a:70000: expected an http or "
       "https address, got \"http://a:70000\""},
      {"promoServer=http://u@a/",
       "--set promoServer=http://u@a/: expected an http or https "
       "address, got \"http://u@a/\""},
      {"promoServer=http://a..b/",
       "--set promoServer=http://a..b/: expected an http or https "
       "address, got \"http://a..b/\""},
      {"promoServer=http://[zz]/",
       "--set promoServer=http://[zz]/: expected an http or https "
       "address, got \"http://[zz]/\""},
      {"storeBase=https://a/b c",
       "--set storeBase=https://a/b c: expected an http or https "
       "address, got \"https://a/b c\""},
      {"storeBase=https://a/ ",
       "--set storeBase=https://a/ : expected an http or https "
       "address, got \"https://a/ \""},
      {"privacyPolicyUrl=https://a/%2",
       "--set privacyPolicyUrl=https://a/%2: expected an http "
       "or https address, got \"https://a/%2\""},
      {"applicationIdentifier=",
       "--set applicationIdentifier=: expected an identifier "
       "(letters, digits, '.' and '_'), got \"\""},
      {"applicationIdentifier=com.x&y=1",
       "--set applicationIdentifier=com.x&y=1: expected an "
       "identifier (letters, digits, '.' and '_'), got "
       "\"com.x&y=1\""},
      {"applicationIdentifier=com.var andel",
       "--set applicationIdentifier=com.var andel: "
       "expected an identifier (letters, digits, '.' and "
       "'_'), got \"com.var andel\""},
      {"makerStoreName=",
       "--set makerStoreName=: expected non-empty UTF-8 text without control "
       "characters, got \"\""},
      {"makerStoreName=   ",
       "--set makerStoreName=   : expected non-empty UTF-8 text without "
       "control characters, got \"   \""},
      {"adAppId=a\tb",
       "--set adAppId=a\tb: expected non-empty UTF-8 text without control "
       "characters, got \"a\\tb\""},
      {"publisherId=a\x7f",
       "--set publisherId=a\x7f: expected non-empty UTF-8 text without control "
       "characters, got \"a\x7f\""},
      {"installedApps=com.a,,b",
       "--set installedApps=com.a,,b: expected identifiers (letters, digits, '.' and '_') "
       "separated by commas, got \"com.a,,b\""},
      {"installedApps=com.a, b",
       "--set installedApps=com.a, b: expected identifiers (letters, digits, '.' and '_') "
       "separated by commas, got \"com.a, b\""},
      {"installedApps=com.a,",
       "--set installedApps=com.a,: expected identifiers (letters, digits, '.' and '_') "
       "separated by commas, got \"com.a,\""},
      {"publisherId=a\xff",
       "--set publisherId=a\xff: expected non-empty UTF-8 text without "
       "control characters, got \"a\xEF\xBF\xBD\""},
      {"rewardedFillRate=1.5",
       "--set rewardedFillRate=1.5: expected a number from 0 to 1, got 1.5"},
      {"videoFillRate=-0.1", "--set videoFillRate=-0.1: expected a number from 0 to 1, got -0.1"},
      {"adLatencySeconds=soon", "--set adLatencySeconds=soon: expected a number, got \"soon\""},
      {"adVideoSeconds=0", "--set adVideoSeconds=0: expected a number from 1 to 120, got 0"},
      {"adForcedOutcome=NoFill",
       "--set adForcedOutcome=NoFill: expected one of none|nofill|loadfail|skipped|finished, got "
       "\"NoFill\""},
      {"adForcedOutcome=",
       "--set adForcedOutcome=: expected one of "
       "none|nofill|loadfail|skipped|finished, got \"\""},
      {"adNetwork=Test", "--set adNetwork=Test: expected one of none|test, got \"Test\""},
      {"adNetwork=", "--set adNetwork=: expected one of none|test, got \"\""},
      {"adNetwork=test ", "--set adNetwork=test : expected one of none|test, got \"test \""},
      {"houseAds=1", "--set houseAds=1: expected true or false, got \"1\""},
      {"houseAds=yes", "--set houseAds=yes: expected true or false, got \"yes\""},
  };
  // The whole message is compared, so a change of wording in the loader has to be made here as
  // well. One bad override leaves no settings at all, not a partly filled set.
  for (const auto& c : cases) {
    const SettingsResult result = LoadShipped({c.item});
    EXPECT_FALSE(result.settings) << c.item;
    EXPECT_EQ(result.error, c.error);
  }
}

// The order of strength is fallback, then file, then overrides from left to right. adAppId shows
// it: "from-file" gives way to "first", and that to "second", while storeBase has no override and
// keeps the file's value.
TEST_F(SettingsFileTest, MissingKeysKeepFallbacksAndLaterOverridesWin) {
  const fs::path file = Write(R"({"storeBase": "https://file.example/", "adAppId": "from-file"})");
  const SettingsResult result =
      LoadSettings(file, {"adAppId=first", "makerStoreName=M", "adAppId=second"});
  ASSERT_TRUE(result.settings) << result.error;
  Settings expected;
  expected.storeBase = "https://file.example/";
  expected.adAppId = "second";
  expected.makerStoreName = "M";
  EXPECT_EQ(Difference(*result.settings, expected), "");

  // An empty object is a valid file, and every field then keeps its fallback.
  const SettingsResult empty = LoadSettings(Write("{}"), {});
  ASSERT_TRUE(empty.settings) << empty.error;
  EXPECT_TRUE(*empty.settings == Settings{});
}

// The file's values keep their JSON type, so a wrong type is refused before the text is looked at:
// "true" in quotes is no switch, and "2" in quotes is no number. On the command line both would be
// accepted as text.
TEST_F(SettingsFileTest, BadFilesSayWhichAndWhy) {
  const struct {
    std::string text, error;
  } cases[] = {
      {"[]", "expected a JSON object of keys and values, got an array"},
      {R"("x")", "expected a JSON object of keys and values, got a string"},
      {"null", "expected a JSON object of keys and values, got null"},
      {R"({"foo": "x"})", "unknown key \"foo\""},
      {R"({"promoServer": 8470})", "key \"promoServer\": expected a string, got a number"},
      {R"({"adAppId": null})", "key \"adAppId\": expected a string, got null"},
      {R"({"adAppId": ["a"]})", "key \"adAppId\": expected a string, got an array"},
      {R"({"adAppId": true})", "key \"adAppId\": expected a string, got a boolean"},
      {R"({"houseAds": "true"})", "key \"houseAds\": expected true or false, got a string"},
      {R"({"adLatencySeconds": "2"})", "key \"adLatencySeconds\": expected a number, got a string"},
      {R"({"adRetrySeconds": 0})",
       "key \"adRetrySeconds\": expected a number from 1 to 600, got 0"},
      {R"({"promoServer": "ftp://a"})",
       "key \"promoServer\": expected an http or https address, got \"ftp://a\""},
      {R"({"applicationIdentifier": "com.x-y"})",
       "key \"applicationIdentifier\": expected an identifier (letters, digits, '.' and '_'), "
       "got \"com.x-y\""},
      {R"({"makerStoreName": "A\u0007B"})",
       "key \"makerStoreName\": expected non-empty UTF-8 text without control characters, got "
       "\"A\\u0007B\""},
      // An error in the file stops the load even if --set would fix the key.
      {R"({"makerStoreName": ""})",
       "key \"makerStoreName\": expected non-empty UTF-8 text without control characters, got "
       "\"\""},
  };
  for (const auto& c : cases) {
    const fs::path file = Write(c.text);
    // The override is a good one throughout, so whatever error comes back must stem from the file.
    const SettingsResult result = LoadSettings(file, {"makerStoreName=M"});
    EXPECT_FALSE(result.settings) << c.text;
    // The prefix is the same for all cases, because Write returns one path; it tells the user
    // which file to open.
    EXPECT_EQ(result.error, "settings file " + file.string() + ": " + c.error);
  }
}

TEST_F(SettingsFileTest, TextThatIsNotJsonKeepsTheParsersMessage) {
  const struct {
    std::string text, problem;
  } cases[] = {
      {"", "parse error at line 1, column 1"},
      {"{\n  \"adAppId\": \"a\",\n}", "parse error at line 3, column 1"},
      {"{} {}", "parse error at line 1, column 4"},
      {"{\"adAppId\": 'a'}", "parse error at line 1, column 13"},
      {"{\"adAppId\": 1e400}", "number overflow"},
      // The file is its whole length: a valid document and a NUL are not the document.
      {std::string("{}\0garbage", 10), "a NUL byte at line 1 (byte 2 of 10)"},
      {std::string("{\n\"houseAds\": true}\n\0", 21), "a NUL byte at line 3 (byte 20 of 21)"},
  };
  for (const auto& c : cases) {
    const fs::path file = Write(c.text);
    const SettingsResult result = LoadSettings(file, {});
    EXPECT_FALSE(result.settings) << c.text;
    // Only the start is compared: after the position comes the JSON library's own wording, which
    // these tests do not fix.
    const std::string prefix = "settings file " + file.string() + ": not JSON: " + c.problem;
    EXPECT_EQ(result.error.substr(0, prefix.size()), prefix) << result.error;
  }
}

TEST_F(SettingsFileTest, UnreadableFileIsNamed) {
  const fs::path missing = dir_ / "missing.json";
  EXPECT_EQ(LoadSettings(missing, {}).error,
            "settings file " + missing.string() + ": cannot be read (No such file or directory)");
  // A folder exists but cannot be read as a file, so it has to give a different reason from a
  // missing path. The words in brackets are the system's own error texts.
  EXPECT_EQ(LoadSettings(dir_, {}).error,
            "settings file " + dir_.string() + ": cannot be read (Is a directory)");
}

// "Whole" means that the entire text must be used up, not that fractions are refused: 0.25 is
// accepted, while "1s" and a space at either end are not. Hexadecimal, nan and inf are refused
// although the C library's strtod would take them, and 1e999 because it does not fit a double.
// Ranges are not checked at this level: -2 passes here, and a key's own limits apply afterwards.
TEST(SettingsTest, NumbersFromTheCommandLineAreWholeAndFinite) {
  const struct {
    std::string text;
    std::optional<double> value;
  } cases[] = {
      {"0", 0.0},   {"0.25", 0.25}, {"-2", -2.0}, {"1e3", 1000.0}, {"", {}},          {"1s", {}},
      {"0.5 ", {}}, {" 0.5", {}},   {"nan", {}},  {"inf", {}},     {"-infinity", {}}, {"1e999", {}},
      {"0x10", {}}, {"1,5", {}},    {"-", {}},    {".", {}},
  };
  // An empty optional stands for a refused text, so a refused number cannot be mistaken for an
  // accepted 0.
  for (const auto& c : cases)
    EXPECT_EQ(ParseSettingNumber(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace vd
