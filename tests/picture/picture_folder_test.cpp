// A folder of pictures as the saver lists it: every file of the tree down to the depth bound,
// names in any script, hidden and system entries skipped, no link followed (a loop ends), a
// named pipe never opened; a folder that is empty, gone or holds nothing to show ends in "no
// picture"; a picture's shape told from its headers after its orientation; and a folder of
// ten thousand files listed a bounded number of entries a step.
#include "picture/picture_folder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/picture/linux_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wide_file.h"
#include "tests/support/window_helpers.h"
#include "tools/plain_bmp.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());  // the temporary folder's path is ASCII
}

Bytes Bmp(int32_t width, int32_t height) {
    return PlainBmp24(width, height, [](int32_t, int32_t) { return 0x336699u; });
}

void Put16(Bytes& b, uint32_t v) {
    b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)});
}

// A JPEG's headers: an EXIF segment stating `orientation` (big-endian TIFF), a frame header
// of `width` x `height`, a scan and its end.
Bytes Jpeg(uint32_t width, uint32_t height, uint32_t orientation) {
    Bytes b{0xFF, 0xD8, 0xFF, 0xE1};
    const Bytes exif{'E', 'x', 'i', 'f',  0,    0, 'M', 'M', 0, '*', 0, 0, 0,
                     8,   0,   1,   0x01, 0x12, 0, 3,   0,   0, 0,   1, 0, uint8_t(orientation),
                     0,   0,   0,   0,    0,    0};
    Put16(b, static_cast<uint32_t>(exif.size() + 2));
    b.insert(b.end(), exif.begin(), exif.end());
    b.insert(b.end(), {0xFF, 0xC0});
    Put16(b, 17);
    b.push_back(8);
    Put16(b, height);
    Put16(b, width);
    b.insert(b.end(), {3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
    b.insert(b.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0, 0x12, 0x34, 0xFF, 0xD9});
    return b;
}

// A JPEG whose frame header lies past `padding` bytes of other segments (ICC profiles,
// previews), in segments of at most 64 KiB as the format allows.
Bytes JpegAfter(size_t padding, uint32_t width, uint32_t height) {
    const Bytes plain = Jpeg(width, height, 1);
    Bytes b(plain.begin(), plain.begin() + 2);
    for (size_t left = padding; left > 0;) {
        const size_t part = std::min<size_t>(left, 65533);
        b.insert(b.end(), {0xFF, 0xE2});
        Put16(b, static_cast<uint32_t>(part + 2));
        b.insert(b.end(), part, 0x55);
        left -= part;
    }
    b.insert(b.end(), plain.begin() + 2, plain.end());
    return b;
}

// A little-endian TIFF whose one directory states `width` x `height` and `orientation`.
Bytes Tiff(uint32_t width, uint32_t height, uint32_t orientation = 1) {
    Bytes b{'I', 'I', '*', 0, 8, 0, 0, 0, 3, 0};
    for (const auto& [tag, value] :
         {std::pair{256u, width}, std::pair{257u, height}, std::pair{274u, orientation}}) {
        b.insert(b.end(), {uint8_t(tag), uint8_t(tag >> 8), 3, 0, 1, 0, 0, 0, uint8_t(value),
                           uint8_t(value >> 8), 0, 0});
    }
    b.insert(b.end(), {0, 0, 0, 0});
    return b;
}

Bytes Png(uint32_t width, uint32_t height) {
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (const uint32_t v : {width, height}) {
        Put16(b, v >> 16);
        Put16(b, v & 0xFFFF);
    }
    b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return b;
}

Bytes Cut(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

const Bytes kText{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e', '\n'};

// Lists `folder` to its end, `entries` a step.
PictureFolderListing::State ListAll(PictureFolderListing& listing, std::vector<std::wstring>* names,
                                    uint32_t entries = PictureFolderListing::kEntriesPerStep) {
    PictureFolderListing::State state;
    for (int steps = 0;
         (state = listing.Step(names, entries)) == PictureFolderListing::State::Listing &&
         steps < 1000000;
         ++steps) {
    }
    return state;
}

std::set<std::wstring> Sorted(const std::vector<std::wstring>& names) {
    return {names.begin(), names.end()};
}

// A tree of the test's own: pictures in subfolders, names in Japanese and with accents,
// files that are no picture, entries to be skipped, a loop and a named pipe.
class FolderTree {
  public:
    FolderTree() : temp_("folder-tree"), root_(Wide(temp_.path())) {
        Folder(L"sub");
        Folder(L"sub\\深い");
        Folder(L"sub\\深い\\写真");
        Folder(L".dot-folder");
        Folder(L"hidden folder");
        Folder(L"system folder");
        File(L"wide.bmp", Bmp(8, 4));
        File(L"写真.jpg", Jpeg(40, 30, 6));
        File(L"café.png", Png(30, 40));
        File(L"notes.txt", kText);
        File(L"empty.jpg", {});
        File(L"sub\\tall.bmp", Bmp(4, 8));
        File(L"sub\\深い\\写真\\2019-夏.jpg", Jpeg(40, 30, 1));
        File(L"hidden folder\\inside.bmp", Bmp(8, 4));
        File(L"system folder\\inside.bmp", Bmp(8, 4));
        File(L"hidden.bmp", Bmp(8, 4));
        File(L"system.bmp", Bmp(8, 4));
        File(L".dot.bmp", Bmp(8, 4));
        File(L".dot-folder\\inside.bmp", Bmp(8, 4));
        SetFileAttributesW(Path(L"hidden folder").c_str(), FILE_ATTRIBUTE_HIDDEN);
        SetFileAttributesW(Path(L"system folder").c_str(), FILE_ATTRIBUTE_SYSTEM);
        SetFileAttributesW(Path(L"hidden.bmp").c_str(), FILE_ATTRIBUTE_HIDDEN);
        SetFileAttributesW(Path(L"system.bmp").c_str(), FILE_ATTRIBUTE_SYSTEM);
        // Levels sub-1\2\...\N, a picture in each: those below the bound are not listed.
        std::wstring level = L"levels";
        Folder(level);
        for (uint32_t depth = 1; depth <= PictureFolderListing::kMaxFolderDepth + 2; ++depth) {
            level += L"\\" + std::to_wstring(depth);
            Folder(level);
            File(level + L"\\at.bmp", Bmp(8, 4));
        }
        if (LinuxFiles::Available()) {
            const std::string unix = LinuxFiles::UnixPath(temp_.path().c_str());
            links_ = {unix + "/sub/loop", unix + "/sub/深い/up", unix + "/elsewhere"};
            LinuxFiles::Symlink(unix, links_[0]);           // the folder inside itself
            LinuxFiles::Symlink(unix + "/sub", links_[1]);  // up a level
            LinuxFiles::Symlink(unix + "/sub", links_[2]);  // beside: still a link
            fifo_ = unix + "/pipe.jpg";
            LinuxFiles::MakeFifo(fifo_);
        }
    }
    ~FolderTree() {
        // The links and the pipe go before the folder is removed, so its removal follows
        // no link and opens no pipe.
        for (const std::string& link : links_) {
            LinuxFiles::Unlink(link);
        }
        if (!fifo_.empty()) {
            LinuxFiles::Unlink(fifo_);
        }
    }

    const std::wstring& root() const { return root_; }
    std::wstring Path(const std::wstring& name) const { return root_ + L"\\" + name; }
    bool linked() const { return !links_.empty(); }

    // What the listing must give: every file that is not skipped, at any depth to the bound.
    std::set<std::wstring> Expected() const {
        std::set<std::wstring> names{L"wide.bmp",      L"写真.jpg",
                                     L"café.png",      L"notes.txt",
                                     L"sub\\tall.bmp", L"sub\\深い\\写真\\2019-夏.jpg"};
        std::wstring level = L"levels";
        for (uint32_t depth = 1; depth < PictureFolderListing::kMaxFolderDepth; ++depth) {
            level += L"\\" + std::to_wstring(depth);
            names.insert(level + L"\\at.bmp");
        }
        return names;
    }

    // Past MAX_PATH in the \\?\ form, which the file functions take at any length.
    static std::wstring AnyLength(const std::wstring& path) {
        return path.size() < 240 ? path : L"\\\\?\\" + path;
    }
    void Folder(const std::wstring& name) {
        ASSERT_TRUE(CreateDirectoryW(AnyLength(Path(name)).c_str(), nullptr));
    }
    void File(const std::wstring& name, const Bytes& bytes) {
        ASSERT_TRUE(WriteWideFile(AnyLength(Path(name)), bytes));
    }

  private:
    TempFolder temp_;
    std::wstring root_;
    std::vector<std::string> links_;
    std::string fifo_;
};

// Removes the file and the folders of a path longer than MAX_PATH, which the temporary
// folder's removal may not reach.
void RemoveLongFolder(std::wstring path) {
    DeleteFileW((L"\\\\?\\" + path + L"\\far.bmp").c_str());
    while (path.find(L"\\long\\") != std::wstring::npos) {
        RemoveDirectoryW((L"\\\\?\\" + path).c_str());
        path.erase(path.rfind(L'\\'));
    }
}

// Wine 8 makes no junction (FSCTL_SET_REPARSE_POINT is not supported, CreateSymbolicLinkW
// makes nothing): the links here are Linux ones, which Wine shows as reparse points.
TEST(PictureFolder, ListsTheTreeSkippingHiddenSystemLinksAndWhatLiesTooDeep) {
    FolderTree tree;
    ASSERT_TRUE(tree.linked()) << "the links and the pipe need Wine on Linux";
    ASSERT_TRUE(GetFileAttributesW(tree.Path(L"hidden.bmp").c_str()) & FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(GetFileAttributesW(tree.Path(L"sub\\loop").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    // Wine lists a Linux link to a folder as a reparse point.
    EXPECT_TRUE(GetFileAttributesW(tree.Path(L"sub\\loop").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_TRUE(IsPictureFolder(tree.root()));
    EXPECT_TRUE(IsPictureFolder(tree.root() + L"\\"));
    EXPECT_FALSE(IsPictureFolder(tree.Path(L"wide.bmp")));
    EXPECT_FALSE(IsPictureFolder(tree.Path(L"missing")));

    // Whatever the step, the same names, each once; a trailing '\' changes nothing.
    for (const uint32_t entries : {1u, 7u, PictureFolderListing::kEntriesPerStep}) {
        for (const std::wstring& root : {tree.root(), tree.root() + L"\\"}) {
            PictureFolderListing listing(root);
            std::vector<std::wstring> names;
            EXPECT_EQ(ListAll(listing, &names, entries), PictureFolderListing::State::Done);
            EXPECT_EQ(Sorted(names), tree.Expected()) << entries;
            EXPECT_EQ(names.size(), tree.Expected().size()) << "a name listed twice";
            EXPECT_EQ(listing.FullPath(L"sub\\tall.bmp"), tree.Path(L"sub\\tall.bmp"));
        }
    }
    // A path longer than MAX_PATH is listed and read as any other.
    std::wstring deep = L"long";
    tree.Folder(deep);
    for (int part = 0; part < 5; ++part) {
        deep += L"\\" + std::wstring(60, static_cast<wchar_t>(L'a' + part));
        tree.Folder(deep);
    }
    tree.File(deep + L"\\far.bmp", Bmp(4, 8));
    ASSERT_GT(tree.Path(deep).size(), static_cast<size_t>(MAX_PATH));
    {
        PictureFolderListing listing(tree.root());
        std::vector<std::wstring> names;
        ListAll(listing, &names);
        EXPECT_EQ(std::count(names.begin(), names.end(), deep + L"\\far.bmp"), 1);
        EXPECT_EQ(ReadFolderPictureShape(listing.FullPath(deep + L"\\far.bmp")),
                  PictureShape::Portrait);
    }
    RemoveLongFolder(tree.Path(deep));

    // Listed again: the same, and a picture added since is found.
    PictureFolderListing listing(tree.root());
    std::vector<std::wstring> names;
    ListAll(listing, &names);
    tree.File(L"sub\\added.bmp", Bmp(8, 4));
    listing.Restart();
    names.clear();
    EXPECT_EQ(ListAll(listing, &names), PictureFolderListing::State::Done);
    std::set<std::wstring> expected = tree.Expected();
    expected.insert(L"sub\\added.bmp");
    EXPECT_EQ(Sorted(names), expected);
}

TEST(PictureFolder, TellsAPicturesShapeFromItsHeadersAfterItsOrientation) {
    FolderTree tree;
    const Bytes cut = Cut(Jpeg(40, 30, 1), 24);
    const struct {
        const wchar_t* name;
        Bytes bytes;
        PictureShape shape;
    } cases[] = {
        {L"wide.bmp", Bmp(8, 4), PictureShape::Landscape},
        {L"tall.bmp", Bmp(4, 8), PictureShape::Portrait},
        {L"square.bmp", Bmp(5, 5), PictureShape::Landscape},
        {L"stored wide, turned.jpg", Jpeg(4000, 3000, 6), PictureShape::Portrait},
        {L"stored wide, upright.jpg", Jpeg(4000, 3000, 1), PictureShape::Landscape},
        {L"stored tall, turned.jpg", Jpeg(3000, 4000, 8), PictureShape::Landscape},
        {L"a JPEG named .txt", Jpeg(30, 40, 1), PictureShape::Portrait},
        {L"tall.png", Png(30, 40), PictureShape::Portrait},
        {L"tall.tif", Tiff(30, 40), PictureShape::Portrait},
        {L"stored wide, turned.tif", Tiff(40, 30, 6), PictureShape::Portrait},
        {L"frame header past 300 KiB.jpg", JpegAfter(300 << 10, 30, 40), PictureShape::Portrait},
        {L"not a picture.jpg", kText, PictureShape::Unusable},
        {L"cut in its headers.jpg", cut, PictureShape::Unusable},
    };
    for (const auto& c : cases) {
        const std::wstring path = tree.Path(c.name);
        ASSERT_TRUE(WriteWideFile(path, c.bytes));
        EXPECT_EQ(ReadFolderPictureShape(path), c.shape) << Spelled(c.name);
    }
    EXPECT_EQ(ReadFolderPictureShape(tree.Path(L"empty.jpg")), PictureShape::Unusable);
    EXPECT_EQ(ReadFolderPictureShape(tree.Path(L"missing.jpg")), PictureShape::Unusable);
    EXPECT_EQ(ReadFolderPictureShape(tree.Path(L"sub")), PictureShape::Unusable);
    // A named pipe lists as empty and is never opened: this returns at once.
    EXPECT_EQ(ReadFolderPictureShape(tree.Path(L"pipe.jpg")), PictureShape::Unusable);
}

// Lists a folder, reads each chosen picture's shape, and answers what the first choice for a
// landscape monitor is, as the saver's reading thread would.
SlideChoice::Kind FirstChoice(const std::wstring& folder) {
    PictureFolderListing listing(folder);
    SlideOrder order(true, 1);
    std::vector<std::wstring> names;
    const PictureFolderListing::State state = ListAll(listing, &names);
    for (const std::wstring& name : names) {
        order.Add(name);
    }
    if (state != PictureFolderListing::State::Listing) {
        order.FinishListing();
    }
    SlideChoice choice;
    for (int tries = 0; tries < 100 && choice.kind == SlideChoice::Kind::NotYet; ++tries) {
        choice = order.Next(0, PictureShape::Landscape, [&](uint32_t index) {
            return ReadFolderPictureShape(listing.FullPath(order.Name(index)));
        });
    }
    return choice.kind;
}

// These kinds (and a folder gone) are proven here only: the saver run end to end on a folder
// with nothing to show (saver_picture_e2e_test) takes one kind, a folder of files that are no
// picture, to show the default comes and the saver ends on a key.
TEST(PictureFolder, AFolderWithNothingToShowEndsInNoPicture) {
    const struct {
        const char* name;
        std::vector<std::pair<std::wstring, Bytes>> files;  // a name ending in '\' a folder
        bool pipe, loop;
        SlideChoice::Kind kind;
        uint32_t counted;  // the pictures the settings' count finds by their first bytes
    } cases[] = {
        {"empty", {}, false, false, SlideChoice::Kind::NoPicture, 0},
        {"only files that are no picture",
         {{L"a.txt", kText}, {L"b.jpg", kText}},
         false,
         false,
         SlideChoice::Kind::NoPicture,
         0},
        {"only broken pictures",
         {{L"cut.jpg", Cut(Jpeg(40, 30, 1), 20)}, {L"empty.png", {}}},
         false,
         false,
         SlideChoice::Kind::NoPicture,
         1},
        {"only a named pipe", {}, true, false, SlideChoice::Kind::NoPicture, 0},
        {"only empty subfolders and a loop",
         {{L"a\\", {}}, {L"a\\b\\", {}}},
         false,
         true,
         SlideChoice::Kind::NoPicture,
         0},
        {"a picture deep in, beside a pipe and a loop",
         {{L"a\\", {}}, {L"a\\b\\", {}}, {L"a\\b\\p.bmp", Bmp(8, 4)}},
         true,
         true,
         SlideChoice::Kind::Picture,
         1},
    };
    ASSERT_TRUE(LinuxFiles::Available());
    for (const auto& c : cases) {
        TempFolder temp("folder-case");
        const std::wstring root = Wide(temp.path());
        for (const auto& [name, bytes] : c.files) {
            if (name.back() == L'\\') {
                ASSERT_TRUE(CreateDirectoryW((root + L"\\" + name).c_str(), nullptr));
            } else {
                ASSERT_TRUE(WriteWideFile(root + L"\\" + name, bytes));
            }
        }
        const std::string unix = LinuxFiles::UnixPath(temp.path().c_str());
        if (c.pipe) {
            ASSERT_TRUE(LinuxFiles::MakeFifo(unix + "/pipe.jpg"));
        }
        if (c.loop) {
            ASSERT_TRUE(LinuxFiles::Symlink(unix, unix + "/a/b/loop"));
        }
        EXPECT_EQ(FirstChoice(root), c.kind) << c.name;
        const FolderPictureCount count = CountFolderPictures(root);
        EXPECT_EQ(count.pictures, c.counted) << c.name;
        EXPECT_TRUE(count.complete) << c.name;
        LinuxFiles::Unlink(unix + "/pipe.jpg");
        LinuxFiles::Unlink(unix + "/a/b/loop");
    }
    // Gone: never there, a file, or removed between two steps.
    TempFolder temp("folder-gone");
    EXPECT_EQ(FirstChoice(Wide(temp.Path("never there"))), SlideChoice::Kind::NoPicture);
    ASSERT_TRUE(WriteWideFile(Wide(temp.Path("file.bmp")), Bmp(8, 4)));
    EXPECT_EQ(FirstChoice(Wide(temp.Path("file.bmp"))), SlideChoice::Kind::NoPicture);
    for (const std::wstring& path : {Wide(temp.Path("never there")), Wide(temp.Path("file.bmp"))}) {
        PictureFolderListing listing(path);
        std::vector<std::wstring> names;
        EXPECT_EQ(listing.Step(&names), PictureFolderListing::State::Gone);
        EXPECT_TRUE(CountFolderPictures(path).gone);
    }
}

TEST(PictureFolder, CountsThePicturesByTheirFirstBytes) {
    FolderTree tree;
    const FolderPictureCount count = CountFolderPictures(tree.root());
    EXPECT_TRUE(count.complete);
    EXPECT_FALSE(count.gone);
    EXPECT_EQ(count.files, tree.Expected().size());
    EXPECT_EQ(count.pictures, tree.Expected().size() - 1);  // all but notes.txt
    const FolderPictureCount some = CountFolderPictures(tree.root(), nullptr, 3);
    EXPECT_FALSE(some.complete);
    EXPECT_GE(some.pictures, 3u);
    const std::atomic<bool> stop{true};
    const FolderPictureCount stopped = CountFolderPictures(tree.root(), &stop);
    EXPECT_FALSE(stopped.complete);
    EXPECT_EQ(stopped.files, 0u);
}

TEST(PictureFolder, NamesAreOrderedAsTheShellSortsThem) {
    // The shell's comparison and the order's own agree on these: digits by value, case
    // ignored, a folder's own pictures before its subfolders'.
    const std::vector<std::wstring> sorted{L"b.jpg",       L"cafe.jpg",        L"café.jpg",
                                           L"IMG1.jpg",    L"img2.jpg",        L"img10.jpg",
                                           L"写真 2.jpg",  L"写真 10.jpg",     L"2019\\a.jpg",
                                           L"2019\\b.jpg", L"2019\\12\\a.jpg", L"2020\\a.jpg"};
    EXPECT_LT(ShellNameCompare(L"img2.jpg", L"img10.jpg"), 0);
    EXPECT_LT(ShellNameCompare(L"IMG1.jpg", L"img2.jpg"), 0);
    EXPECT_LT(ShellNameCompare(L"cafe.jpg", L"café.jpg"), 0);
    for (const NameCompare compare : {ShellNameCompare, PlainNameCompare}) {
        SlideOrder order(false, 1, compare);
        for (auto name = sorted.rbegin(); name != sorted.rend(); ++name) {
            order.Add(*name);
        }
        order.FinishListing();
        std::vector<std::wstring> shown;
        for (size_t i = 0; i < sorted.size(); ++i) {
            shown.push_back(order.Name(order.Next(0, PictureShape::Unknown, nullptr).index));
        }
        EXPECT_EQ(shown, sorted) << (compare == ShellNameCompare ? "shell" : "plain");
    }
}

TEST(PictureFolder, TenThousandFilesAreListedABoundedStepAtATime) {
    TempFolder temp("folder-big");
    const std::wstring root = Wide(temp.path());
    const int kFiles = 10000;
    const Bytes picture = Bmp(2, 1);
    for (int i = 0; i < kFiles; ++i) {
        ASSERT_TRUE(WriteWideFile(root + L"\\写真 " + std::to_wstring(i) + L".bmp", picture));
    }
    PictureFolderListing listing(root);
    std::vector<std::wstring> names;
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    double longest = 0;
    double total = 0;
    int steps = 0;
    PictureFolderListing::State state = PictureFolderListing::State::Listing;
    while (state == PictureFolderListing::State::Listing) {
        const size_t before = names.size();
        QueryPerformanceCounter(&start);
        state = listing.Step(&names);
        QueryPerformanceCounter(&end);
        const double ms = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                          static_cast<double>(frequency.QuadPart);
        longest = std::max(longest, ms);
        total += ms;
        ++steps;
        ASSERT_LE(names.size() - before, PictureFolderListing::kEntriesPerStep);
    }
    EXPECT_EQ(state, PictureFolderListing::State::Done);
    EXPECT_EQ(Sorted(names).size(), static_cast<size_t>(kFiles));
    EXPECT_GE(steps, kFiles / static_cast<int>(PictureFolderListing::kEntriesPerStep));
    // Measured, not asserted: the longest step is what the reading thread is held for, and
    // the settings' count opens every file.
    QueryPerformanceCounter(&start);
    const FolderPictureCount count = CountFolderPictures(root);
    QueryPerformanceCounter(&end);
    EXPECT_EQ(count.pictures, static_cast<uint32_t>(kFiles));
    const double countMs = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                           static_cast<double>(frequency.QuadPart);
    std::printf(
        "10000 files in one folder: %d steps, %.1f ms in all, the longest %.2f ms; "
        "counted in %.0f ms\n",
        steps, total, longest, countMs);
    RecordProperty("longest_step_ms", std::to_string(longest));
}

}  // namespace
