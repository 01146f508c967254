#include "frontend/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/Math.h"

namespace fe {
namespace {

bool Has(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

// A small fixed noise source, so every run makes the same sounds.
class Noise {
 public:
  float Next() {
    // Unsigned arithmetic wraps at 32 bits, which this generator relies on.
    state_ = state_ * 1664525u + 1013904223u;
    // The top 24 bits, divided by 2^23 and shifted down by one, give values from -1 up to just
    // under 1.
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
  }

 private:
  uint32_t state_ = 22222;
};

class Clip {
 public:
  // At least one sample is allocated, so the buffer is never empty.
  Clip(int rate, float seconds)
      : rate_(static_cast<float>(rate)),
        samples_(static_cast<size_t>(std::max(1.0f, seconds * static_cast<float>(rate))), 0.0f) {}

  size_t size() const { return samples_.size(); }
  float time(size_t i) const { return static_cast<float>(i) / rate_; }
  float length() const { return static_cast<float>(samples_.size()) / rate_; }
  float& operator[](size_t i) { return samples_[i]; }

  // A tone whose pitch glides from f0 to f1; shape 0 sine, 1 square, 2 saw.
  void Tone(float start, float seconds, float f0, float f1, float volume, int shape, float decay) {
    double phase = 0;
    const auto from = static_cast<size_t>(start * rate_);
    const auto count = static_cast<size_t>(seconds * rate_);
    // A sound that runs past the end of the clip is cut there instead of making the buffer grow.
    for (size_t k = 0; k < count && from + k < samples_.size(); ++k) {
      const float t = static_cast<float>(k) / rate_;
      const float f = f0 + (f1 - f0) * (t / seconds);
      // Phase counts cycles and is summed sample by sample. Computing it as frequency times time
      // would bend a glide past its target pitch, because the frequency changes along the way.
      phase += f / rate_;
      const float p = static_cast<float>(phase - std::floor(phase));
      float v = shape == 0   ? std::sin(2 * rt::kPi * p)
                : shape == 1 ? (p < 0.5f ? 1.f : -1.f)
                             : 2 * p - 1;
      // The first 4 ms ramp up from silence, so a note does not start with a click, even the
      // square wave, which jumps straight to 1.
      const float attack = std::min(1.0f, t / 0.004f);
      v *= attack * std::exp(-decay * t) * volume;
      samples_[from + k] += v;
    }
  }

  // Noise through a one-pole low-pass; `brightness` 0..1.
  void Hiss(float start, float seconds, float volume, float brightness, float decay,
            bool swell = false) {
    Noise noise;
    float low = 0;
    const auto from = static_cast<size_t>(start * rate_);
    const auto count = static_cast<size_t>(seconds * rate_);
    for (size_t k = 0; k < count && from + k < samples_.size(); ++k) {
      const float t = static_cast<float>(k) / rate_;
      // Each step moves `low` by the fraction `brightness` towards the new noise value: near 1 the
      // hiss stays sharp, while 0.08 leaves a dull rumble.
      low += brightness * (noise.Next() - low);
      // A swell rises to its peak halfway through and falls back to zero; `decay` has no effect on
      // it.
      const float env = swell ? std::sin(rt::kPi * t / seconds) : std::exp(-decay * t);
      samples_[from + k] += low * env * volume * std::min(1.0f, t / 0.003f);
    }
  }

  // A plucked string (the bow).
  void Pluck(float frequency, float volume) {
    Noise noise;
    const auto period = static_cast<size_t>(rate_ / frequency);
    // The line holds one period of the note, 225 samples for 196 Hz at a rate of 44100. The
    // minimum of two keeps the modulo below valid and gives each sample a distinct neighbour.
    std::vector<float> line(std::max<size_t>(2, period));
    for (float& v : line)
      v = noise.Next();
    for (size_t k = 0; k < samples_.size(); ++k) {
      const size_t i = k % line.size();
      const float next = line[(i + 1) % line.size()];
      // Averaging neighbours dulls the high tones a little on each pass round the line, and 0.996
      // makes the whole string die away.
      line[i] = 0.5f * (line[i] + next) * 0.996f;
      samples_[k] += line[i] * volume;
    }
  }

  // Tremolo, for growls.
  void Tremble(float frequency, float depth) {
    // The gain swings between 1 and 1 - depth, so a depth of 0.6 dips to 0.4.
    for (size_t k = 0; k < samples_.size(); ++k)
      samples_[k] *= 1 - depth * 0.5f * (1 + std::sin(2 * rt::kPi * frequency * time(k)));
  }

  std::vector<int16_t> Pcm() const {
    float peak = 0;
    for (float v : samples_)
      peak = std::max(peak, std::abs(v));
    // Loud mixes are brought down to a peak of 0.9, so a peak of 1.8 is halved; quieter clips keep
    // their level, which preserves the volume differences between sounds.
    const float gain = peak > 0.9f ? 0.9f / peak : 1.0f;
    std::vector<int16_t> out(samples_.size());
    // The fade lasts 10 ms, or 80 samples at a rate of 8000, and less if the clip itself is
    // shorter.
    const size_t fade = std::min<size_t>(samples_.size(), static_cast<size_t>(rate_ * 0.01f));
    for (size_t k = 0; k < samples_.size(); ++k) {
      float v = samples_[k] * gain;
      if (k + fade >= samples_.size())  // no click at the end
        v *= static_cast<float>(samples_.size() - k) / static_cast<float>(fade);
      out[k] = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32000));
    }
    return out;
  }

