// The saver's settings dialog in the test's own process (the real template and procedure, run
// modally by ConfigureSaver over the real registry key, the file and folder questions answered
// by the test): what it says a chosen picture or folder will show, in the dialog's language;
// a folder, the interval and the order stored through it; and every text whole in its control.
// Registered under code pages 1252 (English) and 932 (Japanese), in the project's prefix and
// in a bare one; the photos are the picture tests' fixtures (MAROVEL_PHOTOS).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "res/resource.h"
#include "field/shape_field.h"
#include "saver/saver_registry.h"
#include "saver/saver_resource.h"
#include "saver/saver_settings_dialog.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/gdi_count.h"
#include "tests/support/marovel_process.h"
#include "tests/support/registered_locale.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_fit.h"
#include "tests/support/wide_file.h"
#include "tests/support/window_helpers.h"

namespace {

// The registration's interface language (tests/support/registered_locale.h) is the dialog's.
bool Japanese() {
    return RegisteredJapaneseInterface();
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A PNG's signature and header chunk stating `width` x `height`, and nothing after it.
std::string PngHeader(uint32_t width, uint32_t height) {
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes += static_cast<char>(v >> shift & 0xFF);
        }
    }
    bytes += std::string("\x08\x02\0\0\0\0\0\0\0", 9);  // 8-bit RGB, a CRC left as zeros
    return bytes;
}

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

class SaverSettingsDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, kSaverKeyPath);
        const char* photos = std::getenv("MAROVEL_PHOTOS");
        ASSERT_NE(photos, nullptr) << "MAROVEL_PHOTOS names no photos";
        photos_ = photos;
    }
    void TearDown() override {
        g_askForPicture = previousPicture_;
        g_askForFolder = previousFolder_;
        RegDeleteTreeW(HKEY_CURRENT_USER, kSaverKeyPath);
    }

    std::string Photo(const std::string& name) const { return ReadAll(photos_ + "/" + name); }
    // The full path of `name` (any script, "\\" between folders) in the test's folder.
    std::wstring In(const std::wstring& name) const { return Wide(folder_.path()) + L"\\" + name; }
    // A file of the test's folder, written with `bytes`; its full path.
    std::wstring Write(const std::wstring& name, const std::string& bytes) {
        EXPECT_TRUE(WriteWideFile(In(name), bytes)) << Spelled(name);
        return In(name);
    }
    std::wstring Folder(const std::wstring& name) {
        EXPECT_TRUE(CreateDirectoryW(In(name).c_str(), nullptr)) << Spelled(name);
        return In(name);
    }

    // Opens /c's dialog and hands it to `inside` once the look at the picture has its answer
    // (the status is none of "reading" and "counting"); `inside` leaves it.
    void Open(const std::function<void(HWND dialog)>& inside) {
        const std::wstring reading = Texts{L"読み込み中…", L"Reading…"}.Shown();
        const std::wstring counting =
            Texts{L"画像を数えています…", L"Counting the pictures…"}.Shown();
        driver_.Arm([&](HWND dialog) {
            const std::wstring status = WindowText(GetDlgItem(dialog, IDC_PICTURE_STATUS));
            if (status == reading || status == counting) {
                return false;
            }
            inside(dialog);
            return true;
        });
        ConfigureSaver(GetModuleHandleW(nullptr), owner_.get());
        EXPECT_FALSE(driver_.armed()) << "the dialog never went idle";
    }

    TempFolder folder_{"marovel-saver-dialog"};
    DialogOwner owner_;
    DialogDriver driver_;

  private:
    std::string photos_;
    PictureQuestion previousPicture_ = g_askForPicture;
    PictureQuestion previousFolder_ = g_askForFolder;
};

TEST_F(SaverSettingsDialogTest, RunsUnderTheCodePageItWasRegisteredFor) {
    ExpectRegisteredCodePageAndLanguage();
}

