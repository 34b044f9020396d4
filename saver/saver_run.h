// What Marovel.scr does for each command: its whole run from the parsed command line to the
// exit code, linked by the program's entry point and by the tests.
#pragma once

#include <windows.h>

#include "saver/saver_command.h"

// Runs `command` to its end and returns the exit code (0 in every case the saver knows).
int RunSaver(HINSTANCE instance, const SaverCommand& command);

// Makes the folder that holds this program the working directory, so that the frame's
// "b.bmp" is read from beside Marovel.scr (the system starts a saver in its own folder).
void UseProgramFolder();

// Pumps this thread's messages until the quit message; its code.
int RunMessageLoop();