 private:
  float rate_;
  std::vector<float> samples_;
};

// How low an animal sounds; a boss is deeper.
float AnimalPitch(std::string_view name) {
  // The pitch for names that match no animal. Later matches replace earlier ones, and the boss
  // factor applies last: a wolf boss gets 210 * 0.7 = 147 Hz.
  float f = 200;
  if (Has(name, "wolf")) f = 210;
  if (Has(name, "cheetah")) f = 300;
  if (Has(name, "rhino")) f = 120;
  if (Has(name, "bear")) f = 95;
  if (Has(name, "elephant")) f = 150;
  return Has(name, "boss") ? f * 0.7f : f;
}

// How a loop is played; a battle loop's name may carry another place's turn of it:
// "music_battle?beat=0.34&shift=-2&voice=saw&drums=0".
struct Variation {
  float beat = 0.3f;
  int shift = 0;  // semitones
  int shape = 1;  // 0 sine, 1 square, 2 saw
  bool bell = false;
  bool drums = true;
};

Variation ReadVariation(std::string_view name, bool battle) {
  Variation v;
  if (!battle) v.beat = 0.45f;
  const size_t q = name.find('?');
  if (q == std::string_view::npos) return v;
  std::string_view rest = name.substr(q + 1);
  while (!rest.empty()) {
    const size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    const size_t eq = pair.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = pair.substr(0, eq);
    const std::string value(pair.substr(eq + 1));
    if (key == "beat") v.beat = std::clamp(std::strtof(value.c_str(), nullptr), 0.1f, 1.5f);
    if (key == "shift") v.shift = std::clamp(std::atoi(value.c_str()), -12, 12);
    if (key == "drums") v.drums = value != "0";
    if (key == "voice") {
      v.shape = value == "sine" || value == "bell" ? 0 : value == "saw" ? 2 : 1;
      v.bell = value == "bell";
    }
  }
  return v;
}

// A loop of eight bars: a soft bass and a tune over it, calm for the menus, quicker and lower
// for the battle, and each place's battle in its own pace, key and voice. Every note ends
// inside the loop, so the seam does not click.
std::vector<int16_t> Music(bool battle, const Variation& v, int rate) {
  const float beat = v.beat;
  static constexpr float kMenuTune[] = {392,     440,     523.25f, 440, 392,     329.63f,
                                        293.66f, 329.63f, 392,     440, 523.25f, 587.33f,
                                        523.25f, 440,     392,     392};
  static constexpr float kBattleTune[] = {220,     261.63f, 293.66f, 261.63f, 329.63f, 293.66f,
                                          261.63f, 246.94f, 220,     261.63f, 329.63f, 392,
                                          349.23f, 329.63f, 293.66f, 246.94f};
  static constexpr float kBass[] = {98, 87.31f, 73.42f, 82.41f};
  const float* tune = battle ? kBattleTune : kMenuTune;
  const float key = v.shift == 0 ? 1.0f : std::pow(2.0f, static_cast<float>(v.shift) / 12.0f);
  Clip c(rate, beat * 32);
  for (int i = 0; i < 32; ++i) {
    const float at = beat * static_cast<float>(i);
    const float note = tune[i / 2] * key;
    if (i % 2 == 0) {
      if (v.bell) {  // a struck bell: quick to fade, with its bright overtone
        c.Tone(at, beat * 1.9f, note * 2, note * 2, 0.2f, 0, 4.5f);
        c.Tone(at, beat * 1.2f, note * 5.4f, note * 5.4f, 0.05f, 0, 9);
      } else {
        c.Tone(at, beat * 1.6f, note, note, v.shape == 0 ? 0.24f : 0.16f, v.shape, 3);
      }
    }
    if (i % 8 == 0) {
      const float bass = kBass[i / 8] * (battle ? 1.0f : 2.0f) * key;
      c.Tone(at, beat * 7.5f, bass, bass, 0.14f, 0, 0.6f);
    }
    if (battle && v.drums && i % 2 == 1) c.Hiss(at, 0.05f, 0.05f, 0.5f, 2000);
  }
  return c.Pcm();
}

// What the battle tells the player in passing: an animal near the fence, a payout landing on
// its counter, a purchase, a press the purse could not pay; nothing for another name.
std::optional<std::vector<int16_t>> FeedbackSound(std::string_view name, int rate) {
  if (Has(name, "warning")) {  // two falling square notes, hard to miss over the battle
    Clip c(rate, 0.5f);
    c.Tone(0, 0.2f, 880, 840, 0.4f, 1, 5);
    c.Tone(0.22f, 0.26f, 660, 620, 0.4f, 1, 5);
    return c.Pcm();
  }
  if (Has(name, "energy")) {  // a quick rising sparkle
    Clip c(rate, 0.2f);
    c.Tone(0, 0.2f, 1200, 2200, 0.3f, 0, 14);
    return c.Pcm();
  }
  if (Has(name, "coins")) {  // two bright pings
    Clip c(rate, 0.24f);
    c.Tone(0, 0.1f, 1760, 1760, 0.3f, 0, 25);
    c.Tone(0.08f, 0.16f, 2350, 2350, 0.3f, 0, 20);
    return c.Pcm();
  }
  if (Has(name, "purchase")) {  // a chime, up a fifth
    Clip c(rate, 0.4f);
    c.Tone(0, 0.18f, 784, 784, 0.3f, 0, 10);
    c.Tone(0.1f, 0.3f, 1175, 1175, 0.3f, 0, 8);
    return c.Pcm();
  }
  if (Has(name, "refused")) {  // a low buzz
    Clip c(rate, 0.22f);
    c.Tone(0, 0.22f, 140, 120, 0.35f, 2, 8);
    c.Tremble(30, 0.5f);
    return c.Pcm();
  }
  return std::nullopt;
}

// The menus' and panels' sounds and the battle's ending jingles; nothing for another name.
std::optional<std::vector<int16_t>> InterfaceSound(std::string_view name, int rate) {
  if (Has(name, "click")) {
    Clip c(rate, 0.05f);
    c.Tone(0, 0.05f, 1900, 1500, 0.6f, 0, 90);
    c.Hiss(0, 0.01f, 0.25f, 0.9f, 400);
    return c.Pcm();
  }
  if (Has(name, "tab")) {
    Clip c(rate, 0.08f);
    c.Tone(0, 0.08f, 1250, 950, 0.5f, 0, 45);
    return c.Pcm();
  }
  if (Has(name, "animation_in") || Has(name, "animation_out")) {
    const bool in = Has(name, "_in");
    Clip c(rate, 0.22f);
    c.Tone(0, 0.22f, in ? 320 : 900, in ? 900 : 320, 0.35f, 0, 6);
    c.Hiss(0, 0.22f, 0.3f, 0.25f, 0, true);
    return c.Pcm();
  }
  if (Has(name, "starchime")) {  // the victory panel's stars, each a step higher
    const float steps[] = {1046.5f, 1318.5f, 1568.0f};
    const float f = steps[std::clamp(name.back() - '1', 0, 2)];
    Clip c(rate, 0.45f);
    c.Tone(0, 0.45f, f, f, 0.3f, 1, 6);
    c.Tone(0, 0.3f, f * 2, f * 2, 0.12f, 0, 9);
    return c.Pcm();
  }
  if (Has(name, "horn")) {  // a boss comes: a low horn call, rising and held
    Clip c(rate, 1.5f);
    c.Tone(0, 0.45f, 146.8f, 174.6f, 0.3f, 2, 1.5f);
    c.Tone(0.4f, 1.1f, 196.0f, 196.0f, 0.32f, 2, 1.6f);
    c.Tone(0.4f, 1.1f, 293.7f, 293.7f, 0.12f, 0, 1.6f);
    c.Tremble(5, 0.15f);
    return c.Pcm();
  }
  if (Has(name, "victory")) {
    Clip c(rate, 1.3f);
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    for (int i = 0; i < 4; ++i)
      c.Tone(0.14f * static_cast<float>(i), i == 3 ? 0.85f : 0.2f, notes[i], notes[i], 0.32f, 1,
             i == 3 ? 3.5f : 9);
    c.Tone(0.42f, 0.85f, 659.25f, 659.25f, 0.2f, 0, 3.5f);
    return c.Pcm();
  }
  if (Has(name, "defeat")) {
    Clip c(rate, 1.6f);
    const float notes[] = {392.0f, 349.23f, 311.13f, 261.63f};
    for (int i = 0; i < 4; ++i)
      c.Tone(0.3f * static_cast<float>(i), i == 3 ? 0.7f : 0.32f, notes[i], notes[i] * 0.98f, 0.35f,
             2, i == 3 ? 3 : 5);
    return c.Pcm();
  }
  return std::nullopt;
}

// The defenders' weapons and the tower's fall; nothing for another name.
std::optional<std::vector<int16_t>> WeaponSound(std::string_view name, int rate) {
  if (Has(name, "bow")) {
    Clip c(rate, 0.35f);
    c.Pluck(196, 0.6f);
    c.Hiss(0, 0.12f, 0.25f, 0.5f, 30);
    return c.Pcm();
  }
  if (Has(name, "rifle") || Has(name, "shot") || Has(name, "gun")) {
    Clip c(rate, 0.3f);
    c.Hiss(0, 0.3f, 0.9f, 0.7f, 22);
    c.Tone(0, 0.15f, 140, 60, 0.6f, 0, 25);
    return c.Pcm();
  }
  if (Has(name, "sword") || Has(name, "swing") || Has(name, "slash")) {
    Clip c(rate, 0.25f);
    c.Hiss(0, 0.25f, 0.7f, 0.35f, 0, true);
    c.Tone(0.05f, 0.2f, 2400, 2000, 0.08f, 0, 20);
    return c.Pcm();
  }
  if (Has(name, "spear") || Has(name, "throw")) {
    Clip c(rate, 0.32f);
    c.Hiss(0, 0.32f, 0.7f, 0.15f, 0, true);
    return c.Pcm();
  }
  if (Has(name, "destroyed") || Has(name, "explo")) {
    Clip c(rate, 1.0f);
    c.Hiss(0, 1.0f, 1.0f, 0.08f, 4);
    c.Tone(0, 0.6f, 70, 35, 0.7f, 0, 5);
    return c.Pcm();
  }
  return std::nullopt;
}

// The animals' attacks, every death and the hits, else a short blip.
std::vector<int16_t> CreatureSound(std::string_view name, int rate) {
  if (Has(name, "_attack")) {
    const float f = AnimalPitch(name);
    if (Has(name, "elephant")) {  // a trumpet
      Clip c(rate, 0.6f);
      c.Tone(0, 0.6f, f * 2, f * 2.6f, 0.35f, 2, 3);
      c.Tone(0, 0.6f, f * 3, f * 3.9f, 0.15f, 2, 3);
      c.Tremble(9, 0.3f);
      return c.Pcm();
    }
    Clip c(rate, Has(name, "boss") ? 0.5f : 0.35f);
    c.Tone(0, c.length(), f, f * 0.8f, 0.45f, 2, 5);
    c.Hiss(0, c.length(), 0.25f, 0.2f, 5);
    c.Tremble(Has(name, "boss") ? 22 : 32, 0.6f);
    return c.Pcm();
  }
  if (Has(name, "_death") || Has(name, "death")) {
    const float f = Has(name, "soldier") ? 330 : AnimalPitch(name) * 1.4f;
    Clip c(rate, Has(name, "boss") ? 0.9f : 0.55f);
    c.Tone(0, c.length(), f, f / 3, 0.5f, Has(name, "soldier") ? 0 : 2, 4);
    c.Hiss(0, 0.2f, 0.15f, 0.3f, 10);
    return c.Pcm();
  }
  if (Has(name, "hit")) {
    Clip c(rate, 0.12f);
    c.Hiss(0, 0.12f, 0.6f, 0.4f, 40);
    c.Tone(0, 0.1f, 180, 90, 0.5f, 0, 30);
    return c.Pcm();
  }
  Clip c(rate, 0.12f);  // anything else: a short blip
  c.Tone(0, 0.12f, 660, 620, 0.4f, 0, 25);
  return c.Pcm();
}

}  // namespace

std::vector<int16_t> SynthesizeClip(std::string_view name, int rate) {
  rate = std::max(8000, rate);
  if (Has(name, "music_")) {
    const bool battle = Has(name, "battle");
    return Music(battle, ReadVariation(name, battle), rate);
  }
  // A name may hold words of several groups: the first group that knows one makes it.
  if (auto pcm = FeedbackSound(name, rate)) return std::move(*pcm);
  if (auto pcm = InterfaceSound(name, rate)) return std::move(*pcm);
  if (auto pcm = WeaponSound(name, rate)) return std::move(*pcm);
  return CreatureSound(name, rate);
}

}  // namespace fe
