// The sound device through SDL2 audio, with SDL's disk driver (which writes
// what it plays to a file) and its dummy driver, and with no usable driver.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontends/audio_device.h"
#include "test_support.h"

namespace textshow {
namespace {

using testing::TempDir;

// Each test names a driver in SDL_AUDIODRIVER before AudioDeviceOpen, queues samples, checks the
// counters kept in AudioDevice, then closes the device and unsets the variable for the next test.
// HasDriver searches the drivers built into this SDL, so a test whose driver is absent is skipped
// and does not fail. The disk test also reads the played file back through ReadRaw.
bool HasDriver(const char* name) {
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
    if (std::string(SDL_GetAudioDriver(i)) == name) return true;
  return false;
}

// Joins byte pairs, low byte first: E8 03 gives 0x03E8, which is 1000. An odd last byte is
// dropped, so 5 bytes give 2 samples.
std::vector<int16_t> ReadRaw(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> s(b.size() / 2);
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<int16_t>(static_cast<uint8_t>(b[2 * i]) | (static_cast<uint8_t>(b[2 * i + 1]) << 8));
  return s;
}

TEST(AudioDevice, PlaysWhatIsQueuedAfterTheLatencyPadding) {
  if (!HasDriver("disk")) GTEST_SKIP() << "this SDL has no disk audio driver";
  TempDir dir;
  std::filesystem::path out = dir.path / "played.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  AudioDevice d;
  ASSERT_TRUE(AudioDeviceOpen(d));
  EXPECT_TRUE(d.open);
  std::vector<int16_t> block(4800);
  // A ramp from 1000 to 5799: no value is zero or repeats, so the block cannot be mistaken for
  // silence and matches at one place only.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<int16_t>(1000 + i);
  AudioDeviceQueue(d, block.data(), block.size());
  // An empty queue is first filled with silence up to the target latency.
  EXPECT_EQ(d.paddedSamples, 48000 * kAudioDeviceTargetMs / 1000);
  EXPECT_EQ(d.queuedSamples, 4800);
  AudioDeviceClose(d);
  EXPECT_FALSE(d.open);
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");

  // The file is read only after the close. The counters in d are still used below, so closing must
  // leave them alone.
  std::vector<int16_t> played = ReadRaw(out);
  auto at = std::search(played.begin(), played.end(), block.begin(), block.end());
  ASSERT_NE(at, played.end()) << "the block was not played whole (" << played.size() << " samples written)";
  // Only silence before it.
  for (auto it = played.begin(); it != at; ++it) ASSERT_EQ(*it, 0);
  // A lower bound: more silence than the padding is accepted, less is not.
  EXPECT_GE(at - played.begin(), d.paddedSamples);
}

TEST(AudioDevice, AQueueThatGrowsTooLongLosesSamples) {
  if (!HasDriver("dummy")) GTEST_SKIP() << "this SDL has no dummy audio driver";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioDevice d;
  ASSERT_TRUE(AudioDeviceOpen(d));
  std::vector<int16_t> second(48000, 7);  // a whole second at once
  AudioDeviceQueue(d, second.data(), second.size());
  std::vector<int16_t> more(480, 7);
  AudioDeviceQueue(d, more.data(), more.size());
  // The first block is taken whole although it is a second long; the next 480 samples are then
  // refused whole, so the queued count stays at 48000.
  EXPECT_EQ(d.droppedSamples, 480);
  EXPECT_EQ(d.queuedSamples, 48000);
  AudioDeviceClose(d);
  unsetenv("SDL_AUDIODRIVER");
}

TEST(AudioDevice, NoSoundDeviceIsNotAnError) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  AudioDevice d;
  EXPECT_FALSE(AudioDeviceOpen(d));
  EXPECT_FALSE(d.open);
  std::vector<int16_t> block(100, 1);
  AudioDeviceQueue(d, block.data(), block.size());  // nothing happens
  EXPECT_EQ(d.queuedSamples, 0);
  // Closing must also work after an open that failed.
  AudioDeviceClose(d);
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace textshow
