// SDL2 audio in queue mode: no callback, the program hands blocks over at
// its waits.
#include "frontends/audio_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "frontends/sdl_library.h"

namespace textshow {

namespace {

constexpr int kLowWaterMs = 20;
constexpr int kHighWaterMs = 250;

int64_t QueuedSamples(const AudioDevice& d) {
  return static_cast<int64_t>(sdl_lib::SDL_GetQueuedAudioSize(d.id) / sizeof(int16_t));
}

}  // namespace

bool AudioDeviceOpenQuietly(AudioDevice& d, int rate) {
  // The sound libraries under SDL may write their complaints (no card, no
  // server) to standard error, which is the terminal the show is drawn on.
  std::fflush(stderr);
  int saved = dup(STDERR_FILENO);
  int null = open("/dev/null", O_WRONLY);
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  if (null >= 0) close(null);
  bool opened = AudioDeviceOpen(d, rate);
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  return opened;
}

bool AudioDeviceOpen(AudioDevice& d, int rate) {
  d = AudioDevice{};
  d.rate = rate;
  std::string unused;
  if (!OpenSdlLibrary(unused)) return false;
  // The program's own handlers end a run on a signal (SDL would turn
  // SIGINT and SIGTERM into a quit event).
  sdl_lib::SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (sdl_lib::SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;  // about 21 ms a period: fewer wake-ups of the audio thread, well inside the 60 ms queue
  want.callback = nullptr;  // queue mode
  SDL_AudioSpec have{};
  SDL_AudioDeviceID id = sdl_lib::SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    sdl_lib::SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  d.id = id;
  d.open = true;
  sdl_lib::SDL_PauseAudioDevice(id, 0);
  return true;
}

void AudioDeviceQueue(AudioDevice& d, const int16_t* samples, size_t count) {
  if (!d.open || count == 0) return;
  int64_t queued = QueuedSamples(d);
  int64_t target = static_cast<int64_t>(d.rate) * kAudioDeviceTargetMs / 1000;
  if (queued < static_cast<int64_t>(d.rate) * kLowWaterMs / 1000) {
    std::vector<int16_t> silence(static_cast<size_t>(target - queued), 0);
    sdl_lib::SDL_QueueAudio(d.id, silence.data(), static_cast<Uint32>(silence.size() * sizeof(int16_t)));
    d.paddedSamples += static_cast<int64_t>(silence.size());
  } else if (queued > static_cast<int64_t>(d.rate) * kHighWaterMs / 1000) {
    size_t drop = std::min(count, static_cast<size_t>(queued - target));
    samples += drop;
    count -= drop;
    d.droppedSamples += static_cast<int64_t>(drop);
  }
  if (count == 0) return;
  sdl_lib::SDL_QueueAudio(d.id, samples, static_cast<Uint32>(count * sizeof(int16_t)));
  d.queuedSamples += static_cast<int64_t>(count);
}

void AudioDeviceClose(AudioDevice& d) {
  if (!d.open) return;
  // Let the last notes sound: the queue holds about the target latency, and
  // the device's own buffer a little more.
  for (int i = 0; i < 50 && sdl_lib::SDL_GetQueuedAudioSize(d.id) > 0; ++i) sdl_lib::SDL_Delay(10);
  sdl_lib::SDL_Delay(30);
  sdl_lib::SDL_CloseAudioDevice(d.id);
  sdl_lib::SDL_QuitSubSystem(SDL_INIT_AUDIO);
  d.id = 0;
  d.open = false;
}

}  // namespace textshow
