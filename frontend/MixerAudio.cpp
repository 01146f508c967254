/*
 * Plays synthesised clips through SDL_mixer. Find makes a clip on first request and keeps it in
 * sounds_, where effects and the music loop share it. Channel 0 is kept for the loop, and effects
 * use the rest. Without a device open_ stays false and playback does nothing, though volumes, mute
 * and the wanted loop are still remembered.
 */
#include "frontend/MixerAudio.h"

#include <algorithm>
#include <cmath>

#include "frontend/Synth.h"
#include "platform/Log.h"

namespace fe {

namespace {
constexpr int kMusicChannel = 0;
}  // namespace

MixerAudio::MixerAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error_ = std::string("no sound: ") + SDL_GetError();
    return;
  }
  // No changes allowed: the mixer converts to the device, our clips stay 16-bit stereo.
  if (Mix_OpenAudioDevice(rate_, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
    error_ = std::string("no sound: ") + Mix_GetError();
    // Undone here because the destructor returns early when open_ is false.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(24);
  Mix_ReserveChannels(1);  // channel 0 plays the music; clips take the others
  open_ = true;
}

MixerAudio::~MixerAudio() {
  if (!open_) return;
  // Playback stops before the chunks are freed, and the chunks go before the mixer closes.
  Mix_HaltChannel(-1);
  for (auto& [name, sound] : sounds_)
    if (sound->chunk) Mix_FreeChunk(sound->chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

MixerAudio::Sound* MixerAudio::Find(std::string_view clip) {
  auto it = sounds_.find(std::string(clip));
  if (it != sounds_.end()) return it->second.get();
  auto sound = std::make_unique<Sound>();
  const std::vector<int16_t> mono = SynthesizeClip(clip, rate_);
  sound->pcm.resize(mono.size() * 2);
  // Each mono sample is written twice, for left and right, to match the stereo device format.
  for (size_t i = 0; i < mono.size(); ++i)
    sound->pcm[2 * i] = sound->pcm[2 * i + 1] = mono[i];
  // The mixer does not copy this buffer, so pcm must live unchanged as long as the chunk; keeping
  // both in one Sound ensures that.
  sound->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(sound->pcm.data()),
                                   static_cast<Uint32>(sound->pcm.size() * sizeof(int16_t)));
  Sound* raw = sound.get();
  sounds_.emplace(std::string(clip), std::move(sound));
  return raw;
}

void MixerAudio::Prepare(const std::vector<std::string>& clips) {
  if (!open_) return;
  for (const std::string& clip : clips)
    if (!clip.empty()) Find(clip);
}

void MixerAudio::Play(std::string_view clip, float volume) {
  if (!open_ || muted_ || clip.empty()) return;
  Sound* sound = Find(clip);
  if (!sound || !sound->chunk) return;
  // -1 picks a free unreserved channel. When the 23 effect channels are busy the result is -1 and
  // the clip is dropped.
  const int channel = Mix_PlayChannel(-1, sound->chunk, 0);
  if (channel >= 0)
    Mix_Volume(channel,
               static_cast<int>(std::lround(std::clamp(volume * effects_, 0.0f, 1.0f) * 100)));
}

// The new effects level applies from the next Play; the music changes at once.
void MixerAudio::SetVolumes(float effects, float music) {
  effects_ = std::clamp(effects, 0.0f, 1.0f);
  music_ = std::clamp(music, 0.0f, 1.0f);
  if (open_) Mix_Volume(kMusicChannel, static_cast<int>(std::lround(music_ * MIX_MAX_VOLUME)));
}

void MixerAudio::PlayLoop(std::string_view loop) {
  // Compared before loop_ is overwritten. Asking again for the loop that is playing lets it run on
  // instead of starting over.
  const bool same = loop == loop_ && open_ && Mix_Playing(kMusicChannel);
  loop_ = loop;
  if (!open_ || same) return;
  Mix_HaltChannel(kMusicChannel);
  if (muted_ || loop_.empty()) return;
  Sound* sound = Find(loop_);
  if (!sound || !sound->chunk) return;
  Mix_Volume(kMusicChannel, static_cast<int>(std::lround(music_ * MIX_MAX_VOLUME)));
  Mix_PlayChannel(kMusicChannel, sound->chunk, -1);
}

void MixerAudio::SetMuted(bool muted) {
  muted_ = muted;
  if (open_ && muted) Mix_HaltChannel(-1);
  if (!muted) {
    // A copy is needed because loop_ is cleared next. Clearing it makes PlayLoop see a change and
    // start the music from its beginning.
    const std::string loop = loop_;
    loop_.clear();
    PlayLoop(loop);
  }
}

}  // namespace fe
