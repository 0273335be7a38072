// The export frontend: the virtual clock and scripted input of a headless
// run, the pictures' timeline, and the encoder of each format.
#include "frontends/export/export.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "base/cp437.h"
#include "base/time_format.h"
#include "frontends/export/png.h"
#include "frontends/monotonic.h"
#include "frontends/page_name.h"

namespace textshow {

namespace {

constexpr int64_t kNsPerSecond = 1000000000;
constexpr int64_t kProgressPeriodNs = 200000000;  // of real time
constexpr int kCaughtSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile std::sig_atomic_t gCaughtSignal = 0;
struct sigaction gPreviousActions[std::size(kCaughtSignals)];
bool gCatching = false;

void OnSignal(int sig) { gCaughtSignal = sig; }

bool SameFrame(const Frame& a, const Frame& b) {
  return a.cells == b.cells && a.cursorRow == b.cursorRow && a.cursorColumn == b.cursorColumn &&
         a.cursorVisible == b.cursorVisible && a.border == b.border && a.mouseX == b.mouseX && a.mouseY == b.mouseY &&
         a.mouseVisible == b.mouseVisible && a.mono == b.mono;
}

void Fail(ExportState& e, const std::string& error) {
  if (!e.failed) e.error = error;
  e.failed = true;
}

void DrawGif(ExportState& e, const Frame& f, BlinkPhase phase, int64_t atNs) {
  DrawPicture(f, phase, e.options.picture, e.scratch, e.picture);
  std::string error;
  if (!GifPicture(e.gif, e.picture, atNs, error)) Fail(e, error);
  e.gifAny = true;
  e.gifLastNs = atNs;
  ++e.pictures;
}

// A GIF frame for the picture at atNs, at least minPeriodNs after the frame
// before; one that comes sooner is shown when its turn comes, unless a
// newer picture replaces it before then.
void OfferGif(ExportState& e, const Frame& f, BlinkPhase phase, int64_t atNs) {
  if (!e.gifAny) {
    DrawGif(e, f, phase, atNs);
    return;
  }
  int64_t due = e.gifLastNs + e.minPeriodNs;
  if (e.gifDeferred && due <= atNs) {
    e.gifDeferred = false;
    DrawGif(e, e.gifDeferredFrame, e.gifDeferredPhase, due);
    due = e.gifLastNs + e.minPeriodNs;
  }
  if (atNs >= due) {
    DrawGif(e, f, phase, atNs);
  } else {
    e.gifDeferred = true;
    e.gifDeferredFrame = f;
    e.gifDeferredPhase = phase;
  }
}

// Draws the video picture waiting for its frame and gives it to the encoder.
void SendVideoPicture(ExportState& e) {
  if (!e.videoPending) return;
  e.videoPending = false;
  DrawPictureRgb(e.videoFrame, e.videoPhase, e.options.picture, e.scratch, e.rgbPicture);
  std::string error;
  if (e.video && !VideoPicture(*e.video, e.rgbPicture.rgb.data(), e.videoNs, error)) Fail(e, error);
  ++e.pictures;
}

void FlushMarker(ExportState& e, int64_t beforeNs) {
  if (!e.markerPending || e.markerNs >= beforeNs) return;
  CastMarker(e.cast, e.markerNs, e.markerText);
  e.markerPending = false;
}

// The picture of the frame at the blink phase, shown from output time atNs
// on, to the encoder of a format that shows pictures over time.
void Offer(ExportState& e, const Frame& f, BlinkPhase phase, int64_t atNs) {
  switch (e.options.format) {
    case ExportFormat::Gif:
      OfferGif(e, f, phase, atNs);
      return;
    case ExportFormat::Cast:
      FlushMarker(e, atNs);
      CastFrame(e.cast, f, phase.textOn, atNs);
      ++e.pictures;
      return;
    case ExportFormat::Mp4:
    case ExportFormat::Webm:
      // A picture replaced within the same video frame is never shown: it
      // is not drawn either.
      if (e.videoPending && VideoFrameAt(atNs, e.options.fps) != VideoFrameAt(e.videoNs, e.options.fps))
        SendVideoPicture(e);
      e.videoPending = true;
      e.videoFrame = f;
      e.videoPhase = phase;
      e.videoNs = atNs;
      return;
    case ExportFormat::Png:
    case ExportFormat::Pdf:
    case ExportFormat::Wav:
    case ExportFormat::Html:
      return;
  }
}

// Gives the pictures of the blinking frame on display up to output time
// outNs: one at each change of the blink phase that the format shows.
void AdvanceTo(ExportState& e, int64_t outNs) {
  if (!e.haveFrame || outNs <= e.drawnOutNs) return;
  switch (e.options.format) {
    case ExportFormat::Gif:
    case ExportFormat::Mp4:
    case ExportFormat::Webm:
      if (FrameBlinks(e.frame))
        for (int64_t t = NextBlinkChangeNs(e.drawnOutNs); t < outNs; t = NextBlinkChangeNs(t))
          Offer(e, e.frame, BlinkPhaseAt(t), t);
      break;
    case ExportFormat::Cast:
      // The terminal's own cursor blinks by itself.
      if (FrameTextBlinks(e.frame))
        for (int64_t t = NextTextBlinkChangeNs(e.drawnOutNs); t < outNs; t = NextTextBlinkChangeNs(t))
          Offer(e, e.frame, BlinkPhaseAt(t), t);
      break;
    case ExportFormat::Png:
    case ExportFormat::Pdf:
    case ExportFormat::Wav:
    case ExportFormat::Html:
      break;
  }
  e.drawnOutNs = outNs;
}

// The blink phase of a page's still picture (--pages, --at :LABEL, a
// handout page): blinking text and the cursor shown, whatever half of the
// cycle the show happened to reach the wait in. A still caught in the off
// half would lose its blinking text altogether.
constexpr BlinkPhase kPagePhase{};

// Writes the picture of the frame on display at the blink phase as one PNG
// file: OUT itself, or the next page's file.
void WritePngPicture(ExportState& e, BlinkPhase phase, bool page) {
  DrawPicture(e.frame, phase, e.options.picture, e.scratch, e.picture);
  std::string error;
  if (page) {
    OutputFile f;
    std::string name = PageFileName(e.options.path, e.pagesWritten + 1);
    if (!OpenOutputFile(f, name, error) || !WritePng(f.file, e.picture, error)) {
      Fail(e, error);
      return;
    }
    bool ok = std::fflush(f.file) == 0 && !std::ferror(f.file);
    ok = std::fclose(f.file) == 0 && ok;
    f.file = nullptr;
    if (!ok) {
      Fail(e, "cannot write " + name);
      return;
    }
    e.pageFiles.push_back(std::move(f));
    ++e.pagesWritten;
  } else if (!WritePng(e.out.file, e.picture, error)) {
    Fail(e, error);
  }
  ++e.pictures;
}

// The --at MS picture, once the show has passed that time.
void CheckAtTime(ExportState& e, int64_t nowNs) {
  if (e.options.format != ExportFormat::Png || !e.options.atNs || e.stop == ExportStop::Done || !e.haveFrame) return;
  if (nowNs <= *e.options.atNs) return;
  WritePngPicture(e, BlinkPhaseAt(ExportOutputTime(e, *e.options.atNs)), false);
  e.stop = ExportStop::Done;
}

std::string FormatSize(int64_t bytes) {
  char buf[32];
  if (bytes >= 1000000)
    std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / 1e6);
  else
    std::snprintf(buf, sizeof buf, "%.0f kB", static_cast<double>(bytes) / 1e3);
  return buf;
}

int64_t OutputSize(const ExportState& e) {
  struct stat st{};
  if (!e.out.tempPath.empty() && stat(e.out.tempPath.c_str(), &st) == 0) return st.st_size;
  return 0;
}

void ShowProgress(ExportState& e, int64_t show, bool force) {
  if (!e.options.progress) return;
  int64_t real = MonotonicNs();
  if (!force && real - e.lastProgressNs < kProgressPeriodNs) return;
  e.lastProgressNs = real;
  double elapsed = static_cast<double>(real - e.realStartNs) / 1e9;
  char line[200];
  int n = std::snprintf(line, sizeof line, "\r\x1b[Kexport: %.1f s of show, %llu pictures, %s, %.0f x real time",
                        static_cast<double>(show) / 1e9, static_cast<unsigned long long>(e.pictures),
                        FormatSize(OutputSize(e)).c_str(), elapsed > 0 ? static_cast<double>(show) / 1e9 / elapsed : 0.0);
  std::string text(line, static_cast<size_t>(std::max(0, n)));
  if (e.options.totalNs && *e.options.totalNs > 0) {
    int filled = static_cast<int>(std::min<int64_t>(20, show * 20 / *e.options.totalNs));
    text += "  [" + std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(20 - filled), '.') + "]";
  }
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
  e.progressShown = true;
}


}  // namespace

