// The WAV writer: a RIFF header with one fmt chunk and one data chunk.
#include "frontends/wav_writer.h"

#include <unistd.h>

#include <algorithm>
#include <array>

namespace textshow {

namespace {

constexpr uint32_t kHeaderBytes = 44;

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

std::array<uint8_t, kHeaderBytes> Header(int rate, uint64_t samples) {
  // The 32-bit size fields cannot describe more than about 4 GiB of data;
  // a longer run keeps the largest even size they hold.
  uint64_t data = std::min<uint64_t>(samples * 2, 0xFFFFFFFEull - kHeaderBytes);
  std::array<uint8_t, kHeaderBytes> h{};
  std::copy_n("RIFF", 4, h.begin());
  Put32(&h[4], static_cast<uint32_t>(data + kHeaderBytes - 8));
  std::copy_n("WAVEfmt ", 8, h.begin() + 8);
  Put32(&h[16], 16);                               // fmt chunk size
  Put16(&h[20], 1);                                // PCM
  Put16(&h[22], 1);                                // mono
  Put32(&h[24], static_cast<uint32_t>(rate));
  Put32(&h[28], static_cast<uint32_t>(rate) * 2);  // bytes a second
  Put16(&h[32], 2);                                // bytes a frame
  Put16(&h[34], 16);                               // bits a sample
  std::copy_n("data", 4, h.begin() + 36);
  Put32(&h[40], static_cast<uint32_t>(data));
  return h;
}

}  // namespace

bool WavOpen(WavWriter& w, const std::string& path, int rate) {
  w = WavWriter{};
  w.rate = rate;
  if (path == "-") {
    int fd = dup(STDOUT_FILENO);
    w.file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!w.file && fd >= 0) close(fd);
    w.stream = true;
  } else {
    w.file = std::fopen(path.c_str(), "wb");
  }
  if (!w.file) return false;
  auto h = Header(rate, w.stream ? UINT64_MAX / 4 : 0);
  if (std::fwrite(h.data(), 1, h.size(), w.file) != h.size()) w.failed = true;
  return true;
}

void WavWrite(WavWriter& w, const int16_t* samples, size_t count) {
  if (!w.file || count == 0) return;
  std::array<uint8_t, 4096> bytes;
  size_t done = 0;
  while (done < count) {
    size_t n = std::min(count - done, bytes.size() / 2);
    for (size_t i = 0; i < n; ++i) Put16(&bytes[2 * i], static_cast<uint16_t>(samples[done + i]));
    if (std::fwrite(bytes.data(), 1, 2 * n, w.file) != 2 * n) w.failed = true;
    done += n;
  }
  w.samples += count;
}

bool WavClose(WavWriter& w) {
  if (!w.file) return !w.failed;
  auto h = Header(w.rate, w.samples);
  if (w.stream) {
    if (std::fclose(w.file) != 0) w.failed = true;
    w.file = nullptr;
    return !w.failed;
  }
  if (std::fseek(w.file, 0, SEEK_SET) != 0 || std::fwrite(h.data(), 1, h.size(), w.file) != h.size())
    w.failed = true;
  if (std::fclose(w.file) != 0) w.failed = true;
  w.file = nullptr;
  return !w.failed;
}

}  // namespace textshow
