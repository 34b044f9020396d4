// The saver's settings: the shared dialog's procedure over the stored values (through the W
// calls, so its texts and the picture's path stay Unicode on any code page), with the
// slideshow's controls, the picture or folder and what it will show, and a preview drawn by
// the saver's own frame composition; see saver_settings_dialog.h.
#include "saver/saver_settings_dialog.h"

#include <commctrl.h>
#include <commdlg.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "dialogs/dialog_box.h"
#include "dialogs/parse_integer.h"
#include "dialogs/settings_dialog.h"
#include "draw/draw_surface.h"
#include "draw/scene_geometry.h"
#include "draw/sizes.h"
#include "field/animation_settings.h"
#include "field/frame_tick.h"
#include "field/shape_field.h"
#include "picture/bmp_decode.h"
#include "picture/picture_codec.h"
#include "picture/picture_folder.h"
#include "picture/picture_header.h"
#include "res/resource.h"
#include "saver/saver_picture_status.h"
#include "saver/saver_registry.h"
#include "saver/saver_resource.h"

namespace {

// The dialog's property that holds its tooltip.
constexpr wchar_t kTipProperty[] = L"MarovelPathTip";
// Room for the longest path the file dialog can give.
constexpr DWORD kLongestPath = 32768;
// The preview's frames, at the speed's period, and its look for a picture read meanwhile.
constexpr UINT_PTR kPreviewTimer = 1;
constexpr UINT_PTR kPictureTimer = 2;
// A picture read off the window's thread shows in the preview at most this long after it is
// read, whatever the speed.
constexpr UINT kPictureLookMs = 250;
// Long enough for any number typed into the fields.
constexpr int kFieldBufferSize = 200;

std::wstring LoadText(HWND dialog, UINT id) {
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
    const wchar_t* text = nullptr;
    // A length of 0 asks for a pointer to the resource's own read-only copy.
    const int length = LoadStringW(instance, id, reinterpret_cast<wchar_t*>(&text), 0);
    return length > 0 ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

// The text `id` with its numbered inserts (%1, %2!u!, ...) filled in from `values`.
std::wstring FormatText(HWND dialog, UINT id, const std::vector<DWORD_PTR>& values) {
    const std::wstring pattern = LoadText(dialog, id);
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_ALLOCATE_BUFFER,
        pattern.c_str(), 0, 0, reinterpret_cast<wchar_t*>(&text), 0,
        reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(values.data())));
    std::wstring result = length && text ? std::wstring(text, length) : pattern;
    LocalFree(text);
    return result;
}

// "Pictures (*.bmp;...)", its patterns, "All files (*.*)", "*.*": each part ends in a zero,
// and the list in a second one (the string's own).
std::wstring PictureFilter(HWND dialog) {
    const std::wstring patterns = PictureFilePatterns();  // every format the saver reads
    std::wstring filter = LoadText(dialog, IDS_PICTURE_FILES) + L" (" + patterns + L")";
    filter += L'\0';
    filter += patterns;
    filter += L'\0';
    filter += LoadText(dialog, IDS_ALL_FILES) + L" (*.*)";
    filter += L'\0';
    filter += L"*.*";
    filter += L'\0';
    return filter;
}

// The user's Pictures folder; empty when the system names none.
std::wstring PicturesFolder() {
    wchar_t* path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &path)) && path) {
        folder = path;
    }
    CoTaskMemFree(path);
    return folder;
}

// Where a question starts: the chosen folder, the chosen file's folder, or with nothing chosen
// the user's Pictures folder.
std::wstring StartingFolder(const std::wstring& current) {
    if (current.empty()) {
        return PicturesFolder();
    }
    if (IsPictureFolder(current)) {
        return current;
    }
    const size_t slash = current.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : current.substr(0, slash);
}