std::string PageFileName(const std::string& out, int page) {
  std::filesystem::path p(out);
  char number[16];
  std::snprintf(number, sizeof number, "-%03d", page);
  std::filesystem::path name = p.parent_path() / (p.stem().string() + number + p.extension().string());
  return name.string();
}

int64_t ExportOutputTime(const ExportState& e, int64_t showNs) {
  int64_t still = std::max<int64_t>(0, showNs - e.changeShowNs);
  if (e.options.idleLimitNs) still = std::min(still, *e.options.idleLimitNs);
  return e.changeOutNs + static_cast<int64_t>(std::llround(static_cast<double>(still) / e.options.speed));
}

bool ExportOpen(ExportState& e, const ExportOptions& o, std::string& error) {
  e.options = o;
  e.realStartNs = e.lastProgressNs = MonotonicNs();
  e.minPeriodNs = std::max<int64_t>(20000000, (kNsPerSecond + o.fpsCap - 1) / std::max(1, o.fpsCap));
  if (!CheckOutputFolder(o.path, error)) return false;
  switch (o.format) {
    case ExportFormat::Gif: {
      if (!OpenOutputFile(e.out, o.path, error)) return false;
      GifOptions go;
      PictureSize(o.picture, go.width, go.height);
      go.loop = o.loop;
      go.colours = PictureColours(o.picture);
      return GifOpen(e.gif, e.out.file, go, error);
    }
    case ExportFormat::Png:
      if (o.pages) return true;  // each page has its own file
      return OpenOutputFile(e.out, o.path, error);
    case ExportFormat::Cast: {
      if (!OpenOutputFile(e.out, o.path, error)) return false;
      CastOptions co;
      co.tier = o.colors;
      co.title = o.title;
      if (!CastOpen(e.cast, e.out.file, co)) {
        error = "cannot write " + o.path;
        return false;
      }
      return true;
    }
    case ExportFormat::Wav:
      if (!OpenOutputFile(e.out, o.path, error)) return false;
      std::fclose(e.out.file);  // the WAV writer opens it by name
      e.out.file = nullptr;
      if (!WavOpen(e.wav, e.out.tempPath, 48000)) {
        error = "cannot write " + o.path;
        return false;
      }
      return true;
    case ExportFormat::Mp4:
    case ExportFormat::Webm: {
      if (!OpenOutputFile(e.out, o.path, error)) return false;
      std::fclose(e.out.file);  // the encoder opens it by name
      e.out.file = nullptr;
      VideoOptions vo;
      vo.path = e.out.tempPath;
      vo.webm = o.format == ExportFormat::Webm;
      PictureSize(o.picture, vo.width, vo.height);
      vo.scale = o.picture.scale;
      vo.fps = o.fps;
      vo.crf = o.crf;
      vo.sampleRate = 48000;
      e.video = std::make_shared<VideoEncoder>();
      return VideoOpen(*e.video, vo, error);
    }
    case ExportFormat::Pdf: {
      if (!OpenOutputFile(e.out, o.path, error)) return false;
      std::fclose(e.out.file);  // cairo opens it by name
      e.out.file = nullptr;
      HandoutOptions ho;
      ho.path = e.out.tempPath;
      ho.title = o.title;
      PictureSize(o.picture, ho.width, ho.height);
      e.handout = std::make_shared<Handout>();
      return HandoutOpen(*e.handout, ho, error);
    }
    case ExportFormat::Html:
      break;
  }
  error = std::string("export to ") + ExportFormatName(o.format) + " is not available in this build of textshow";
  return false;
}

