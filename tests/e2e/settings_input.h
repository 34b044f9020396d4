// The settings dialog driven as a person does (settings_input_core.h), for the end-to-end
// tests of Marovel.exe and Marovel.scr: each step a fatal assertion of the running test,
// with what failed as its message.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/settings_input_core.h"

// The running test's name, fit for a file name.
std::string TestName();

// Fills the settings dialog with the mouse and the keyboard and leaves it as asked.
void FillAndLeaveSettings(HWND dialog, const Settings& settings);
// Leaves the dialog by `leave`; saves a capture of the screen when it stays open.
void LeaveSettings(HWND dialog, Leave leave);
// Clicks into an edit field, empties it with End and Backspace (keys that need no
// modifier) and types the text.
void TypeInto(HWND dialog, int field, const std::string& text);
