// Drives the modal dialogs of the test's own thread from inside their modal loops. Whenever
// a dialog's message queue runs empty, the platform's dialog loop sends WM_ENTERIDLE to the
// dialog's owner; a thread hook on sent messages sees it and hands the dialog to the armed
// step. A step returns true once it has done its work (usually after posting the command
// that closes the dialog) and is then disarmed.
//
// Behind a busy window the loop may seldom run empty: at a timer period of 0 a frame of 1000
// shapes can take longer than the timer's 10 ms minimum, so a timer message is nearly always
// waiting. A driver made with Moments::EveryMessage also tries the step at every message the
// loop handles (a message filter hook) and on a 100 ms thread timer, on whichever dialog of
// the thread is taking input, shown or not yet (the platform shows a modal dialog only when
// its queue first runs empty).
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/window_helpers.h"

class DialogDriver {
  public:
    using Step = std::function<bool(HWND dialog)>;
    enum class Moments { Idle, EveryMessage };

    explicit DialogDriver(Moments moments = Moments::Idle) {
        instance_ = this;
        hook_ = SetWindowsHookExA(WH_CALLWNDPROC, &DialogDriver::HookProc, nullptr,
                                  GetCurrentThreadId());
        EXPECT_NE(hook_, nullptr);
        if (moments == Moments::EveryMessage) {
            filterHook_ = SetWindowsHookExA(WH_MSGFILTER, &DialogDriver::FilterHook, nullptr,
                                            GetCurrentThreadId());
            EXPECT_NE(filterHook_, nullptr);
            // Keeps a message going through every loop, so a waiting step is tried again,
            // and given up in time, even when nothing else arrives.
            watchdog_ = SetTimer(nullptr, 0, 100, &DialogDriver::WatchdogTick);
        }
    }
    ~DialogDriver() {
        if (watchdog_) {
            KillTimer(nullptr, watchdog_);
        }
        if (filterHook_) {
            UnhookWindowsHookEx(filterHook_);
        }
        UnhookWindowsHookEx(hook_);
        instance_ = nullptr;
    }
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    // Runs `step` at every moment the driver acts (see Moments) on whatever dialog is open,
    // until it returns true.
    void Arm(Step step) {
        step_ = std::move(step);
        armedAt_ = GetTickCount();
    }
    // Runs `step` once, at the first such moment of the next dialog.
    void Once(std::function<void(HWND dialog)> step) {
        Arm([step](HWND dialog) {
            step(dialog);
            return true;
        });
    }
    // Fails the test if any dialog goes idle while this is armed, and closes that dialog.
    void ExpectNoDialog() {
        Arm([](HWND dialog) {
            ADD_FAILURE() << "a dialog opened: " << WindowText(dialog);
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            return true;
        });
    }
    void Disarm() { step_ = nullptr; }
    bool armed() const { return static_cast<bool>(step_); }

    // The dialog's owner, the window it was opened for.
    static HWND Owner(HWND dialog) { return GetWindow(dialog, GW_OWNER); }

  private:
    // A step that never finishes would leave the test hanging in the dialog's loop; after
    // this long the dialog is ended with -1 and the test fails.
    static constexpr DWORD kGiveUpMs = 20000;

    static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && instance_ && sent->message == WM_ENTERIDLE &&
            sent->wParam == MSGF_DIALOGBOX) {
            instance_->Try(reinterpret_cast<HWND>(sent->lParam));
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static LRESULT CALLBACK FilterHook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == MSGF_DIALOGBOX && instance_ && instance_->armed()) {
            instance_->Try(InputDialog());
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static void CALLBACK WatchdogTick(HWND, UINT, UINT_PTR, DWORD) {
        if (instance_ && instance_->armed()) {
            instance_->Try(InputDialog());
        }
    }

    // The dialog of this thread that is taking input, shown or not yet shown.
    static HWND InputDialog() {
        return FindFirstWindow(
            {.threadId = GetCurrentThreadId(), .className = "#32770", .accept = [](HWND window) {
                 return IsWindowEnabled(window) != 0;
             }});
    }

    void Try(HWND dialog) {
        if (!step_) {
            return;
        }
        if (GetTickCount() - armedAt_ > kGiveUpMs) {
            step_ = nullptr;
            ADD_FAILURE() << "gave up driving dialog " << WindowText(dialog);
            if (dialog) {
                EndDialog(dialog, -1);
            }
            return;
        }
        if (!dialog) {
            return;
        }
        // The step may arm the next one, so take it out before calling it.
        Step step = std::move(step_);
        step_ = nullptr;
        if (!step(dialog) && !step_) {
            step_ = std::move(step);
        }
    }

    static inline DialogDriver* instance_ = nullptr;
    HHOOK hook_ = nullptr;
    HHOOK filterHook_ = nullptr;
    UINT_PTR watchdog_ = 0;
    Step step_;
    DWORD armedAt_ = 0;
};

// A way a person leaves a dialog, as the message it comes as: sent to the dialog, or to one of
// its controls after giving it the focus (where a key goes); and the result it ends with.
struct WayOut {
    const char* name;
    UINT message;
    WPARAM wParam;
    int control;  // 0: the dialog itself
    INT_PTR result;

    // Posts the message, as input arrives, for the dialog's own loop to handle.
    void Take(HWND dialog) const {
        HWND target = control ? GetDlgItem(dialog, control) : dialog;
        if (control) {
            SetFocus(target);
        }
        PostMessageA(target, message, wParam, 0);
    }
};

// An owner for the dialogs a test opens from their templates (it receives WM_ENTERIDLE, which
// is how a DialogDriver gets its turn), and the two ways to open one.
class DialogOwner {
  public:
    DialogOwner() {
        owner_ = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(owner_, nullptr);
    }
    ~DialogOwner() { DestroyWindow(owner_); }
    DialogOwner(const DialogOwner&) = delete;
    DialogOwner& operator=(const DialogOwner&) = delete;

    HWND get() const { return owner_; }

    // Runs the dialog modally; its result. Made through the W calls, as the program makes it.
    INT_PTR Open(int templateId, DLGPROC procedure) const {
        return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), owner_,
                               procedure, 0);
    }
    // The dialog made modeless and never shown: as real as the modal one for what its
    // procedure does, and quick to make and destroy any number of times (under Wine without
    // a window manager, every shown window costs about two seconds when it is hidden again).
    HWND CreateHidden(int templateId, DLGPROC procedure) const {
        HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId),
                                         owner_, procedure, 0);
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }

  private:
    HWND owner_ = nullptr;
};
