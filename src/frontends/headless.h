// The headless frontend: a virtual clock (or the real one with --realtime),
// input from a list of events, and frames written as JSON Lines.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/frame.h"

namespace textshow {

// One entry of --keys: an event, delivered at a virtual time or, without
// one, when the show next waits for the viewer.
struct ScheduledEvent {
  std::optional<int64_t> atNs;
  InputEvent event;
};

// Parses a --keys list ("Enter,@1500:Esc,MouseLeft"). On a bad entry it
// returns nothing and puts the reason into error.
std::optional<std::vector<ScheduledEvent>> ParseKeyList(std::string_view list, std::string& error);

// The input event a key name stands for (Esc, Enter, PgDn, F1, a single
// printable character, MouseLeft ...).
std::optional<InputEvent> KeyNameEvent(std::string_view name);

// The key that goes on where a show waits for the viewer, for a run that
// plays a show by itself: PgDn (the next page) at WAIT, the space bar at
// PAUSE and SLEEP (an INPUT menu's choice is the show's own: the space bar
// only stands in for it).
InputEvent GoOnKey(ViewerWaitKind kind);

struct HeadlessState {
  bool realtime = false;
  int64_t nowNs = 0;            // the virtual clock
  // Tests of the pacing: the virtual clock stands for a real one whose
  // every wake-up comes this much after its deadline.
  int64_t simulatedLateNs = 0;
  int64_t realOriginNs = 0;     // CLOCK_MONOTONIC at the start (realtime)
  std::vector<InputEvent> untimed;
  size_t nextUntimed = 0;
  std::vector<ScheduledEvent> timed;  // sorted by time, ties in list order
  size_t nextTimed = 0;
  std::optional<int64_t> stopAfterNs;
  std::FILE* frames = nullptr;  // --frames, not owned
  std::array<uint16_t, kFrameCells> lastRecorded{};
  bool anyRecorded = false;
  std::string recordedHex;      // lastRecorded in hex, updated cell by cell
};

// Sets up the state from the parsed event list.
void HeadlessSetEvents(HeadlessState& h, const std::vector<ScheduledEvent>& events);

int64_t HeadlessNow(HeadlessState& h);
void HeadlessPresent(HeadlessState& h, const Frame& frame);
WaitOutcome HeadlessWait(HeadlessState& h, int64_t deadlineNs, bool forViewer, bool keyboardEmpty);
WaitOutcome HeadlessPoll(HeadlessState& h);

// One line of the frames file: {"t": ..., "cells": "..."}.
std::string FrameJsonLine(int64_t atNs, const std::array<uint16_t, kFrameCells>& cells);

}  // namespace textshow