std::wstring AskWithFileDialog(HWND dialog, const std::wstring& current) {
    const std::wstring filter = PictureFilter(dialog);
    std::vector<wchar_t> file(kLongestPath, L'\0');
    const bool chosenFile = !current.empty() && !IsPictureFolder(current);
    if (chosenFile && current.size() < file.size()) {
        std::copy(current.begin(), current.end(), file.begin());
    }
    const std::wstring start = StartingFolder(current);
    OPENFILENAMEW question{};
    question.lStructSize = sizeof(question);
    question.hwndOwner = dialog;
    question.lpstrFilter = filter.c_str();
    question.nFilterIndex = 1;
    question.lpstrFile = file.data();
    question.nMaxFile = kLongestPath;
    question.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
    // The working folder stays as it was: the saver reads its default picture from it.
    question.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                     OFN_NOCHANGEDIR | OFN_DONTADDTORECENT;
    return GetOpenFileNameW(&question) ? std::wstring(file.data()) : std::wstring();
}

// The file dialog in its folder mode: empty when it cannot be made (the caller then asks
// another way) or is cancelled; `*made` says which.
std::wstring AskWithFolderMode(HWND dialog, const std::wstring& start, bool* made) {
    *made = false;
    IFileOpenDialog* question = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&question)))) {
        return {};
    }
    std::wstring chosen;
    FILEOPENDIALOGOPTIONS options = 0;
    question->GetOptions(&options);
    if (SUCCEEDED(question->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM |
                                       FOS_PATHMUSTEXIST | FOS_DONTADDTORECENT))) {
        *made = true;
        const std::wstring title = LoadText(dialog, IDS_FOLDER_TITLE);
        question->SetTitle(title.c_str());
        IShellItem* folder = nullptr;
        if (!start.empty() &&
            SUCCEEDED(SHCreateItemFromParsingName(start.c_str(), nullptr, IID_PPV_ARGS(&folder)))) {
            question->SetFolder(folder);
            folder->Release();
        }
        IShellItem* result = nullptr;
        wchar_t* path = nullptr;
        if (SUCCEEDED(question->Show(dialog)) && SUCCEEDED(question->GetResult(&result)) &&
            SUCCEEDED(result->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path) {
            chosen = path;
        }
        CoTaskMemFree(path);
        if (result) {
            result->Release();
        }
    }
    question->Release();
    return chosen;
}

// The folder browser's first selection: the folder it starts in.
int CALLBACK SelectStart(HWND browser, UINT message, LPARAM /*lParam*/, LPARAM start) {
    if (message == BFFM_INITIALIZED && start) {
        SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, start);
    }
    return 0;
}

std::wstring AskWithFolderBrowser(HWND dialog, const std::wstring& start) {
    const std::wstring title = LoadText(dialog, IDS_FOLDER_TITLE);
    BROWSEINFOW question{};
    question.hwndOwner = dialog;
    question.lpszTitle = title.c_str();
    question.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    question.lpfn = SelectStart;
    question.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&question);
    if (!chosen) {
        return {};
    }
    std::vector<wchar_t> path(kLongestPath, L'\0');
    const bool found = SHGetPathFromIDListEx(chosen, path.data(), kLongestPath, GPFIDL_DEFAULT);
    CoTaskMemFree(chosen);
    return found ? std::wstring(path.data()) : std::wstring();
}

std::wstring AskWithFolderDialog(HWND dialog, const std::wstring& current) {
    // The shell's dialogs want a single-threaded apartment on the thread that shows them.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const std::wstring start = StartingFolder(current);
    bool made = false;
    std::wstring chosen = AskWithFolderMode(dialog, start, &made);
    if (!made) {
        chosen = AskWithFolderBrowser(dialog, start);
    }
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    return chosen;
}

SaverChoices* Choices(HWND dialog) {
    return reinterpret_cast<SaverChoices*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

// Centred on the owner's window, or on the work area of the primary monitor without one, and
// kept within the work area of the monitor it lands on.
void CentreOnOwner(HWND dialog) {
    const HWND owner = GetWindow(dialog, GW_OWNER);
    RECT area{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (owner && GetWindowRect(owner, &area)) {
        GetMonitorInfoW(MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST), &monitor);
    } else {
        GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &monitor);
        area = monitor.rcWork;
    }
    RECT own{};
    GetWindowRect(dialog, &own);
    const LONG width = own.right - own.left;
    const LONG height = own.bottom - own.top;
    const RECT& work = monitor.rcWork;
    const LONG x = std::max(
        work.left, std::min(area.left + (area.right - area.left - width) / 2, work.right - width));
    const LONG y = std::max(
        work.top, std::min(area.top + (area.bottom - area.top - height) / 2, work.bottom - height));
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The tooltip that shows the picture's whole path over the field that holds it.
TTTOOLINFOW PathTip(HWND dialog) {
    TTTOOLINFOW tip{};
    // The size every version of the common controls takes.
    tip.cbSize = TTTOOLINFOW_V2_SIZE;
    tip.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tip.hwnd = dialog;
    tip.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, IDC_PICTURE_NAME));
    return tip;
}

