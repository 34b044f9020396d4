// Reading a picture off the caller's thread: a picture is handed over once the worker has
// read it, and again when its file changes; a file that is gone gives no picture; and a named
// pipe that never answers gives no picture while every request returns at once. A folder:
// its pictures in turn, each ready before it is asked for, one removed or broken skipped, one
// added shown once the folder is listed again; an empty folder gives no picture, a file is no
// folder; a folder empty or not there at the start is looked at again, and its pictures come.
// (Under Wine 8 the pipe's open does not wait for a writer, and its size is 0, so nothing is read
// from it; were either to wait, the worker would wait, not the caller.)
#include "picture/picture_worker.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "tests/picture/linux_files.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/pixels.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_helpers.h"

namespace {

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

struct Asked {
    SharedPicture picture;  // held while its pixels are read
    HDC dc;
    PictureWorker::Answer answer;
};

Asked Ask(PictureWorker& worker, const std::wstring& path) {
    Asked a{};
    a.picture = worker.Find(path, 32, 24, PictureFit::Cover, &a.answer);
    a.dc = a.picture ? a.picture->dc : nullptr;
    return a;
}

TEST(PictureWorker, HandsOverEachStateOfTheFileAndNothingWhenItIsGone) {
    TempFolder folder("marovel-worker");
    const std::string file = folder.Path("p.bmp");
    const std::wstring path = Wide(file);
    PictureWorker worker;
    struct Step {
        COLORREF colour;  // the file's one colour, or CLR_INVALID for no file
        PictureWorker::Answer answer;
    };
    const Step steps[] = {
        {RGB(10, 200, 30), PictureWorker::Answer::Picture},
        {RGB(250, 20, 90), PictureWorker::Answer::Picture},
        {CLR_INVALID, PictureWorker::Answer::NoPicture},
        {RGB(0, 0, 255), PictureWorker::Answer::Picture},
    };
    uint64_t lastGeneration = 0;
    for (const Step& step : steps) {
        if (step.colour == CLR_INVALID) {
            ASSERT_TRUE(DeleteFileA(file.c_str()));
        } else {
            ASSERT_TRUE(WriteBmp24(file.c_str(), 64, 48, [&](int, int) { return step.colour; }));
            Sleep(100);  // older than the settle time, so the worker takes it at once
        }
        Asked a{};
        EXPECT_TRUE(WaitFor(
            [&] {
                a = Ask(worker, path);
                return a.answer == step.answer &&
                       (step.colour == CLR_INVALID ||
                        AllPixelsAre(ReadPixels(a.dc, 0, 0, 32, 24), step.colour));
            },
            5000))
            << std::hex << step.colour;
        if (step.answer == PictureWorker::Answer::Picture) {
            ASSERT_NE(a.picture, nullptr);
            EXPECT_NE(a.picture->generation, lastGeneration);
            lastGeneration = a.picture->generation;
        } else {
            EXPECT_EQ(a.dc, nullptr);
            EXPECT_EQ(a.picture, nullptr);
        }
    }
}

TEST(PictureWorker, APipeThatNeverAnswersGivesNoPictureAndNeverHoldsTheCaller) {
    ASSERT_TRUE(LinuxFiles::Available());
    TempFolder folder("marovel-worker");
    const std::string fifo = folder.Path("never.jpg");
    ASSERT_TRUE(LinuxFiles::MakeFifo(LinuxFiles::UnixPath(fifo.c_str())));
    Sleep(100);  // older than the settle time
    PictureWorker worker;
    ULONGLONG slowest = 0;
    PictureWorker::Answer answer = PictureWorker::Answer::Waiting;
    const ULONGLONG start = GetTickCount64();
    while (GetTickCount64() - start < 2000) {
        const ULONGLONG before = GetTickCount64();
        EXPECT_EQ(Ask(worker, Wide(fifo)).dc, nullptr);
        answer = Ask(worker, Wide(fifo)).answer;
        slowest = std::max(slowest, GetTickCount64() - before);
        Sleep(20);
    }
    EXPECT_EQ(answer, PictureWorker::Answer::NoPicture);
    // A bound far below a read's wait, far above a loaded machine's scheduling delays.
    EXPECT_LT(slowest, 500u) << "a request waited for the worker";
    std::cout << "slowest request " << slowest << " ms; " << worker.LookupsBegun()
              << " look-ups begun\n";
    // The folder's removal would open the pipe too.
    LinuxFiles::Unlink(LinuxFiles::UnixPath(fifo.c_str()));
}

// How often a folder with nothing to show is looked at again in these tests (the saver: its
// interval).
constexpr uint64_t kLookAgainMs = 300;

// The colour of the folder's picture for a 32 x 24 screen once the worker has one (with
// `advance`, once it has handed the next one over); CLR_INVALID when none comes.
COLORREF FolderColour(PictureWorker& worker, bool advance,
                      PictureWorker::FolderAnswer* answer = nullptr) {
    COLORREF colour = CLR_INVALID;
    PictureWorker::FolderAnswer last = PictureWorker::FolderAnswer::Waiting;
    WaitFor(
        [&] {
            bool advanced = false;
            const SharedPicture p = worker.FolderPicture({32, 24}, advance, &last, &advanced);
            if (p && (!advance || advanced)) {
                colour = GetPixel(p->dc, 16, 12);
            }
            return colour != CLR_INVALID || last == PictureWorker::FolderAnswer::NoPicture ||
                   last == PictureWorker::FolderAnswer::NotAFolder;
        },
        5000, 5);
    if (answer) {
        *answer = last;
    }
    return colour;
}

TEST(PictureWorker, AFolderShowsItsPicturesInTurnSkipsTheGoneAndBrokenAndTakesAnAddedOneLater) {
    TempFolder folder("marovel-worker-folder");
    const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(200, 200, 0),
                                RGB(0, 200, 200)};
    const auto write = [&](int i) {
        return WriteBmp24(folder.Path(std::to_string(i + 1) + ".bmp").c_str(), 64, 48,
                          [&](int, int) { return colours[i]; });
    };
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(write(i));
    }
    Sleep(100);  // older than the settle time
    PictureWorker worker;
    worker.ShowFolder(Wide(folder.path()), false, 1, kLookAgainMs);
    ASSERT_EQ(FolderColour(worker, false), colours[0]);
    // 2 is read already, as the next; 3 goes, 4 breaks, 5 comes.
    ASSERT_TRUE(DeleteFileA(folder.Path("3.bmp").c_str()));
    ASSERT_TRUE(LinuxFiles::Available());
    ASSERT_TRUE(WriteBmp24(folder.Path("4.bmp").c_str(), 64, 48, [](int, int) { return 0; }));
    ASSERT_TRUE(LinuxFiles::Truncate(LinuxFiles::UnixPath(folder.Path("4.bmp").c_str()), 60));
    ASSERT_TRUE(write(4));
    Sleep(100);
    // In name order: 1 and 2 while the listing knows 3 and 4, which cannot be read; once about
    // a round has been read the folder is listed again, and 5 joins the round after.
    const int expected[] = {1, 0, 1, 0, 1, 4};
    for (int i : expected) {
        EXPECT_EQ(FolderColour(worker, true), colours[i]) << "expected picture " << i + 1;
    }

    // An empty folder (as a folder named like a picture, "folder.jpg", is) gives no picture:
    // proven here and in picture_folder_test, not end to end (saver_picture_e2e_test).
    TempFolder empty("marovel-worker-empty");
    PictureWorker emptyWorker;
    emptyWorker.ShowFolder(Wide(empty.path()), true, 1, kLookAgainMs);
    PictureWorker::FolderAnswer answer;
    EXPECT_EQ(FolderColour(emptyWorker, false, &answer), CLR_INVALID);
    EXPECT_EQ(answer, PictureWorker::FolderAnswer::NoPicture);
    PictureWorker fileWorker;
    fileWorker.ShowFolder(Wide(folder.Path("1.bmp")), true, 1, kLookAgainMs);
    EXPECT_EQ(FolderColour(fileWorker, false, &answer), CLR_INVALID);
    EXPECT_EQ(answer, PictureWorker::FolderAnswer::NotAFolder);
}

