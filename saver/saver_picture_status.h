// What the chosen picture or folder will show, as the settings dialog tells it under the path:
// a file's size in pixels and format or why it cannot be shown, a folder's number of pictures.
// Told from the file's own bytes by the same header rules the picture load uses, so the
// dialog says what the saver will do. The look is blocking (a folder is walked, a file read
// whole): the dialog runs it off its window's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "picture/picture_header.h"

enum class ChoiceVerdict {
    Default,          // no path: the picture beside the saver
    Picture,          // a picture the saver shows: `format`, `width` x `height`
    Missing,          // no file or folder there
    Unreadable,       // there, but it cannot be opened
    NotPicture,       // not of a format the saver reads, or its headers are not of its format
    CutShort,         // ends before its headers or its end say
    TooManyPixels,    // states `width` x `height`, beyond kMaxShownSide x kMaxShownSide
    TooManyBytes,     // larger than the largest file the saver reads
    TooMuchToDecode,  // states `width` x `height` that its decoder would hold in more than
                      // the saver lets a decoder hold
    Folder,           // a folder holding `pictures` pictures, in it and its subfolders
    EmptyFolder,      // a folder holding none
};

struct PictureStatus {
    ChoiceVerdict verdict;
    PictureFormat format;
    uint32_t width;
    uint32_t height;
    uint64_t pictures;
};

// The side of the largest square picture the saver decodes (the pixel bound, kPictureMaxPixels).
inline constexpr uint32_t kMaxShownSide = 8192;

// What the `size` bytes of a whole file show: Picture, NotPicture, CutShort, TooManyPixels or
// TooMuchToDecode, by the picture load's rules for headers.
// Reads nothing but the bytes given.
PictureStatus StatusOfBytes(const uint8_t* bytes, size_t size);

// The name a person knows `format` by ("JPEG"); empty for Unknown.
const wchar_t* PictureFormatName(PictureFormat format);

// Looks at `path` (a file or a folder; empty for the default). A folder's pictures are counted
// as the saver lists them (picture/picture_folder.h: its subfolders too, hidden and system
// ones and links left out), each told by its first bytes; once `*stop` is true the count is
// given up and the answer is meaningless. Blocking; `onFolder` is called once a folder is
// found, before its count.
PictureStatus ExaminePicture(const std::wstring& path, const std::atomic<bool>* stop,
                             void (*onFolder)(void* context), void* context);