void AddPathTip(HWND dialog) {
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);
    // Owned by the dialog, so it goes with it.
    const HWND tooltip = CreateWindowExW(
        0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, nullptr, nullptr);
    if (!tooltip) {
        return;
    }
    TTTOOLINFOW tip = PathTip(dialog);
    tip.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tip));
    // Long paths wrap in the tip too rather than running off the screen.
    SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, 600);
    SetPropW(dialog, kTipProperty, tooltip);
}

// --- What the picture or folder will show ----------------------------------------------------

// The latest look at the picture: set once the choice changes again (or the dialog closes),
// so a look still running gives up and its answer is not shown.
std::shared_ptr<std::atomic<bool>> lookGivenUp;

// One look off the window's thread: what it looks at, where its answers go, and whether it
// has been given up.
struct StatusRequest {
    HWND dialog;
    std::shared_ptr<std::atomic<bool>> givenUp;
    std::wstring path;
};

// An answer posted to the dialog: whether it is the count beginning (`counting`) or the end,
// and the status; shown only while its look is the latest.
struct StatusAnswer {
    std::shared_ptr<std::atomic<bool>> givenUp;
    bool counting;
    PictureStatus status;
};

void PostAnswer(HWND dialog, std::unique_ptr<StatusAnswer> answer) {
    if (PostMessageW(dialog, kPictureStatusMessage, 0, reinterpret_cast<LPARAM>(answer.get()))) {
        answer.release();  // the dialog owns it now
    }
}

void AnnounceCounting(void* context) {
    const auto* request = static_cast<const StatusRequest*>(context);
    PostAnswer(request->dialog, std::make_unique<StatusAnswer>(StatusAnswer{
                                    request->givenUp, true, {ChoiceVerdict::Folder, {}, 0, 0, 0}}));
}

DWORD WINAPI LookAtPicture(void* parameter) {
    const std::unique_ptr<StatusRequest> request(static_cast<StatusRequest*>(parameter));
    const PictureStatus status =
        ExaminePicture(request->path, request->givenUp.get(), AnnounceCounting, request.get());
    if (!request->givenUp->load()) {
        PostAnswer(request->dialog,
                   std::make_unique<StatusAnswer>(StatusAnswer{request->givenUp, false, status}));
    }
    return 0;
}

// Gives up the look still running, if there is one.
void GiveUpLook() {
    if (lookGivenUp) {
        lookGivenUp->store(true);
        lookGivenUp.reset();
    }
}

// The words for `status`, in the dialog's language.
std::wstring StatusText(HWND dialog, const PictureStatus& s) {
    switch (s.verdict) {
        case ChoiceVerdict::Default:
            return LoadText(dialog, IDS_STATUS_DEFAULT);
        case ChoiceVerdict::Picture:
            return FormatText(
                dialog, IDS_STATUS_PICTURE,
                {s.width, s.height, reinterpret_cast<DWORD_PTR>(PictureFormatName(s.format))});
        case ChoiceVerdict::Missing:
            return LoadText(dialog, IDS_STATUS_MISSING);
        case ChoiceVerdict::Unreadable:
            return LoadText(dialog, IDS_STATUS_UNREADABLE);
        case ChoiceVerdict::NotPicture:
            return LoadText(dialog, IDS_STATUS_NOT_PICTURE);
        case ChoiceVerdict::CutShort:
            return LoadText(dialog, IDS_STATUS_CUT_SHORT);
        case ChoiceVerdict::TooManyPixels:
            return FormatText(dialog, IDS_STATUS_TOO_MANY_PIXELS,
                              {s.width, s.height, kMaxShownSide, kMaxShownSide});
        case ChoiceVerdict::TooMuchToDecode:
            return FormatText(dialog, IDS_STATUS_TOO_MUCH_TO_DECODE,
                              {s.width, s.height, kPictureMaxDecodeBytes >> 20});
        case ChoiceVerdict::TooManyBytes:
            return FormatText(dialog, IDS_STATUS_TOO_MANY_BYTES, {kPictureMaxFileBytes >> 20});
        case ChoiceVerdict::Folder:
            return s.pictures == 1 ? LoadText(dialog, IDS_STATUS_FOLDER_ONE)
                                   : FormatText(dialog, IDS_STATUS_FOLDER_MANY,
                                                {static_cast<DWORD_PTR>(s.pictures)});
        case ChoiceVerdict::EmptyFolder:
            return LoadText(dialog, IDS_STATUS_FOLDER_EMPTY);
    }
    return {};
}