namespace {

// A hash (FNV-1a) of the page as the viewer sees it, without the pointer
// and the cursor, in both phases of blinking text. The cells themselves
// are no measure: the same page drawn again can differ in what does not
// show (a blank's foreground colour, which the console's colour at a CLS
// decides: a show's first CLS blanks in light grey, a later one in the
// colour the last PRINT left).
uint64_t PageLook(ExportState& e, const Frame& frame) {
  Frame page = frame;
  page.mouseVisible = false;
  page.cursorVisible = false;
  const bool blinks = FrameHasBlinkingText(page);
  uint64_t h = 1469598103934665603ull;
  for (int phase = 0; phase < (blinks ? 2 : 1); ++phase) {
    std::vector<uint8_t>& pixels = e.lookPixels[static_cast<size_t>(phase)];
    pixels.resize(static_cast<size_t>(kRasterWidth) * kRasterHeight);
    BlinkPhase at;
    at.textOn = phase == 0;
    RasterizeIndexedInto(page, at, e.lookDrawn[static_cast<size_t>(phase)], pixels.data(), kRasterWidth, 0, 0);
    for (uint8_t p : pixels) h = (h ^ p) * 1099511628211ull;
  }
  h = (h ^ (page.mono ? 1u : 0u)) * 1099511628211ull;
  return h;
}

}  // namespace

