// What a person does, sent through the window system: key presses and mouse clicks made with
// SendInput, so they reach the program through the same queues as a real keyboard and mouse.
#pragma once

#include <windows.h>

#include <string>

namespace user_input {

// Makes `window` the foreground window and waits until the system says it is.
bool Activate(HWND window);

// Presses and releases one key.
void Press(WORD virtualKey);
// Holds `modifier` while pressing `virtualKey` (e.g. Alt+F, Shift+End).
void PressWith(WORD modifier, WORD virtualKey);
// Types a character with Alt held down, with Shift too if the keyboard layout needs it for
// that character (Alt+'?' on a US layout is Alt+Shift+'/').
bool PressAltCharacter(char character);
// Types digits, letters and the minus sign, one key per character.
void Type(const std::string& text);

// Moves the pointer to the screen point, no button pressed; true once it is there and stays
// (or, where the platform does not keep it there, once it was there).
bool MoveTo(POINT screenPoint);

// One mouse event where the pointer is: a wheel turn (MOUSEEVENTF_WHEEL or MOUSEEVENTF_HWHEEL,
// `data` the signed distance) or an extra button (MOUSEEVENTF_XDOWN, `data` XBUTTON1 or 2).
void SendMouse(DWORD flags, int data);

// Moves the pointer to the screen point and clicks the left button there.
bool Click(POINT screenPoint);
// Clicks the middle of a window (a button, an edit field).
bool ClickCentre(HWND window);
// Clicks the close box in the title bar of a top-level window.
bool ClickCloseBox(HWND window);
// Clicks the caption box that answers `box` to WM_NCHITTEST (HTMAXBUTTON: maximise, or
// restore on a maximised window).
bool ClickCaptionBox(HWND window, LRESULT box);

}  // namespace user_input
