/*
 * Copies a cue's clip and settings onto its borrowed channel, all of them before playback starts.
 */
#include "settings/audio_data.h"

void AudioData::Play(float pitch) {
  if (Channel == nullptr) return;
  Channel->SetClip(Clip);
  Channel->SetLoop(IsLoop);
  Channel->SetPitch(pitch);
  Channel->SetVolume(Volume);
  Channel->Play();
}

void AudioData::SetVolume(float volume) {
  if (Channel != nullptr) Channel->SetVolume(volume);
}
