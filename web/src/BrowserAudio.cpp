#include "BrowserAudio.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "frontend/Synth.h"

namespace web {
namespace {

// clang-format off
// The page's audio context's rate once the first press has started it; 0 before.
EM_JS(int, vd_audio_rate, (), {
  const a = Module.vdAudio;
  return a && a.context && a.context.state === "running" ? a.context.sampleRate : 0;
});

EM_JS(void, vd_audio_define, (int id, const short* samples, int count, int rate), {
  const a = Module.vdAudio;
  const buffer = a.context.createBuffer(1, Math.max(1, count), rate);
  const out = buffer.getChannelData(0);
  const pcm = HEAP16.subarray(samples >> 1, (samples >> 1) + count);
  for (let i = 0; i < count; ++i) out[i] = pcm[i] / 32768;
  a.clips[id] = buffer;
});

// As the desktop's mixer: at most 24 clips at once, each at its own volume.
EM_JS(void, vd_audio_play, (int id, float gain), {
  const a = Module.vdAudio;
  if (!a || !a.clips[id] || a.playing.size >= 24) return;
  const source = a.context.createBufferSource();
  source.buffer = a.clips[id];
  const volume = a.context.createGain();
  volume.gain.value = gain;
  source.connect(volume).connect(a.context.destination);
  a.playing.add(source);
  source.onended = () => a.playing.delete(source);
  source.start();
});

EM_JS(void, vd_audio_stop_all, (), {
  const a = Module.vdAudio;
  if (!a) return;
  for (const source of a.playing) { try { source.stop(); } catch (e) {} }
  a.playing.clear();
});
// clang-format on

}  // namespace

void BrowserAudio::Play(std::string_view clip, float volume) {
  if (muted_ || clip.empty()) return;
  const int rate = vd_audio_rate();
  if (rate == 0) return;
  auto it = clips_.find(std::string(clip));
  if (it == clips_.end()) {
    const std::vector<int16_t> pcm = fe::SynthesizeClip(clip, rate);
    const int id = static_cast<int>(clips_.size()) + 1;
    vd_audio_define(id, pcm.data(), static_cast<int>(pcm.size()), rate);
    it = clips_.emplace(std::string(clip), id).first;
  }
  // The desktop's mixer takes whole steps of 128 for the volume.
  const float gain = std::lround(std::clamp(volume, 0.0f, 1.0f) * 100) / 128.0f;
  vd_audio_play(it->second, gain);
}

void BrowserAudio::SetMuted(bool muted) {
  muted_ = muted;
  if (muted) vd_audio_stop_all();
}

}  // namespace web
