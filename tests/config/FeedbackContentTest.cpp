// The feedback's authored numbers and sounds (content/feedback.json): the shipped file's, and a
// bad one named by file and key, with each range tried at both ends and one past.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/Content.h"
#include "config/FeedbackContent.h"

namespace {

std::string File(const std::string& warning, const std::string& next = R"({"bonusPerSecond": 3})",
                 const std::string& rule = R"("rule": "One at the fence loses",)") {
  return R"({"warning": )" + warning +
         R"(, "flight": {"energySound": "energy_gain", "coinSound": "coins_gain", "seconds": 0.75,
             "fontSize": 46, "pulseSeconds": 0.35},
  "purchase": {"sound": "purchase_chime", "ringSeconds": 1.2, "ringRadius": 5, "riseSeconds": 1.4},
  "refusal": {"sound": "refused_buzz", "seconds": 0.45, "amplitude": 14},)" +
         rule + R"( "nextWave": )" + next + "}";
}

std::string Warning(const std::string& sound, const std::string& pulse) {
  return R"({"sound": ")" + sound + R"(", "pulseSeconds": )" + pulse +
         R"(, "edgeWidth": 44, "arrowSize": 72})";
}

TEST(FeedbackContent, ShippedFileLoadsAndBadOnesAreNamed) {
  const vd::ContentResult shipped = vd::LoadContent(vd::DefaultContentDir());
  ASSERT_TRUE(shipped.content) << shipped.error;
  const vd::FeedbackContent& f = shipped.content->feedback;
  EXPECT_EQ(f.warning.sound, "fence_warning");
  EXPECT_EQ(f.nextWaveBonusPerSecond, 3);
  EXPECT_EQ(f.rule, "One animal at the house loses the battle!");
  EXPECT_EQ(f.purchase.ringSeconds, 1.2f);

  const std::string ok = Warning("fence_warning", "0.8");
  const struct {
    std::string text, error;
  } cases[] = {
      {File(ok), ""},
      {File(Warning("fence_warning", "0.0625")), ""},
      {File(Warning("fence_warning", "5")), ""},
      {File(Warning("fence_warning", "0.06")),
       "f.json: warning.pulseSeconds: expected a number from 0.0625 to 5, got the number 0.06"},
      {File(Warning("fence_warning", "5.01")),
       "f.json: warning.pulseSeconds: expected a number from 0.0625 to 5, got the number 5.01"},
      {File(ok, R"({"bonusPerSecond": 0})"), ""},
      {File(ok, R"({"bonusPerSecond": 1000})"), ""},
      {File(ok, R"({"bonusPerSecond": -1})"),
       "f.json: nextWave.bonusPerSecond: expected a number from 0 to 1000, got the number -1"},
      {File(ok, R"({"bonusPerSecond": 1001})"),
       "f.json: nextWave.bonusPerSecond: expected a number from 0 to 1000, got the number 1001"},
      {File(ok, R"({"bonusPerSecond": 3, "cap": 9})"), "f.json: nextWave.cap: unknown key"},
      {File(ok, R"({"bonusPerSecond": 3})", ""), "f.json: rule: missing"},
  };
  for (const auto& c : cases) {
    vd::FeedbackContent out;
    EXPECT_EQ(vd::ParseFeedbackContent(c.text, "f.json", out), c.error) << c.text;
  }
  // A sound the game cannot make: named, with the words it knows (a list that grows).
  vd::FeedbackContent out;
  EXPECT_EQ(
      vd::ParseFeedbackContent(File(Warning("fanfare", "0.8")), "f.json", out)
          .rfind("f.json: warning.sound: no sound is called \"fanfare\" (a sound's name holds "
                 "one of: click, ",
                 0),
      0u);
}

// The texts that tell how a battle is lost name the place the defeat panel names: the rule, the
// loading tips and the animals' guide never say "fence" where the panel says "house".
TEST(FeedbackContent, TheRuleAndTipsNameTheDefeatPanelsPlace) {
  const vd::ContentResult shipped = vd::LoadContent(vd::DefaultContentDir());
  ASSERT_TRUE(shipped.content) << shipped.error;
  const vd::Content& c = *shipped.content;
  const vd::PanelLayout* defeat = nullptr;
  for (const vd::PanelLayout& p : c.screens.panels)
    if (p.name == "DefeatUI") defeat = &p;
  ASSERT_NE(defeat, nullptr);
  std::string message;
  for (const vd::LabelLayout& l : defeat->labels)
    if (l.name == "Message") message = l.text;
  ASSERT_NE(message.find("house"), std::string::npos) << message;
  EXPECT_NE(c.feedback.rule.find("house"), std::string::npos) << c.feedback.rule;
  std::vector<std::string> told = {c.feedback.rule};
  for (const std::string& tip : c.screens.loader.texts.tips)
    told.push_back(tip);
  for (const vd::EnemyKindDef& kind : c.enemies.kinds)
    told.push_back(kind.tip);
  for (const std::string& text : told)
    EXPECT_EQ(text.find("fence"), std::string::npos) << text;
}

}  // namespace