void SetStatus(HWND dialog, const std::wstring& text) {
    SetDlgItemTextW(dialog, IDC_PICTURE_STATUS, text.c_str());
}

// Starts a look at the chosen picture or folder, "reading" meanwhile; the default needs none.
void LookAtChoice(HWND dialog) {
    GiveUpLook();
    const std::wstring& picture = Choices(dialog)->picture;
    if (picture.empty()) {
        SetStatus(dialog, StatusText(dialog, {ChoiceVerdict::Default, {}, 0, 0, 0}));
        return;
    }
    SetStatus(dialog, LoadText(dialog, IDS_STATUS_READING));
    lookGivenUp = std::make_shared<std::atomic<bool>>(false);
    auto request = std::make_unique<StatusRequest>(StatusRequest{dialog, lookGivenUp, picture});
    const HANDLE thread = CreateThread(nullptr, 0, LookAtPicture, request.get(), 0, nullptr);
    if (thread) {
        request.release();  // the thread owns it now
        CloseHandle(thread);
    }
}

// An answer of the look: shown when it is the latest look's.
void ShowStatus(HWND dialog, LPARAM lParam) {
    const std::unique_ptr<StatusAnswer> answer(reinterpret_cast<StatusAnswer*>(lParam));
    if (answer->givenUp != lookGivenUp) {
        return;
    }
    SetStatus(dialog, answer->counting ? LoadText(dialog, IDS_STATUS_COUNTING)
                                       : StatusText(dialog, answer->status));
}

// --- The preview ---------------------------------------------------------------------------

// The preview's buffer, at the pane's size in pixels with the 1024 x 768 scene spread over it
// as the saver spreads it over a monitor, and what its last frame left there.
DrawSurface previewSurface;
LastFrame previewLast;
// Whether the preview's timers run, and the period its frames run at then.
bool previewRunning = false;
int32_t previewPeriod = 0;

HWND Pane(HWND dialog) {
    return GetDlgItem(dialog, IDC_PREVIEW);
}

// The pane takes the primary monitor's proportions within the room the template gives it,
// centred there, and the buffer its size.
void MakePreviewPane(HWND dialog) {
    const HWND pane = Pane(dialog);
    RECT room{};
    GetWindowRect(pane, &room);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&room), 2);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const SceneSize screen{std::max<int32_t>(1, monitor.rcMonitor.right - monitor.rcMonitor.left),
                           std::max<int32_t>(1, monitor.rcMonitor.bottom - monitor.rcMonitor.top)};
    const Rect place = FitAndCentre({room.left, room.top, room.right, room.bottom}, screen, 0, 0);
    const int32_t width = std::max<int32_t>(place.right - place.left, 1);
    const int32_t height = std::max<int32_t>(place.bottom - place.top, 1);
    SetWindowPos(pane, nullptr, place.left, place.top, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    previewSurface.CreateScaled(pane, kBackgroundWidth, kBackgroundHeight, width, height);
    previewLast.valid = false;
}

// Whether the field's text holds a number yet (a sign alone, or nothing, does not).
bool ReadNumber(HWND dialog, int id, int32_t* number) {
    char text[kFieldBufferSize] = {};
    GetDlgItemTextA(dialog, id, text, sizeof(text));
    if (!HoldsInteger(text)) {
        return false;
    }
    *number = ParseInteger(text);
    return true;
}

