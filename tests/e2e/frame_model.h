// What a frame of the real program must show, worked out from the program's own shape field:
// the random source starts from the same state in every run, so replaying the same ticks
// here gives the shapes the program draws. A capture of the window is then compared at
// probe points where the answer is certain (inside a shape, just outside it, and on the
// background between shapes), skipping edge pixels whose rounding belongs to GDI.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "field/animation_settings.h"
#include "field/shape_field.h"
#include "tests/support/pixels.h"
#include "tests/support/window_helpers.h"

struct DrawnShape {
    Rect bounds;
    COLORREF colour;
    int penWidth;
};

// The program's shape field replayed from process start.
class FieldReplay {
  public:
    FieldReplay();

    // One timer tick of the program.
    void Tick(int density);
    // What the program does when the settings dialog reopened from the menu is left.
    void RequestScatter();
    std::vector<DrawnShape> Shapes(int density) const;

  private:
    std::unique_ptr<ShapeField> field_;
    uint32_t randomState_;
};

struct FrameExpectation {
    ShapeKind kind;
    std::vector<DrawnShape> shapes;
    // The background picture as the program loads it (1024 x 768); empty for none, which
    // leaves the background black.
    Pixels background;
};

struct FrameCheck {
    int compared = 0;     // probe points compared with the capture
    int shapePixels = 0;  // of those, the points that had to show a shape's colour
    std::vector<std::string> mismatches;

    bool Matches() const { return mismatches.empty() && shapePixels > 0; }
    std::string Describe() const;
};

// Compares the probe points of `expected` with `client`, a capture of the main window's
// client area. Points inside `hidden` (client coordinates, e.g. a dialog over the window)
// and outside the capture are not compared.
FrameCheck CheckFrame(const Pixels& client, const FrameExpectation& expected,
                      const std::vector<RECT>& hidden = {});

// Captures with `capture()`, one every `stepMs`, until a capture shows `expected` by
// CheckFrame's rule (`hidden` left out), for up to `timeoutMs`; leaves the last capture and its
// check in `*shown` and `*check`. True when one did.
template <typename Capture>
bool WaitForFrame(Capture capture, const FrameExpectation& expected,
                  const std::vector<RECT>& hidden, DWORD timeoutMs, DWORD stepMs, Pixels* shown,
                  FrameCheck* check) {
    return WaitFor(
        [&] {
            *shown = capture();
            *check = CheckFrame(*shown, expected, hidden);
            return check->Matches();
        },
        timeoutMs, stepMs);
}

// The end of a wait for a frame: keeps its last capture, `shown`, as the artefact `artefact`;
// a failure naming the artefact and what `check` found differing when the frame never showed
// (`seen` false).
::testing::AssertionResult FrameShown(bool seen, const Pixels& shown, const FrameCheck& check,
                                      const std::string& artefact);

// The same comparison for a capture that shows the 1024 x 768 scene scaled into `scene`
// (capture coordinates): each probe is looked up at the centre of its scaled pixel, and only
// where the model is certain of the probe's neighbours too, as every edge of the scaled scene
// lands on the nearest pixel (scaled down, as far around the probe as one pixel of the
// capture reaches).
FrameCheck CheckScaledFrame(const Pixels& capture, const RECT& scene,
                            const FrameExpectation& expected);

// Captures with `capture()` until a capture shows `expected` scaled into `scene` by
// CheckScaledFrame's rule, for up to `timeoutMs`; leaves the last capture and its check in
// `*shown` and `*check`. True when one did.
template <typename Capture>
bool WaitForScaledFrame(Capture capture, const RECT& scene, const FrameExpectation& expected,
                        DWORD timeoutMs, Pixels* shown, FrameCheck* check) {
    return WaitFor(
        [&] {
            *shown = capture();
            *check = CheckScaledFrame(*shown, scene, expected);
            return check->Matches();
        },
        timeoutMs, 50);
}

// How many pixels of `scene` in the capture have a colour that no shape, no pixel of the
// background and not black has: the blends a smoothing stretch leaves along every edge.
int BlendedPixels(const Pixels& capture, const RECT& scene, const FrameExpectation& expected);

std::string ColourText(COLORREF colour);
