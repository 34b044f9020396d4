// Identifiers shared by the resource script and the code: strings, commands, icons, menus,
// accelerators, dialogs and dialog controls. Plain #defines, so the resource compiler can
// read this file too.
#pragma once

#define IDS_TITLE 103
#define IDD_ABOUT 103
#define IDM_ABOUT 104
#define IDM_EXIT 105
#define IDI_MAIN 107
#define IDI_MAIN_SMALL 108
#define IDR_MAIN 109
#define IDD_SETTINGS 129
#define IDC_KIND_LINE 1000
#define IDC_KIND_RECT 1001
#define IDC_KIND_ELLIPSE 1002
#define IDC_DENSITY 1004
#define IDC_SPEED 1008
#define IDM_SETTINGS 32771