// The values being edited, as the saver would run them: the kind checked (the last of
// several, none keeping the one there was), and each number once it parses.
int32_t ReadPreviewValues(HWND dialog) {
    const struct {
        int button;
        ShapeKind kind;
    } kinds[] = {{IDC_KIND_LINE, ShapeKind::Line},
                 {IDC_KIND_RECT, ShapeKind::Rectangle},
                 {IDC_KIND_ELLIPSE, ShapeKind::Ellipse}};
    for (const auto& k : kinds) {
        if (IsDlgButtonChecked(dialog, k.button) == BST_CHECKED) {
            g_settings.kind = k.kind;
        }
    }
    int32_t number = 0;
    if (ReadNumber(dialog, IDC_DENSITY, &number)) {
        g_settings.density = number;
    }
    if (ReadNumber(dialog, IDC_SPEED, &number)) {
        g_settings.intervalMs = IntervalFromSpeed(number);
    }
    return g_settings.intervalMs;
}

void StopPreview(HWND dialog) {
    KillTimer(dialog, kPreviewTimer);
    KillTimer(dialog, kPictureTimer);
    previewRunning = false;
}

// Runs the preview's timer at the period the values give (the platform's shortest for 0).
void RunPreviewAt(HWND dialog, int32_t period) {
    if (previewRunning && period == previewPeriod) {
        return;
    }
    previewRunning = true;
    previewPeriod = period;
    SetTimer(dialog, kPreviewTimer, static_cast<UINT>(std::max(period, 1)), nullptr);
    SetTimer(dialog, kPictureTimer, kPictureLookMs, nullptr);
}

// The field as the saver starts it: the random source from its first state, scattered by the
// first tick at the density being edited. The preview shows the saver's own first frame.
void StartSceneOver() {
    g_random = RandomSource{};
    g_shapeField.Reset();
    AdvanceField();
}

// The field drawn whole with the values being edited; a new density starts the scene over, as
// a saver started with it would show it.
void RedrawPreview(HWND dialog) {
    if (!previewSurface.memoryDc) {
        return;  // the fields being filled in before the pane is made
    }
    const int32_t density = g_settings.density;
    const int32_t period = ReadPreviewValues(dialog);
    if (g_settings.density != density) {
        StartSceneOver();
    }
    RedrawFrame(previewSurface, previewLast);
    InvalidateRect(Pane(dialog), nullptr, FALSE);
    if (previewRunning) {
        RunPreviewAt(dialog, period);
    }
}

// One tick of the saver: the field moves once and the frame is composed in the pane's buffer.
void TickPreview(HWND dialog) {
    if (!IsWindowVisible(dialog)) {
        StopPreview(dialog);
        return;
    }
    const bool scatter = AdvanceField();
    ComposeFrame(previewSurface, previewLast, scatter);
    InvalidateRect(Pane(dialog), nullptr, FALSE);
}

void HandleTimer(HWND dialog, WPARAM timer) {
    if (timer == kPreviewTimer) {
        TickPreview(dialog);
    } else if (timer == kPictureTimer && previewPeriod > static_cast<int32_t>(kPictureLookMs)) {
        // At a slow speed the next tick may be far off: a picture read meanwhile shows now.
        RedrawPreview(dialog);
    }
}

// The pane shows while the dialog shows: its timer runs only then.
void ShowOrHidePreview(HWND dialog, WPARAM shown) {
    if (shown) {
        RunPreviewAt(dialog, ReadPreviewValues(dialog));
    } else {
        StopPreview(dialog);
    }
}

void PaintPreview(LPARAM lParam) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (previewSurface.memoryDc) {
        previewSurface.CopyTo(item->hDC, item->rcItem, item->rcItem.left, item->rcItem.top);
    }
}

// The background the preview draws: the chosen picture or folder as the saver shows it, a
// folder changing and ordered as chosen.
void PreviewPicture(HWND dialog) {
    const SaverChoices* choices = Choices(dialog);
    SetSlideshow(choices->slideshow.intervalSeconds, choices->slideshow.shuffle);
    SetBackgroundPicture(choices->picture.c_str());
    RedrawPreview(dialog);
}

// --- The dialog ------------------------------------------------------------------------------

