// Identifiers of Marovel.scr's own resources (saver/saver.rc) beside the shared ones in
// res/resource.h: its settings dialog with the picture row, and the texts of that row. Plain
// #defines, so the resource compiler can read this file too.
#pragma once

#define IDS_SAVER_NAME 1
#define IDS_PICTURE_FILES 32
#define IDS_ALL_FILES 33
#define IDS_DEFAULT_PICTURE 34
#define IDD_SAVER_SETTINGS 130
#define IDC_PICTURE_BROWSE 1010
#define IDC_PICTURE_NAME 1011
#define IDC_PICTURE_DEFAULT 1012