void ExportPresent(ExportState& e, HeadlessState& h, const Frame& frame) {
  if (e.haveFrame && SameFrame(frame, e.frame)) return;
  int64_t now = HeadlessNow(h);
  CheckAtTime(e, now);
  int64_t out = e.haveFrame ? ExportOutputTime(e, now) : 0;
  AdvanceTo(e, out);
  e.frame = frame;
  e.haveFrame = true;
  e.changeShowNs = now;
  e.changeOutNs = out;
  e.viewerNoted = false;
  Offer(e, frame, BlinkPhaseAt(out), out);
}

WaitOutcome ExportWait(ExportState& e, HeadlessState& h, int64_t deadlineNs, bool forViewer, bool keyboardEmpty) {
  WaitOutcome out;
  if (gCaughtSignal != 0 && e.stop == ExportStop::None) {
    e.stop = ExportStop::Interrupted;
    e.signal = gCaughtSignal;
  }
  if (e.stop != ExportStop::None || e.failed) {
    // Ends the show here: the file is complete (or is thrown away).
    out.end = WaitEnd::StopReached;
    return out;
  }
  int64_t target = deadlineNs;
  bool advancing = false;
  if (forViewer && keyboardEmpty && deadlineNs == kNoDeadline && h.nextUntimed >= h.untimed.size() &&
      e.options.advanceNs > 0) {
    switch (e.viewer.kind) {
      case ViewerWaitKind::Wait:
      case ViewerWaitKind::Pause:
      case ViewerWaitKind::Sleep:
        advancing = true;
        target = std::max(HeadlessNow(h), e.viewerSinceNs + e.options.advanceNs);
        break;
      case ViewerWaitKind::Input:
        break;  // a menu's choice is the show's own: it must come from --keys
    }
  }
  out = HeadlessWait(h, target, forViewer, keyboardEmpty);
  switch (out.end) {
    case WaitEnd::Reached:
      if (advancing && out.events.empty() && HeadlessNow(h) >= target) {
        out.events.push_back(GoOnKey(e.viewer.kind));
        if (e.viewer.kind == ViewerWaitKind::Wait)
          e.advancedWaits.emplace(e.viewer.line, e.viewer.page, PageLook(e, e.frame));
      }
      break;
    case WaitEnd::NoInputLeft:
      e.stop = ExportStop::NoInputLeft;
      break;
    case WaitEnd::StopReached:
      e.stop = ExportStop::StopAfter;
      break;
    case WaitEnd::FilesChanged:
      break;  // nothing is watched in an export
  }
  CheckAtTime(e, HeadlessNow(h));
  ShowProgress(e, HeadlessNow(h), false);
  return out;
}