// What the dialog says under the path of each choice, in its language; the path whole in its
// field. The status is told from the file's bytes, not its name.
TEST_F(SaverSettingsDialogTest, SaysWhatTheChosenPictureOrFolderWillShow) {
    const std::string jpeg = Photo("wide.jpg");
    ASSERT_GT(jpeg.size(), 1000u);
    const std::wstring three = Folder(L"三枚");
    Folder(L"三枚\\下");
    Write(L"三枚\\a.jpg", jpeg);
    Write(L"三枚\\b.gif", Photo("gif.gif"));
    Write(L"三枚\\下\\c.bmp", Photo("bitmap.bmp"));
    Write(L"三枚\\notes.txt", "no picture");
    struct Choice {
        const char* what;
        std::wstring path;
        Texts status;
    };
    const Choice choices[] = {
        {"a good JPEG",
         Write(L"good photo.jpg", jpeg),
         {L"320 × 240 ピクセルの JPEG 画像です。", L"A JPEG picture of 320 × 240 pixels."}},
        {"a missing file",
         In(L"gone.jpg"),
         {L"見つかりません。代わりに既定の画像が表示されます。",
          L"Not found: the default picture will show instead."}},
        {"a text file named .jpg",
         Write(L"text.jpg", "This is a note, not a photo.\r\n"),
         {L"Marovel が読める画像 (BMP、JPEG、PNG、GIF、TIFF) ではありません。代わりに既定の画像が"
          L"表示されます。",
          L"Not a picture Marovel reads (BMP, JPEG, PNG, GIF, TIFF): the default picture will "
          L"show instead."}},
        {"a cut JPEG",
         Write(L"cut.jpg", jpeg.substr(0, jpeg.size() / 2)),
         {L"ファイルが途中で切れています。代わりに既定の画像が表示されます。",
          L"The file is cut short: the default picture will show instead."}},
        {"a huge PNG header",
         Write(L"huge.png", PngHeader(30000, 30000)),
         {L"30000 × 30000 ピクセルの画像です。8192 × 8192 ピクセルを超える画像は表示できないた"
          L"め、代わりに既定の画像が表示されます。",
          L"A picture of 30000 × 30000 pixels, larger than the 8192 × 8192 Marovel shows: the "
          L"default picture will show instead."}},
        {"an 8000 x 8000 PNG header",
         Write(L"wide.png", PngHeader(8000, 8000)),
         {L"8000 × 8000 ピクセルの画像ですが、読み込むのに 160 MiB を超えるメモリーが要るため、代"
          L"わりに既定の画像が表示されます。",
          L"A picture of 8000 × 8000 pixels, which would take more than the 160 MiB Marovel "
          L"gives a picture to decode: the default picture will show instead."}},
        {"a folder of three pictures",
         three,
         {L"このフォルダー (サブフォルダーを含む) には画像が 3 枚あります。",
          L"3 pictures in this folder and its subfolders."}},
        {"an empty folder",
         Folder(L"空"),
         {L"このフォルダーには Marovel が表示できる画像がありません。代わりに既定の画像が表示さ"
          L"れます。",
          L"No picture Marovel can show in this folder: the default picture will show "
          L"instead."}},
        {"the default",
         L"",
         {L"既定の夕焼けの画像が表示されます。",
          L"The evening picture that comes with Marovel will show."}},
    };
    for (const Choice& c : choices) {
        ASSERT_TRUE(StoreSaverPicture(c.path)) << c.what;
        Open([&](HWND dialog) {
            EXPECT_EQ(Spelled(WindowText(GetDlgItem(dialog, IDC_PICTURE_STATUS))),
                      Spelled(c.status.Shown()))
                << c.what;
            if (!c.path.empty()) {
                EXPECT_EQ(Spelled(WindowText(GetDlgItem(dialog, IDC_PICTURE_NAME))),
                          Spelled(c.path))
                    << c.what;
            }
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(Spelled(LoadSaverPicture()), Spelled(c.path)) << c.what << ": Esc stores nothing";
    }
}

std::wstring g_folderAnswer;
std::wstring AnswerFolder(HWND, const std::wstring&) {
    return g_folderAnswer;
}

// The interval's box: its items and the one selected.
struct IntervalBox {
    std::vector<std::wstring> items;
    std::wstring selected;
};

IntervalBox ReadIntervalBox(HWND dialog) {
    const HWND box = GetDlgItem(dialog, IDC_SLIDE_INTERVAL);
    IntervalBox read;
    const auto count = SendMessageW(box, CB_GETCOUNT, 0, 0);
    const auto selected = SendMessageW(box, CB_GETCURSEL, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::wstring item(SendMessageW(box, CB_GETLBTEXTLEN, i, 0) + 1, L'\0');
        SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
        item.resize(item.size() - 1);
        read.items.push_back(item);
        if (i == selected) {
            read.selected = item;
        }
    }
    return read;
}

std::string Joined(const std::vector<std::wstring>& items) {
    std::string joined;
    for (const std::wstring& item : items) {
        joined += (joined.empty() ? "" : ", ") + Spelled(item);
    }
    return joined;
}

// A folder chosen through the folder button, an interval and the order round-trip through the
// dialog: GO! and Enter store them, Esc and the close box keep what was stored, from the
// density's field and from the path's; a stored
// interval that is none of the choices shows in its place among them and stays as it is.
TEST_F(SaverSettingsDialogTest, TheFolderIntervalAndOrderRoundTripThroughTheDialog) {
    const std::wstring photos = Folder(L"写真");
    const std::wstring other = Folder(L"Été");
    const std::vector<std::wstring> kChoices =
        Japanese() ? std::vector<std::wstring>{L"10 秒", L"30 秒", L"1 分", L"5 分", L"15 分"}
                   : std::vector<std::wstring>{L"10 seconds", L"30 seconds", L"1 minute",
                                               L"5 minutes", L"15 minutes"};
    std::vector<std::wstring> with45 = kChoices;
    with45.insert(with45.begin() + 2, Japanese() ? L"45 秒" : L"45 seconds");
    std::vector<std::wstring> with2h = kChoices;
    with2h.push_back(Japanese() ? L"2 時間" : L"2 hours");
    const WayOut go{"GO! clicked", BM_CLICK, 0, IDOK, IDOK};
    const WayOut enter{"Enter in the density field", WM_KEYDOWN, VK_RETURN, IDC_DENSITY, IDOK};
    const WayOut esc{"Esc in the density field", WM_KEYDOWN, VK_ESCAPE, IDC_DENSITY, IDCANCEL};
    const WayOut close{"close box", WM_SYSCOMMAND, SC_CLOSE, 0, IDCANCEL};
    // The path's field wraps its lines, yet Enter and Esc still leave the dialog from there.
    const WayOut pathEnter{"Enter in the path's field", WM_KEYDOWN, VK_RETURN, IDC_PICTURE_NAME,
                           IDOK};
    const WayOut pathEsc{"Esc in the path's field", WM_KEYDOWN, VK_ESCAPE, IDC_PICTURE_NAME,
                         IDCANCEL};
    struct Opening {
        const char* what;
        std::vector<std::wstring> shownItems;
        int shownItem;  // the selected one, of shownItems
        bool shownShuffle;
        std::wstring folder;  // the folder button's answer; empty: not clicked
        int pick;             // the item then selected; -1 for none
        bool clickShuffle;
        WayOut way;
        std::wstring stored;
        SlideshowFields storedSlideshow;
    };
    const Opening openings[] = {
        {"a folder, 10 s, in order", kChoices, 1, true, photos, 0, true, go, photos, {10, false}},
        {"another, 15 min, shuffled, then Esc",
         kChoices,
         0,
         false,
         other,
         4,
         true,
         esc,
         photos,
         {10, false}},
        {"the same, then the close box",
         kChoices,
         0,
         false,
         other,
         4,
         true,
         close,
         photos,
         {10, false}},
        {"5 min, shuffled", kChoices, 0, false, L"", 3, true, enter, photos, {300, true}},
        {"another folder", kChoices, 3, true, other, -1, false, go, other, {300, true}},
        {"Esc in the path's field",
         kChoices,
         3,
         true,
         photos,
         0,
         true,
         pathEsc,
         other,
         {300, true}},
        {"Enter in the path's field",
         kChoices,
         3,
         true,
         photos,
         0,
         true,
         pathEnter,
         photos,
         {10, false}},
    };
    g_askForFolder = AnswerFolder;
    for (const Opening& o : openings) {
        g_folderAnswer = o.folder;
        Open([&](HWND dialog) {
            const IntervalBox box = ReadIntervalBox(dialog);
            EXPECT_EQ(Joined(box.items), Joined(o.shownItems)) << o.what;
            EXPECT_EQ(Spelled(box.selected), Spelled(o.shownItems[o.shownItem])) << o.what;
            EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SLIDE_SHUFFLE) == BST_CHECKED, o.shownShuffle)
                << o.what;
            if (!o.folder.empty()) {
                SendDlgItemMessageW(dialog, IDC_PICTURE_FOLDER, BM_CLICK, 0, 0);
                EXPECT_EQ(Spelled(WindowText(GetDlgItem(dialog, IDC_PICTURE_NAME))),
                          Spelled(o.folder))
                    << o.what;
            }
            if (o.pick >= 0) {
                SendDlgItemMessageW(dialog, IDC_SLIDE_INTERVAL, CB_SETCURSEL, o.pick, 0);
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_SLIDE_INTERVAL, CBN_SELCHANGE),
                             reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_SLIDE_INTERVAL)));
            }
            if (o.clickShuffle) {
                SendDlgItemMessageW(dialog, IDC_SLIDE_SHUFFLE, BM_CLICK, 0, 0);
            }
            o.way.Take(dialog);
        });
        EXPECT_EQ(Spelled(LoadSaverPicture()), Spelled(o.stored)) << o.what;
        EXPECT_EQ(LoadSaverSlideshow(), o.storedSlideshow) << o.what;
    }
    // Stored values that are none of the choices, kept by GO! as they are.
    for (const SlideshowFields stored : {SlideshowFields{45, false}, SlideshowFields{7200, true}}) {
        ASSERT_TRUE(StoreSaverSlideshow(stored));
        const std::vector<std::wstring>& items = stored.intervalSeconds == 45 ? with45 : with2h;
        Open([&](HWND dialog) {
            const IntervalBox box = ReadIntervalBox(dialog);
            EXPECT_EQ(Joined(box.items), Joined(items));
            EXPECT_EQ(Spelled(box.selected),
                      Spelled(items[stored.intervalSeconds == 45 ? 2 : items.size() - 1]));
            go.Take(dialog);
        });
        EXPECT_EQ(LoadSaverSlideshow(), stored);
    }
}

