// Identifiers of Marovel.scr's own resources (saver/saver.rc) beside the shared ones in
// res/resource.h: its settings dialog with the slideshow, picture and preview controls, and
// the texts the dialog puts together. Plain #defines, so the resource compiler can read this
// file too.
#pragma once

#define IDS_SAVER_NAME 1
#define IDS_PICTURE_FILES 32
#define IDS_ALL_FILES 33
#define IDS_DEFAULT_PICTURE 34
#define IDS_FOLDER_TITLE 35
// Interval choices: "%u seconds", "1 minute", "%u minutes", "1 hour", "%u hours".
#define IDS_INTERVAL_SECONDS 40
#define IDS_INTERVAL_MINUTE 41
#define IDS_INTERVAL_MINUTES 42
#define IDS_INTERVAL_HOUR 43
#define IDS_INTERVAL_HOURS 44
// What the chosen picture or folder will show.
#define IDS_STATUS_DEFAULT 48
#define IDS_STATUS_READING 49
#define IDS_STATUS_COUNTING 50
#define IDS_STATUS_PICTURE 51
#define IDS_STATUS_MISSING 52
#define IDS_STATUS_UNREADABLE 53
#define IDS_STATUS_NOT_PICTURE 54
#define IDS_STATUS_CUT_SHORT 55
#define IDS_STATUS_TOO_MANY_PIXELS 56
#define IDS_STATUS_TOO_MANY_BYTES 57
#define IDS_STATUS_FOLDER_ONE 58
#define IDS_STATUS_FOLDER_MANY 59
#define IDS_STATUS_FOLDER_EMPTY 60
#define IDS_STATUS_TOO_MUCH_TO_DECODE 61
#define IDD_SAVER_SETTINGS 130
#define IDC_PICTURE_BROWSE 1010
#define IDC_PICTURE_NAME 1011
#define IDC_PICTURE_DEFAULT 1012
#define IDC_PICTURE_FOLDER 1013
#define IDC_PICTURE_STATUS 1014
#define IDC_PICTURE_LABEL 1015
#define IDC_SLIDE_INTERVAL 1016
#define IDC_SLIDE_INTERVAL_LABEL 1017
#define IDC_SLIDE_SHUFFLE 1018
#define IDC_PREVIEW 1019
