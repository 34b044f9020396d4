// The two process-wide surfaces, in one file so the main one is constructed first.
#include "draw/draw_surface.h"

DrawSurface g_mainSurface;
DrawSurface g_aboutSurface;
