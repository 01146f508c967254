// The sounds made in code: every clip the game names gives a sound that is heard, fits its
// samples and is the same every run; the families sound different.
#include "frontend/Synth.h"

#include "config/KnownNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using fe::SynthesizeClip;

constexpr int kRate = 22050;

int Peak(const std::vector<int16_t>& pcm) {
  int peak = 0;
  for (int16_t s : pcm)
    peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

TEST(Synth, EveryClipIsAudibleShortAndUnclipped) {
  const char* clips[] = {"button_click",   "tab_click",
                         "animation_in",   "animation_out",
                         "bow_release",    "rifle_shot",
                         "sword_swing",    "spear_throw",
                         "soldier_death",  "wolf_attack",
                         "wolfboss_death", "elephant_attack",
                         "cheetah_death",  "tower_destroyed",
                         "victory",        "defeat",
                         "fence_warning",  "energy_gain",
                         "coins_gain",     "purchase_chime",
                         "refused_buzz",   "",
                         "something_new"};
  for (const char* clip : clips) {
    const auto pcm = SynthesizeClip(clip, kRate);
    const double seconds = static_cast<double>(pcm.size()) / kRate;
    EXPECT_GE(seconds, 0.02) << clip;
    EXPECT_LE(seconds, 2.0) << clip;
    EXPECT_GT(Peak(pcm), 3000) << clip;
    EXPECT_LE(Peak(pcm), 32000) << clip;  // headroom: no wrap-around when mixed
    EXPECT_LT(std::abs(pcm.back()), 400) << clip << " ends without a click";
    EXPECT_EQ(pcm, SynthesizeClip(clip, kRate)) << clip;
  }
}

TEST(Synth, TheNamePicksTheWaveform) {
  const auto shot = SynthesizeClip("rifle_shot", kRate);
  const auto bow = SynthesizeClip("bow_release", kRate);
  EXPECT_NE(shot, bow);
  // A boss is the same animal, deeper and longer.
  const auto wolf = SynthesizeClip("wolf_death", kRate);
  const auto boss = SynthesizeClip("wolfboss_death", kRate);
  EXPECT_GT(boss.size(), wolf.size());
  auto crossings = [](const std::vector<int16_t>& pcm, size_t n) {
    int count = 0;
    for (size_t i = 1; i < std::min(n, pcm.size()); ++i)
      if ((pcm[i - 1] < 0) != (pcm[i] < 0)) ++count;
    return count;
  };
  EXPECT_LT(crossings(boss, kRate / 5), crossings(wolf, kRate / 5));
}

}  // namespace

namespace {

// The names content may give sounds by (checked at load) are the names with a sound of their
// own; any other gets the bare blip.
TEST(Synth, TheNamesContentMayUseHaveASoundOfTheirOwn) {
  const auto blip = SynthesizeClip("something_new", kRate);
  for (const char* known : {"button_click",  "tab_click",       "animation_in", "animation_out",
                            "victory",       "defeat",          "bow_release",  "rifle_shot",
                            "gun",           "sword_swing",     "slash",        "spear_throw",
                            "throw",         "tower_destroyed", "explosion",    "wolf_attack",
                            "wolf_death",    "soldier_death",   "hit",          "music_menu",
                            "fence_warning", "energy_gain",     "coins_gain",   "purchase_chime",
                            "refused_buzz"}) {
    EXPECT_TRUE(vd::IsKnownClip(known)) << known;
    EXPECT_NE(SynthesizeClip(known, kRate), blip) << known;
  }
  for (const char* unknown : {"something_new", "attack", "fanfare", ""})
    EXPECT_FALSE(vd::IsKnownClip(unknown)) << unknown;
}

}  // namespace