void ExportViewerWait(ExportState& e, HeadlessState& h, const ViewerWait& wait) {
  e.viewer = wait;
  int64_t now = HeadlessNow(h);
  e.viewerSinceNs = now;
  // Paging on from the last page starts the script again, and a WAIT with
  // a GOTO back loops: with no key but the export's own, the show would
  // come round to the same WAIT for ever, so the export ends there. (Only
  // WAIT: a PAUSE in a DOLOOP comes back to the same line by design.)
  // The page it came back to is in the file already: it is not noted again.
  if (wait.kind == ViewerWaitKind::Wait && e.options.advanceNs > 0 && e.stop == ExportStop::None && e.haveFrame &&
      e.advancedWaits.count({wait.line, wait.page, PageLook(e, e.frame)}) > 0) {
    e.stop = ExportStop::CameRound;
    return;
  }
  if (e.viewerNoted || !e.haveFrame) return;
  e.viewerNoted = true;
  // A page is a label with what it shows: the pointer coming and going,
  // or the next wait on the same screen, is not a page of its own.
  const uint64_t look = PageLook(e, e.frame);
  if (e.pagesNoted > 0 && wait.page == e.notedPage && look == e.notedLook) return;
  ++e.pagesNoted;
  e.notedPage = wait.page;
  e.notedLook = look;
  int64_t out = ExportOutputTime(e, now);
  switch (e.options.format) {
    case ExportFormat::Cast:
      AdvanceTo(e, out);
      e.markerPending = true;
      e.markerNs = out;
      e.markerText = PageName(wait.page);
      break;
    case ExportFormat::Png:
      if (e.options.pages) {
        WritePngPicture(e, kPagePhase, true);
      } else if (!e.options.atPage.empty() && e.stop != ExportStop::Done && SamePage(wait.page, e.options.atPage)) {
        WritePngPicture(e, kPagePhase, false);
        e.stop = ExportStop::Done;
      }
      break;
    case ExportFormat::Pdf: {
      DrawPictureRgb(e.frame, kPagePhase, e.options.picture, e.scratch, e.rgbPicture);
      EnlargeRgb(e.rgbPicture, e.options.picture.scale, e.rgb);
      std::string error;
      if (e.handout && !HandoutPage(*e.handout, e.rgb.data(), error)) Fail(e, error);
      ++e.pagesWritten;
      ++e.pictures;
      break;
    }
    case ExportFormat::Gif:
    case ExportFormat::Mp4:
    case ExportFormat::Webm:
    case ExportFormat::Wav:
    case ExportFormat::Html:
      break;
  }
}

bool ExportTakesAudio(const ExportState& e) { return e.video != nullptr; }

void ExportAudio(ExportState& e, const int16_t* samples, size_t count) {
  std::string error;
  if (e.video && !e.failed && !VideoAudio(*e.video, samples, count, error)) Fail(e, error);
}

