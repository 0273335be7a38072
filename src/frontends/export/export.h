// The export frontend: the headless run (virtual clock, --keys) feeding an
// encoder. It turns the frames the show presents into pictures over output
// time (blinking as the display blinks, stills shortened, time scaled),
// presses the key that goes on where the show waits for the viewer and no
// key is left, and writes the file as the show plays: nothing but the
// latest picture or two is ever held.
#pragma once

#include <array>
#include <csignal>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "frontends/export/cast.h"
#include "frontends/export/format.h"
#include "frontends/export/gif.h"
#include "frontends/export/output_file.h"
#include "frontends/export/pdf.h"
#include "frontends/export/picture.h"
#include "frontends/export/video.h"
#include "frontends/frame.h"
#include "frontends/headless.h"
#include "frontends/raster.h"
#include "frontends/terminal_colors.h"
#include "frontends/wav_writer.h"

namespace textshow {

struct ExportOptions {
  ExportFormat format = ExportFormat::Gif;
  std::string path;     // OUT
  std::string title;    // the show's name (UTF-8)
  PictureOptions picture;
  int64_t advanceNs = 4000000000;       // --advance (0: off)
  double speed = 1;                     // --speed
  std::optional<int64_t> idleLimitNs;   // --idle-limit
  int fpsCap = 50;                      // --fps-cap (GIF)
  int loop = 0;                         // --loop (GIF): plays, 0 for ever
  std::optional<int64_t> atNs;          // --at MS (PNG)
  std::string atPage;                   // --at :LABEL (PNG)
  bool pages = false;                   // --pages (PNG)
  ColorTier colors = ColorTier::TrueColor;  // --colors (asciicast)
  int fps = 60;                         // --fps (MP4, WebM)
  std::optional<int> crf;               // --crf (MP4, WebM)
  bool progress = false;                // a progress line on standard error
  std::optional<int64_t> totalNs;       // the show time the run is capped at, for the progress bar
};

// How the run of an export ended, besides the show's own status.
enum class ExportStop : uint8_t {
  None,         // the show ended by itself
  StopAfter,    // --stop-after was reached
  Done,         // the picture asked for is written: the rest is not needed
  NoInputLeft,  // the show waits for the viewer and no key is left
  Interrupted,  // a signal came
  CameRound,    // the show came back to a WAIT it was advanced past, showing the same: it would play for ever
};

// The export's own state; the virtual clock and the --keys events are the
// headless frontend's (HeadlessState), which every function here is given.
struct ExportState {
  ExportOptions options;
  // The frame on display since the last change, and when it came, in show
  // time and in output time.
  bool haveFrame = false;
  Frame frame;
  int64_t changeShowNs = 0;
  int64_t changeOutNs = 0;
  int64_t drawnOutNs = 0;   // pictures are given up to this output time
  // GIF pacing: frames at least minPeriodNs apart; a picture that comes
  // sooner waits for its turn (and is replaced by a newer one meanwhile).
  int64_t minPeriodNs = 20000000;
  bool gifAny = false;
  int64_t gifLastNs = 0;
  bool gifDeferred = false;
  Frame gifDeferredFrame;
  BlinkPhase gifDeferredPhase;
  // The waits for the viewer.
  ViewerWait viewer;
  int64_t viewerSinceNs = 0;
  bool viewerNoted = false;  // the page on display was noted (a marker, a PNG page)
  std::string notedPage;     // the label and the look (PageLook) of the page noted last
  uint64_t notedLook = 0;
  int pagesNoted = 0;
  // The WAITs the export went on from, each with how its page looked: coming
  // back to one of them, looking the same, means the show plays round for ever.
  std::set<std::tuple<int, std::string, uint64_t>> advancedWaits;
  // The page drawn for PageLook, in each phase of blinking text.
  std::array<std::vector<uint8_t>, 2> lookPixels;
  std::array<std::vector<uint32_t>, 2> lookDrawn;
  // asciicast: the marker of the latest page, written once time moves on
  // (of pages shown at the same moment, only the last one was seen).
  bool markerPending = false;
  int64_t markerNs = 0;
  std::string markerText;
  int pagesWritten = 0;
  std::vector<OutputFile> pageFiles;  // --pages: complete, renamed at the end
  ExportStop stop = ExportStop::None;
  int signal = 0;            // the signal that interrupted the run
  // The file and its encoder.
  OutputFile out;
  GifWriter gif;
  CastWriter cast;
  WavWriter wav;  // the WAV format: the audio timeline writes it
  // MP4 and WebM; the PDF handout. Shared, so that the record stays
  // copyable (a copied machine never exports).
  std::shared_ptr<VideoEncoder> video;
  std::shared_ptr<Handout> handout;
  std::vector<uint8_t> rgb;  // the picture as RGB, enlarged (PDF)
  RgbImage rgbPicture;       // the picture as RGB before enlarging (video, PDF)
  // Video: the latest picture, drawn once a later one falls in another frame.
  bool videoPending = false;
  Frame videoFrame;
  BlinkPhase videoPhase;
  int64_t videoNs = 0;
  PictureScratch scratch;
  IndexedPicture picture;
  uint64_t pictures = 0;     // pictures given to the encoder
  bool failed = false;
  std::string error;
  // Progress.
  int64_t realStartNs = 0;
  int64_t lastProgressNs = 0;
  bool progressShown = false;
};

// Opens the output (a temporary file beside OUT) and starts the encoder.
// False with a reason.
bool ExportOpen(ExportState& e, const ExportOptions& o, std::string& error);

void ExportPresent(ExportState& e, HeadlessState& h, const Frame& frame);
WaitOutcome ExportWait(ExportState& e, HeadlessState& h, int64_t deadlineNs, bool forViewer, bool keyboardEmpty);
void ExportViewerWait(ExportState& e, HeadlessState& h, const ViewerWait& wait);

// Ends the output at the show time now and renames the file(s) into place.
// False with a reason (nothing is left under OUT's name then).
bool ExportFinish(ExportState& e, HeadlessState& h, std::string& error);

// Whether the export takes the show's sound (video), and a block of it,
// following the blocks before from show time 0.
bool ExportTakesAudio(const ExportState& e);
void ExportAudio(ExportState& e, const int16_t* samples, size_t count);

// Throws the unfinished output away.
void ExportAbandon(ExportState& e);

// While the export runs, SIGINT, SIGTERM, SIGHUP and SIGQUIT end the run at its next
// wait (ExportStop::Interrupted) instead of ending the program at once, so
// that the temporary file is removed.
void ExportCatchSignals();
void ExportReleaseSignals();

// Output time for a show time, with --speed and --idle-limit applied to
// the stretch since the last change of the frame.
int64_t ExportOutputTime(const ExportState& e, int64_t showNs);

// The file names --pages writes for OUT: OUT without its extension, a dash,
// the page number in three digits (more when needed), the extension.
std::string PageFileName(const std::string& out, int page);

}  // namespace textshow
