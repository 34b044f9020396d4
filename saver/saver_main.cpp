// Marovel.scr's entry: reads the command line the system passes and runs that command.
// Linked into Marovel.scr alone.
#include <windows.h>

#include "saver/saver_command.h"
#include "saver/saver_run.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR commandLine,
                   int /*showCommand*/) {
    return RunSaver(instance, ParseSaverCommand(commandLine));
}