// The preview moves at the speed's period while the dialog shows, stands still while it is
// hidden, and moves again once it shows again.
TEST_F(SaverSettingsDialogTest, ThePreviewRunsOnlyWhileTheDialogShows) {
    ASSERT_TRUE(StoreSaverSettings({ShapeKind::Rectangle, 10, 900}));  // a tick every 100 ms
    // The driver's own timer keeps the loop turning while the hidden dialog has none.
    DialogDriver driver(DialogDriver::Moments::EveryMessage);
    enum class Phase { Shown, Hidden, ShownAgain } phase = Phase::Shown;
    DWORD since = 0;
    // Where the shapes were when the watch began: the wind moves them every tick.
    std::vector<Rect> was;
    auto where = [] { return std::vector<Rect>(g_shapeField.bounds, g_shapeField.bounds + 10); };
    constexpr DWORD kWatchMs = 700;
    driver.Arm([&](HWND dialog) {
        if (!since) {
            since = GetTickCount();
            was = where();
            return false;
        }
        if (GetTickCount() - since < kWatchMs) {
            return false;
        }
        const bool moved = where() != was;
        switch (phase) {
            case Phase::Shown:
                EXPECT_TRUE(moved) << "no tick while shown";
                ShowWindow(dialog, SW_HIDE);
                phase = Phase::Hidden;
                break;
            case Phase::Hidden:
                EXPECT_FALSE(moved) << "ticks while hidden";
                ShowWindow(dialog, SW_SHOW);
                phase = Phase::ShownAgain;
                break;
            case Phase::ShownAgain:
                EXPECT_TRUE(moved) << "no tick once shown again";
                PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                return true;
        }
        since = GetTickCount();
        was = where();
        return false;
    });
    ConfigureSaver(GetModuleHandleW(nullptr), owner_.get());
    EXPECT_FALSE(driver.armed()) << "the dialog ended before the preview was watched";
}