TEST(PictureWorker, AFolderEmptyOrNotThereAtTheStartIsLookedAtAgainAndItsPicturesCome) {
    struct Case {
        const char* name;
        bool thereAtStart;  // the folder exists, empty; else it comes later (a drive plugged in)
        PictureWorker::FolderAnswer before;
    };
    const Case cases[] = {
        {"empty", true, PictureWorker::FolderAnswer::NoPicture},
        {"not there", false, PictureWorker::FolderAnswer::NotAFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder root("marovel-worker-later");
        const std::string folder = root.Path("pictures");
        if (c.thereAtStart) {
            ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        }
        PictureWorker worker;
        worker.ShowFolder(Wide(folder), true, 1, kLookAgainMs);
        PictureWorker::FolderAnswer answer;
        EXPECT_EQ(FolderColour(worker, false, &answer), CLR_INVALID);
        EXPECT_EQ(answer, c.before);
        if (!c.thereAtStart) {
            ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        }
        const COLORREF colour = RGB(30, 160, 220);
        ASSERT_TRUE(
            WriteBmp24((folder + "\\1.bmp").c_str(), 64, 48, [&](int, int) { return colour; }));
        COLORREF shown = CLR_INVALID;
        WaitFor(
            [&] {
                bool advanced = false;
                const SharedPicture p = worker.FolderPicture({32, 24}, false, &answer, &advanced);
                shown = p ? GetPixel(p->dc, 16, 12) : CLR_INVALID;
                return shown != CLR_INVALID;
            },
            5000, 5);
        EXPECT_EQ(shown, colour);
        EXPECT_EQ(answer, PictureWorker::FolderAnswer::Picture);
    }
}

}  // namespace
