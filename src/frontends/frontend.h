// The real machine under the emulated one. The emulated PC calls these few
// functions at its waits; each one switches on the frontend's kind over
// the records in frontend_records.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frontends/frame.h"

namespace textshow {

// Web is the page of the web player (built to WebAssembly, where the
// terminal, the window and export are not built).
enum class FrontendKind : uint8_t { Headless, Terminal, Window, Web, Export };

// The frontend's kind and the state of each frontend (frontend_records.h).
struct Frontend;

// The machine's hold on its frontend: the record on the heap, so that the
// emulated PC sees only this interface and not the records of the
// terminal, the window or the export. A new handle holds a headless
// frontend; a copy copies the record, as a value is copied.
struct FrontendHandle {
  FrontendHandle();
  FrontendHandle(const FrontendHandle& other);
  FrontendHandle& operator=(const FrontendHandle& other);
  ~FrontendHandle();
  Frontend& operator*() const { return *record; }
  Frontend* operator->() const { return record; }
  Frontend* record;
};

// Nanoseconds since the program started, on the frontend's clock.
int64_t FrontendNow(Frontend& f);

// Shows the frame (or records it, headless).
void FrontendPresent(Frontend& f, const Frame& frame);

// Lets time pass until deadlineNs (kNoDeadline: until input). forViewer
// marks the waits where the show waits for the viewer; keyboardEmpty says
// whether the emulated keyboard buffer is empty. Returns early with the
// input events that arrived. While the watch is active, a change to a
// watched file ends the wait as FilesChanged.
WaitOutcome FrontendWait(Frontend& f, int64_t deadlineNs, bool forViewer, bool keyboardEmpty);

// Tells the frontend what the show waits for, at the start of each wait
// for the viewer.
void FrontendViewerWait(Frontend& f, const ViewerWait& wait);

// Input that is already there, without letting time pass.
WaitOutcome FrontendPoll(Frontend& f);

// Gives the screen back to an ordinary console while a command runs, and
// takes it again afterwards.
void FrontendSuspend(Frontend& f);
void FrontendResume(Frontend& f);

// Whether the frontend runs on the real clock (waits are then chained on
// deadlines so that pacing does not drift).
bool FrontendRealClock(const Frontend& f);

// Whether the frontend keeps only the cells of the frames it is given (the
// headless frames file), so that a frame whose cells are the last one's
// need not be presented again.
bool FrontendRecordsCellsOnly(const Frontend& f);

// Whether the frontend watches the show's files (--watch), and a file the
// show read, to watch from now on.
bool FrontendWatchesFiles(const Frontend& f);
void FrontendWatchFile(Frontend& f, const std::string& path);

// Whether a human watches (RUN asks only such a viewer).
bool FrontendIsInteractive(const Frontend& f);

// Asks the viewer whether a show's command may run (an interactive
// frontend only; the others answer Skip).
RunAnswer FrontendAskRun(Frontend& f, std::string_view command);

// Gives the real screen and keyboard back as they were found, at the end of
// the run, before any message is printed. Safe to call more than once.
void FrontendClose(Frontend& f);

// Whether the frontend plays the show's audio on a sound device (it has one
// open). The emulated PC then renders audio and keeps waits short enough to
// feed it.
bool FrontendPlaysAudio(const Frontend& f);

// A block of audio (48 kHz, 16-bit mono) rendered up to the machine time
// now, to be played; a frontend without a sound device ignores it.
void FrontendPlayAudio(Frontend& f, const int16_t* samples, size_t count);

}  // namespace textshow
