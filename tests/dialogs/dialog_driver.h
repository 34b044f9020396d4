// Drives the modal dialogs of the test's own thread from inside their modal loops. Whenever
// a dialog's message queue runs empty, the platform's dialog loop sends WM_ENTERIDLE to the
// dialog's owner; a thread hook on sent messages sees it and hands the dialog to the armed
// step. A step returns true once it has done its work (usually after posting the command
// that closes the dialog) and is then disarmed.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

class DialogDriver {
  public:
    using Step = std::function<bool(HWND dialog)>;

    DialogDriver() {
        instance_ = this;
        hook_ = SetWindowsHookExA(WH_CALLWNDPROC, &DialogDriver::HookProc, nullptr,
                                  GetCurrentThreadId());
        EXPECT_NE(hook_, nullptr);
    }
    ~DialogDriver() {
        UnhookWindowsHookEx(hook_);
        instance_ = nullptr;
    }
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    // Runs `step` at every idle moment of whatever dialog is open until it returns true.
    void Arm(Step step) {
        step_ = std::move(step);
        armedAt_ = GetTickCount();
    }
    // Runs `step` once, at the first idle moment of the next dialog.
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

    static std::string WindowText(HWND window) {
        char text[256] = {};
        GetWindowTextA(window, text, sizeof(text));
        return text;
    }

    // The dialog's owner, the window it was opened for.
    static HWND Owner(HWND dialog) { return GetWindow(dialog, GW_OWNER); }

  private:
    // A step that never finishes would leave the test hanging in the dialog's loop; after
    // this long the dialog is ended with -1 and the test fails.
    static constexpr DWORD kGiveUpMs = 15000;

    static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && instance_ && sent->message == WM_ENTERIDLE &&
            sent->wParam == MSGF_DIALOGBOX) {
            instance_->OnIdle(reinterpret_cast<HWND>(sent->lParam));
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    void OnIdle(HWND dialog) {
        if (!step_) {
            return;
        }
        if (GetTickCount() - armedAt_ > kGiveUpMs) {
            step_ = nullptr;
            ADD_FAILURE() << "gave up driving dialog " << WindowText(dialog);
            EndDialog(dialog, -1);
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
    Step step_;
    DWORD armedAt_ = 0;
};

// Waits, pumping this thread's messages, until `done` holds or `timeoutMs` passes.
template <typename Condition>
bool PumpUntil(Condition done, DWORD timeoutMs = 10000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) {
            return false;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Kept for the test to see: put back and stop pumping.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return done();
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return true;
}