// The chosen picture's path (the default's name when there is none) in its field and its
// tooltip, the look at what it will show, and the preview over it.
void ShowPicture(HWND dialog) {
    const std::wstring& picture = Choices(dialog)->picture;
    const std::wstring shown = picture.empty() ? LoadText(dialog, IDS_DEFAULT_PICTURE) : picture;
    SetDlgItemTextW(dialog, IDC_PICTURE_NAME, shown.c_str());
    if (const auto tooltip = static_cast<HWND>(GetPropW(dialog, kTipProperty))) {
        TTTOOLINFOW tip = PathTip(dialog);
        tip.lpszText = const_cast<wchar_t*>(shown.c_str());
        SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tip));
    }
    LookAtChoice(dialog);
    PreviewPicture(dialog);
}

// "10 seconds", "1 minute", "5 minutes", "2 hours": the largest unit that counts it whole.
std::wstring IntervalText(HWND dialog, uint32_t seconds) {
    if (seconds % 3600 == 0) {
        return seconds == 3600 ? LoadText(dialog, IDS_INTERVAL_HOUR)
                               : FormatText(dialog, IDS_INTERVAL_HOURS, {seconds / 3600});
    }
    if (seconds % 60 == 0) {
        return seconds == 60 ? LoadText(dialog, IDS_INTERVAL_MINUTE)
                             : FormatText(dialog, IDS_INTERVAL_MINUTES, {seconds / 60});
    }
    return FormatText(dialog, IDS_INTERVAL_SECONDS, {seconds});
}

// The interval's choices in order, a stored value that is none of them in its place among
// them, that one selected; and the order's box.
void ShowSlideshow(HWND dialog) {
    const SlideshowFields& slideshow = Choices(dialog)->slideshow;
    std::vector<uint32_t> choices(std::begin(kSlideIntervalChoices),
                                  std::end(kSlideIntervalChoices));
    if (std::find(choices.begin(), choices.end(), slideshow.intervalSeconds) == choices.end()) {
        choices.insert(std::upper_bound(choices.begin(), choices.end(), slideshow.intervalSeconds),
                       slideshow.intervalSeconds);
    }
    const HWND box = GetDlgItem(dialog, IDC_SLIDE_INTERVAL);
    for (const uint32_t seconds : choices) {
        const std::wstring text = IntervalText(dialog, seconds);
        const auto at = SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        SendMessageW(box, CB_SETITEMDATA, at, seconds);
        if (seconds == slideshow.intervalSeconds) {
            SendMessageW(box, CB_SETCURSEL, at, 0);
        }
    }
    CheckDlgButton(dialog, IDC_SLIDE_SHUFFLE, slideshow.shuffle ? BST_CHECKED : BST_UNCHECKED);
}

// The shared fields, the slideshow and the picture, the preview, then the saver's own
// placement; GO! has the keyboard focus, as in the shared dialog.
INT_PTR OpenSaverSettings(HWND dialog, WPARAM wParam, LPARAM lParam) {
    auto* choices = reinterpret_cast<SaverChoices*>(lParam);
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    SettingsDlgProc(dialog, WM_INITDIALOG, wParam, reinterpret_cast<LPARAM>(&choices->fields));
    MakePreviewPane(dialog);
    ReadPreviewValues(dialog);
    StartSceneOver();
    AddPathTip(dialog);
    ShowSlideshow(dialog);
    ShowPicture(dialog);
    CentreOnOwner(dialog);
    SetFocus(GetDlgItem(dialog, IDOK));
    return FALSE;
}

void ChoosePicture(HWND dialog, PictureQuestion question) {
    SaverChoices* choices = Choices(dialog);
    const std::wstring chosen = question(dialog, choices->picture);
    if (!chosen.empty()) {
        choices->picture = chosen;
        ShowPicture(dialog);
    }
}

void UseDefaultPicture(HWND dialog) {
    Choices(dialog)->picture.clear();
    ShowPicture(dialog);
}

void ChooseInterval(HWND dialog) {
    const HWND box = GetDlgItem(dialog, IDC_SLIDE_INTERVAL);
    const LRESULT at = SendMessageW(box, CB_GETCURSEL, 0, 0);
    if (at != CB_ERR) {
        SlideshowFields& slideshow = Choices(dialog)->slideshow;
        slideshow.intervalSeconds = static_cast<uint32_t>(SendMessageW(box, CB_GETITEMDATA, at, 0));
        // The preview's folder changes at the new pace from its next picture on.
        SetSlideshow(slideshow.intervalSeconds, slideshow.shuffle);
    }
}

