// The slide and push transitions: the new page enters from an edge and the
// part already visible moves a row or column further each step. The
// scrolls push what the display shows aside; the blanks they leave are
// always covered by the same step's copy.
#include "console/regions.h"
#include "screens/effects/draw.h"

namespace textshow {

// The page enters from the left three columns a step. Kept: the old
// content to its right is pushed only one column a step, so the page
// overruns it.
void SlideInFromLeft(Machine& m, const EffectPages& p) {
  for (int b = 2; b <= 80; b += 3) {
    ScrollRegionRight(m, 1, b - 1, 25, 80, 1, 0);
    ShowPageFrom(m, NewPage(p), 1, 81 - b, 1, 1, 25, b);
    StepPause(m, 10, p.effectDelay);
  }
}

// The page enters from the right, five columns at the first step and then
// three a step; the old content is pushed one column a step to the left.
void SlideInFromRight(Machine& m, const EffectPages& p) {
  for (int b = 76; b >= 1; b -= 3) {
    ScrollRegionLeft(m, 1, 1, 25, b + 2, 1, 0);
    ShowPageFrom(m, NewPage(p), 1, 1, 1, b, 25, 80);
    StepPause(m, 10, p.effectDelay);
  }
}

// The page rises one row a step over the old content, which stays put.
void SlideUpFromBottom(Machine& m, const EffectPages& p) {
  for (int b = 25; b >= 2; --b) {
    ShowPageFrom(m, NewPage(p), 1, 1, b, 1, 25, 80);
    StepPause(m, 15, p.effectDelay);
  }
  CopyWholePage(m, NewPage(p));
}

// The page comes down one row a step over the old content.
void SlideDownFromTop(Machine& m, const EffectPages& p) {
  for (int b = 1; b <= 24; ++b) {
    ShowPageFrom(m, NewPage(p), 26 - b, 1, 1, 1, b, 80);
    StepPause(m, 15, p.effectDelay);
  }
  CopyWholePage(m, NewPage(p));
}

// The left half rises from the bottom while the right half is wiped
// downwards in place.
void SplitLeftUpRightDown(Machine& m, const EffectPages& p) {
  for (int k = 25; k >= 1; --k) {
    ShowPageFrom(m, NewPage(p), 1, 1, k, 1, 25, 40);
    CopyPage(m, NewPage(p), 1, 41, 26 - k, 80);
    StepPause(m, 20, p.effectDelay);
  }
  CopyWholePage(m, NewPage(p));
}

// The left half wiped downwards in place while the right half rises.
void SplitLeftDownRightUp(Machine& m, const EffectPages& p) {
  for (int k = 1; k <= 25; ++k) {
    CopyPage(m, NewPage(p), 1, 1, k, 40);
    ShowPageFrom(m, NewPage(p), 1, 41, 26 - k, 41, 25, 80);
    StepPause(m, 20, p.effectDelay);
  }
  CopyWholePage(m, NewPage(p));
}

// The rising page pushes the old screen up and off the top.
void PushUp(Machine& m, const EffectPages& p) {
  for (int k = 25; k >= 2; --k) {
    ScrollRegionUp(m, 1, 1, k, 80, 1, 0);
    ShowPageFrom(m, NewPage(p), 1, 1, k, 1, 25, 80);
    StepPause(m, 10, p.effectDelay);
  }
  CopyWholePage(m, NewPage(p));
}

// The descending page pushes the old screen down and off the bottom.
void PushDown(Machine& m, const EffectPages& p) {
  for (int k = 1; k <= 24; ++k) {
    ScrollRegionDown(m, k, 1, 25, 80, 1, 0);
    ShowPageFrom(m, NewPage(p), 26 - k, 1, 1, 1, k, 80);
    StepPause(m, 10, p.effectDelay);
  }
  CopyWholePage(m, NewPage(p));
}

}  // namespace textshow