// The preview's buffer, the tooltip and the looks at the picture go with the dialog: after the
// first two openings (the pictures read into the cache, and what the platform keeps once a
// dialog has shown) further ones leave as many GDI objects as there were.
TEST_F(SaverSettingsDialogTest, ClosingTheDialogLeavesNoGdiObjectBehind) {
    ASSERT_TRUE(StoreSaverPicture(Write(L"good.jpg", Photo("wide.jpg"))));
    auto openAndLeave = [&] {
        Open([](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
    };
    openAndLeave();
    openAndLeave();
    const int32_t before = GdiObjectCount();
    ASSERT_GE(before, 0) << "the GDI objects cannot be counted";
    for (int i = 0; i < 3; ++i) {
        openAndLeave();
    }
    EXPECT_EQ(GdiObjectCount(), before);
}

// With the project's fonts and in a bare prefix, each label, button and choice within its
// control (a push button's text inside its focus rectangle), the longest status too.
TEST_F(SaverSettingsDialogTest, EveryTextFitsItsControl) {
    // The longest statuses, in both languages, and an interval beyond the choices.
    ASSERT_TRUE(StoreSaverSlideshow({7200, true}));
    for (const auto& [name, width] : {std::pair{L"huge.png", 30000u}, {L"wide.png", 8000u}}) {
        ASSERT_TRUE(StoreSaverPicture(Write(name, PngHeader(width, width))));
        Open([&](HWND dialog) {
            ExpectTextsFit(dialog, "saver settings");
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    }
}

}  // namespace
