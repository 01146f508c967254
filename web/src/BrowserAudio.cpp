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

// As the desktop's mixer: at most 23 clips at once (its music has a channel of its own), each
// at its own volume, all through the effects' gain.
EM_JS(void, vd_audio_play, (int id, float gain), {
  const a = Module.vdAudio;
  if (!a || !a.clips[id] || a.playing.size >= 23) return;
  const source = a.context.createBufferSource();
  source.buffer = a.clips[id];
  const volume = a.context.createGain();
  volume.gain.value = gain;
  source.connect(volume).connect(a.effects);
  a.playing.add(source);
  source.onended = () => a.playing.delete(source);
  source.start();
});

// The player's volumes, kept for an audio context made later too.
EM_JS(void, vd_audio_volumes, (float effects, float music), {
  const a = Module.vdAudio || (Module.vdAudio = {context: null, clips: {}, playing: new Set(),
                                                 loop: null, volumes: {effects: 1, music: 1}});
  a.volumes = {effects, music};
  if (a.effects) a.effects.gain.value = effects;
  if (a.music) a.music.gain.value = music;
});

// Plays that clip over and over through the music's gain in place of the loop playing; 0
// stops the music.
EM_JS(void, vd_audio_loop, (int id), {
  const a = Module.vdAudio;
  if (!a) return;
  if (a.loop) { try { a.loop.stop(); } catch (e) {} a.loop = null; }
  if (!id || !a.clips[id]) return;
  const source = a.context.createBufferSource();
  source.buffer = a.clips[id];
  source.loop = true;
  source.connect(a.music);
  source.start();
  a.loop = source;
});

EM_JS(void, vd_audio_stop_all, (), {
  const a = Module.vdAudio;
  if (!a) return;
  for (const source of a.playing) { try { source.stop(); } catch (e) {} }
  a.playing.clear();
  if (a.loop) { try { a.loop.stop(); } catch (e) {} a.loop = null; }
});
// clang-format on

}  // namespace

int BrowserAudio::Clip(std::string_view name) {
  const int rate = vd_audio_rate();
  if (rate == 0) return 0;
  auto it = clips_.find(std::string(name));
  if (it == clips_.end()) {
    const std::vector<int16_t> pcm = fe::SynthesizeClip(name, rate);
    const int id = static_cast<int>(clips_.size()) + 1;
    vd_audio_define(id, pcm.data(), static_cast<int>(pcm.size()), rate);
    it = clips_.emplace(std::string(name), id).first;
  }
  return it->second;
}

void BrowserAudio::Play(std::string_view clip, float volume) {
  if (muted_ || clip.empty()) return;
  const int id = Clip(clip);
  if (id == 0) return;
  // The desktop's mixer takes whole steps of 128 for the volume.
  const float gain = std::lround(std::clamp(volume, 0.0f, 1.0f) * 100) / 128.0f;
  vd_audio_play(id, gain);
}

void BrowserAudio::SetVolumes(float effects, float music) {
  vd_audio_volumes(std::clamp(effects, 0.0f, 1.0f), std::clamp(music, 0.0f, 1.0f));
}

void BrowserAudio::PlayLoop(std::string_view loop) {
  if (loop == loop_ && looping_) return;
  loop_ = loop;
  looping_ = false;
  vd_audio_loop(0);
  Poll();
}

void BrowserAudio::Poll() {
  if (looping_ || muted_ || loop_.empty()) return;
  const int id = Clip(loop_);
  if (id == 0) return;
  vd_audio_loop(id);
  looping_ = true;
}

void BrowserAudio::SetMuted(bool muted) {
  muted_ = muted;
  if (muted) {
    vd_audio_stop_all();
    looping_ = false;
  }
  Poll();
}

}  // namespace web
