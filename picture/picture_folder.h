// A folder of pictures: the files in it and in its subfolders, listed a little at a time so a
// folder of ten thousand photos, a network folder that answers slowly or a tree with a loop in
// it never holds the thread that lists it for long. Names only are kept, and no file is
// opened while listing; whether a file is a picture is told by its first bytes when it is
// about to be shown (ReadFolderPictureShape). Everything here blocks on the file system: call
// it off the window's thread (the saver's reading thread, the settings dialog's count thread).
//
// What is listed: every regular file of the folder and of its subfolders down to
// kMaxFolderDepth levels below it; hidden and system files and folders are skipped, and no
// link, junction or other reparse point is followed; a folder already listed (reached again
// through a link the file system does not mark) is not listed twice.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "picture/slide_order.h"

// Two names in the order the shell's folder windows sort them (StrCmpLogicalW: digits by
// their value, case ignored): the comparison the saver gives SlideOrder.
int ShellNameCompare(const wchar_t* a, const wchar_t* b);

// Whether `path` names a folder (a directory) rather than a file.
bool IsPictureFolder(const std::wstring& path);

class PictureFolderListing {
  public:
    // Lists `folder` (a full path, with or without a '\' at the end). Nothing is read until
    // the first Step.
    explicit PictureFolderListing(std::wstring folder);
    ~PictureFolderListing();
    PictureFolderListing(const PictureFolderListing&) = delete;
    PictureFolderListing& operator=(const PictureFolderListing&) = delete;

    enum class State : uint8_t {
        Listing,  // more to come: call Step again
        Done,     // every folder was listed (the names may be none)
        Gone,     // the folder itself is missing, not a folder, or cannot be listed
    };

    // Reads at most `entries` directory entries (files, folders and skipped ones alike) and
    // appends the files kept to `names`, as paths relative to the folder ('\' between the
    // parts). A subfolder that cannot be listed is skipped; only the folder itself can make
    // the listing Gone. After Done or Gone it appends nothing.
    State Step(std::vector<std::wstring>* names, uint32_t entries = kEntriesPerStep);

    // Starts again from the folder, to find what was added since (the saver lists it again
    // at the end of a round).
    void Restart();

    State state() const { return state_; }
    const std::wstring& folder() const { return folder_; }
    // The full path of a name Step appended.
    std::wstring FullPath(const std::wstring& name) const;

    // About 0.5 to 3 ms of a search a step under Wine on a local disk.
    static constexpr uint32_t kEntriesPerStep = 256;
    // Subfolder levels below the folder that are listed: deep enough for any photo library
    // (year\month\day\camera), shallow enough that a tree made to be deep ends soon.
    static constexpr uint32_t kMaxFolderDepth = 12;

  private:
    struct Search;
    bool Open(const std::wstring& relative, uint32_t depth);
    void Close();

    std::wstring folder_;
    State state_ = State::Listing;
    bool opened_ = false;
    std::vector<std::unique_ptr<Search>> stack_;    // the open searches, the deepest last
    std::set<std::pair<uint32_t, uint64_t>> seen_;  // the folders listed: volume, file id
};

// Looks at the picture `path` is: its format from the first bytes, its size from its headers,
// and its orientation (a JPEG's EXIF one, a TIFF's tag), reading no more than the headers need.
// Unusable when it is missing, empty (a named pipe lists as empty and is never opened), larger than
// the saver reads, not a picture, or its headers are damaged; Unknown for a picture whose headers
// do not tell its size in its first kShapeReadBytes (a TIFF may keep them at its end): its shape is
// known once it is decoded. Blocks: off the window's thread.
PictureShape ReadFolderPictureShape(const std::wstring& path);
inline constexpr uint32_t kShapeReadBytes = 4u << 20;

// How many pictures a folder holds, for the settings dialog.
struct FolderPictureCount {
    uint32_t pictures = 0;  // files whose first bytes name a format the saver reads
    uint32_t files = 0;     // files listed
    bool complete = false;  // false: stopped, over `limit`, or the folder is gone
    bool gone = false;      // the folder is missing or cannot be listed
};

// Counts the pictures in `folder` as the saver would list them, reading the first bytes of
// each file (no decoding). Stops early when `stop` becomes true or `limit` pictures were
// found. Blocks for as long as the folder takes: run it on a thread of its own.
FolderPictureCount CountFolderPictures(const std::wstring& folder,
                                       const std::atomic<bool>* stop = nullptr,
                                       uint32_t limit = 100000);