bool ExportFinish(ExportState& e, HeadlessState& h, std::string& error) {
  int64_t now = HeadlessNow(h);
  int64_t end = e.haveFrame ? ExportOutputTime(e, now) : 0;
  AdvanceTo(e, end);
  bool ok = !e.failed;
  if (!ok) error = e.error;
  switch (e.options.format) {
    case ExportFormat::Gif:
      if (e.gifDeferred) {
        // The last change came too soon to get a frame of its own before
        // the end: it takes the place of the frame before it.
        DrawPicture(e.gifDeferredFrame, e.gifDeferredPhase, e.options.picture, e.scratch, e.gif.pending);
        e.gifDeferred = false;
      }
      if (!e.haveFrame && ok) {
        error = "the show ended before it showed anything";
        ok = false;
      }
      if (ok && !GifClose(e.gif, end, error)) ok = false;
      GifAbandon(e.gif);
      break;
    case ExportFormat::Cast:
      FlushMarker(e, end + 1);
      if (!CastClose(e.cast, end) && ok) {
        error = "cannot write " + e.options.path;
        ok = false;
      }
      break;
    case ExportFormat::Png:
      if (!ok || e.options.pages) break;
      if (e.options.atNs && e.stop != ExportStop::Done) {
        if (*e.options.atNs > now) {
          error = "the show ended at " + FormatMilliseconds(now) + " ms, before --at " +
                  FormatMilliseconds(*e.options.atNs);
          ok = false;
          break;
        }
        CheckAtTime(e, now + 1);
        if (e.stop != ExportStop::Done) {
          // No frame ever came, so no picture was written.
          error = "the show ended before it showed anything";
          ok = false;
          break;
        }
      } else if (!e.options.atPage.empty() && e.stop != ExportStop::Done) {
        error = "the show never waited on the page " + e.options.atPage;
        ok = false;
        break;
      } else if (!e.options.atNs && e.options.atPage.empty()) {
        if (!e.haveFrame) {
          error = "the show ended before it showed anything";
          ok = false;
          break;
        }
        WritePngPicture(e, BlinkPhaseAt(end), false);  // the screen the show ended on
      }
      if (e.failed) {
        error = e.error;
        ok = false;
      }
      break;
    case ExportFormat::Wav:
      if (!WavClose(e.wav) && ok) {
        error = "cannot write " + e.options.path;
        ok = false;
      }
      break;
    case ExportFormat::Mp4:
    case ExportFormat::Webm:
      if (e.video) {
        SendVideoPicture(e);
        if (ok && e.failed) {
          error = e.error;
          ok = false;
        }
        std::string closeError;
        bool closed = ok && VideoClose(*e.video, end, closeError);
        if (ok && !closed) {
          error = closeError;
          ok = false;
        }
        e.video.reset();
      }
      break;
    case ExportFormat::Pdf:
      if (e.handout) {
        std::string closeError;
        if (ok && e.pagesWritten == 0) {
          error = "the show never waited for the viewer: the handout has no page";
          ok = false;
        }
        bool closed = HandoutClose(*e.handout, closeError);
        if (ok && !closed) {
          error = closeError;
          ok = false;
        }
        e.handout.reset();
      }
      break;
    case ExportFormat::Html:
      break;
  }
  if (e.progressShown) {
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    e.progressShown = false;
  }
  if (!ok) {
    ExportAbandon(e);
    return false;
  }
  if (e.options.format == ExportFormat::Png && e.options.pages && e.pageFiles.empty()) {
    error = "the show never waited for the viewer: there are no pages";
    return false;
  }
  if (!e.out.tempPath.empty() && !CommitOutputFile(e.out, error)) {
    ExportAbandon(e);
    return false;
  }
  for (OutputFile& f : e.pageFiles) {
    if (!CommitOutputFile(f, error)) {
      ExportAbandon(e);
      return false;
    }
  }
  return true;
}

void ExportAbandon(ExportState& e) {
  GifAbandon(e.gif);
  if (e.video) {
    std::string ignored;
    VideoClose(*e.video, 0, ignored);
    e.video.reset();
  }
  if (e.handout) {
    std::string ignored;
    HandoutClose(*e.handout, ignored);
    e.handout.reset();
  }
  if (e.wav.file) WavClose(e.wav);
  DiscardOutputFile(e.out);
  for (OutputFile& f : e.pageFiles) DiscardOutputFile(f);
}

void ExportCatchSignals() {
  if (gCatching) return;
  gCaughtSignal = 0;
  struct sigaction sa{};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (size_t i = 0; i < std::size(kCaughtSignals); ++i) sigaction(kCaughtSignals[i], &sa, &gPreviousActions[i]);
  gCatching = true;
}

void ExportReleaseSignals() {
  if (!gCatching) return;
  for (size_t i = 0; i < std::size(kCaughtSignals); ++i) sigaction(kCaughtSignals[i], &gPreviousActions[i], nullptr);
  gCatching = false;
}

}  // namespace textshow
