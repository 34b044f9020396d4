// The test helpers that pump messages and drive modal dialogs, on a thread whose queue never
// runs empty: what the fastest animation of slow frames puts a test in. A pump or driver that
// waits for an empty queue hangs the whole test program there.
#include "tests/support/dialog_driver.h"

#include <gtest/gtest.h>

namespace {

// A thread timer whose callback takes longer than its period, so a timer message is due
// again whenever the last one has been handled.
class BusyQueue {
  public:
    BusyQueue() {
        ticks = 0;
        timer_ = SetTimer(nullptr, 0, 0, &BusyQueue::Tick);
        EXPECT_NE(timer_, 0u);
    }
    ~BusyQueue() { KillTimer(nullptr, timer_); }
    BusyQueue(const BusyQueue&) = delete;
    BusyQueue& operator=(const BusyQueue&) = delete;

    static inline int ticks = 0;

  private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        ++ticks;
        Sleep(15);
    }
    UINT_PTR timer_ = 0;
};

TEST(PumpUntilTest, LooksAtTheConditionAfterEveryMessageOfABusyQueue) {
    BusyQueue busy;
    EXPECT_TRUE(PumpUntil([] { return BusyQueue::ticks >= 3; }));
    EXPECT_EQ(BusyQueue::ticks, 3);
}

TEST(PumpUntilTest, GivesUpAtItsTimeoutWhenTheQueueNeverRunsEmpty) {
    BusyQueue busy;
    EXPECT_FALSE(PumpUntil([] { return false; }, 300));
    EXPECT_GT(BusyQueue::ticks, 0);
}

// A dialog with no controls and no caption, from a template in memory; Esc or IDCANCEL ends
// it with IDCANCEL.
INT_PTR CALLBACK PlainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

INT_PTR OpenPlainDialog() {
    struct alignas(4) Template {
        DLGTEMPLATE header;
        WORD menu, windowClass, title;
    } tmpl = {};
    tmpl.header.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    tmpl.header.cx = 100;
    tmpl.header.cy = 40;
    return DialogBoxIndirectParamA(GetModuleHandleA(nullptr), &tmpl.header, nullptr,
                                   PlainDialogProc, 0);
}

TEST(DialogDriverTest, DrivingAtEveryMessageReachesADialogWhoseQueueNeverRunsEmpty) {
    DialogDriver driver(DialogDriver::Moments::EveryMessage);
    BusyQueue busy;
    bool visible = true;
    driver.Once([&](HWND dialog) {
        visible = IsWindowVisible(dialog);
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(OpenPlainDialog(), IDCANCEL);
    EXPECT_FALSE(driver.armed());
    // The platform shows a modal dialog only once its queue has run empty.
    EXPECT_FALSE(visible) << "the queue ran empty; the case is not shown";
}

}  // namespace