void ChooseOrder(HWND dialog) {
    Choices(dialog)->slideshow.shuffle =
        IsDlgButtonChecked(dialog, IDC_SLIDE_SHUFFLE) == BST_CHECKED;
    // A folder is listed in its order when it is shown: the preview shows it anew.
    PreviewPicture(dialog);
}

// A typed number shows in the preview once it parses.
INT_PTR HandleFieldChange(HWND dialog, WPARAM wParam) {
    if (HIWORD(wParam) == EN_CHANGE) {
        RedrawPreview(dialog);
    }
    return TRUE;
}

// The picture row's buttons, the slideshow's controls, and the values the preview shows;
// GO!, Enter, Esc and the close box are the shared dialog's.
INT_PTR HandleSaverCommand(HWND dialog, WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        case IDC_PICTURE_BROWSE:
            ChoosePicture(dialog, g_askForPicture);
            return TRUE;
        case IDC_PICTURE_FOLDER:
            ChoosePicture(dialog, g_askForFolder);
            return TRUE;
        case IDC_PICTURE_DEFAULT:
            UseDefaultPicture(dialog);
            return TRUE;
        case IDC_SLIDE_INTERVAL:
            ChooseInterval(dialog);
            return TRUE;
        case IDC_SLIDE_SHUFFLE:
            ChooseOrder(dialog);
            return TRUE;
        case IDC_KIND_LINE:
        case IDC_KIND_RECT:
        case IDC_KIND_ELLIPSE:
            RedrawPreview(dialog);
            return TRUE;
        case IDC_DENSITY:
        case IDC_SPEED:
            return HandleFieldChange(dialog, wParam);
        default:
            return SettingsDlgProc(dialog, WM_COMMAND, wParam, lParam);
    }
}

void CloseSaverSettings(HWND dialog) {
    StopPreview(dialog);
    // A look still running gives up, and its answer finds no dialog; answers already posted
    // are taken back from the queue and freed.
    GiveUpLook();
    MSG posted;
    while (PeekMessageW(&posted, dialog, kPictureStatusMessage, kPictureStatusMessage, PM_REMOVE)) {
        delete reinterpret_cast<StatusAnswer*>(posted.lParam);
    }
    previewSurface.Release();
    previewLast.valid = false;
    RemovePropW(dialog, kTipProperty);
}

}  // namespace

PictureQuestion g_askForPicture = AskWithFileDialog;
PictureQuestion g_askForFolder = AskWithFolderDialog;

INT_PTR CALLBACK SaverSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OpenSaverSettings(dialog, wParam, lParam);
        case WM_COMMAND:
            return HandleSaverCommand(dialog, wParam, lParam);
        case WM_TIMER:
            HandleTimer(dialog, wParam);
            return TRUE;
        case WM_SHOWWINDOW:
            ShowOrHidePreview(dialog, wParam);
            return FALSE;
        case WM_DRAWITEM:
            PaintPreview(lParam);
            return TRUE;
        case kPictureStatusMessage:
            ShowStatus(dialog, lParam);
            return TRUE;
        case WM_DESTROY:
            CloseSaverSettings(dialog);
            return FALSE;
        default:
            return SettingsDlgProc(dialog, message, wParam, lParam);
    }
}

void ConfigureSaver(HINSTANCE instance, HWND owner) {
    SaverChoices choices{LoadSaverSettings(), LoadSaverPicture(), LoadSaverSlideshow()};
    // The dialog keeps the running kind when none is picked: here that is the stored one.
    g_settings.kind = choices.fields.kind;
    // The preview draws the picture as the saver does: any format it reads, covering.
    ReadCommonPictureFormats(true);
    SetBackgroundFit(PictureFit::Cover);
    if (ShowDialog(instance, IDD_SAVER_SETTINGS, IsWindow(owner) ? owner : nullptr,
                   SaverSettingsDlgProc, reinterpret_cast<LPARAM>(&choices)) == IDOK) {
        StoreSaverSettings(choices.fields);
        StoreSaverPicture(choices.picture);
        StoreSaverSlideshow(choices.slideshow);
    }
}
