// saver_values: shows and stores the screen saver's settings in the registry of the Windows
// session (or Wine prefix) it runs in, through the saver's own reading, fallback and writing,
// so that the scripts write neither the key, nor the kinds' numbers, nor the defaults.
//
//   saver_values show              what is stored and what the saver then uses, a line each
//   saver_values period            the saver's timer period in ms, as it runs at the stored speed
//   saver_values set NAME=VALUE... stores kind (none, line, rect, ellipse), density, speed,
//                                  picture (a full path; empty for the default), interval
//                                  (seconds) and shuffle (on, off)
//   saver_values clear             removes every stored value: the saver then uses its defaults
//
// Its output is UTF-8, whatever the code page. Exit code 0; 1 when the registry cannot be
// written; 2 for wrong arguments.
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include <cwchar>
#include <string>
#include <vector>

#include "field/animation_settings.h"
#include "field/shape_field.h"
#include "saver/saver_registry.h"
#include "saver/saver_settings.h"

namespace {

constexpr wchar_t kUsage[] =
    L"usage: saver_values show | period | clear | set NAME=VALUE...\n"
    L"  NAME: kind (none, line, rect, ellipse), density, speed, picture (a full path, or empty\n"
    L"  for the default), interval (seconds), shuffle (on, off)\n";

void WriteTo(DWORD which, const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(which), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
              nullptr);
}
void Print(const std::wstring& text) {
    WriteTo(STD_OUTPUT_HANDLE, text);
}
int Refuse(const std::wstring& text) {
    WriteTo(STD_ERROR_HANDLE, L"saver_values: " + text + L"\n" + kUsage);
    return 2;
}

struct KindName {
    ShapeKind kind;
    const wchar_t* given;  // as run.sh's --kind takes it
    const wchar_t* shown;
};
constexpr KindName kKinds[] = {
    {ShapeKind::None, L"none", L"none (the picture alone)"},
    {ShapeKind::Line, L"line", L"lines"},
    {ShapeKind::Rectangle, L"rect", L"rectangles"},
    {ShapeKind::Ellipse, L"ellipse", L"ellipses"},
};

std::wstring KindShown(ShapeKind kind) {
    for (const KindName& k : kKinds) {
        if (k.kind == kind) {
            return k.shown;
        }
    }
    return L"?";
}

// Where a value the saver uses came from. `used`: whether the saver runs with the stored
// number, which it does unless its rule replaced it by the default.
std::wstring Source(const StoredValue& value, bool used) {
    if (!value.found) {
        return L"nothing stored: the saver's default";
    }
    if (!value.isDword) {
        return L"stored, but not as a number: the saver's default";
    }
    if (!used) {
        return L"stored as " + std::to_wstring(value.number) +
               L", which the saver cannot use: its default";
    }
    return L"stored";
}

// "NAME  WHAT  (SOURCE)", the names in one column.
void Row(const wchar_t* name, const std::wstring& what, const std::wstring& source) {
    std::wstring line = name;
    line.resize(10, L' ');
    Print(line + what + L"  (" + source + L")\n");
}

// The timer period the saver runs at: the speed's period, raised to the shortest the system's
// timer takes.
UINT TimerPeriod(int32_t speed) {
    const int32_t period = IntervalFromSpeed(speed);
    return period < static_cast<int32_t>(USER_TIMER_MINIMUM) ? USER_TIMER_MINIMUM
                                                             : static_cast<UINT>(period);
}

std::wstring SpeedShown(int32_t speed) {
    const UINT period = TimerPeriod(speed);
    wchar_t rate[32];
    swprintf(rate, 32, L"%g", 1000.0 / period);
    std::wstring text =
        std::to_wstring(speed) + L": a frame every " + std::to_wstring(period) + L" ms";
    if (period != static_cast<UINT>(IntervalFromSpeed(speed))) {
        text += L" (the system's shortest timer)";
    }
    return text + L", " + rate + L" frames a second";
}

std::wstring DensityShown(int32_t density) {
    const int shapes = ShapesInUse(density);
    if (shapes == 0) {
        return std::to_wstring(density) + L": no shapes";
    }
    return std::to_wstring(density) + L": " + std::to_wstring(shapes) +
           (shapes == 1 ? L" shape" : L" shapes");
}

void ShowPicture(bool found) {
    const std::wstring path = LoadSaverPicture();
    if (path.empty()) {
        Row(L"picture", L"the default, b.bmp beside Marovel.scr",
            found ? L"stored, but empty or not as text: the saver's default"
                  : L"nothing stored: the saver's default");
        return;
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    std::wstring what = path;
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        what += L", not there now: the saver shows the default b.bmp in its place";
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        what += L", a folder: its pictures one after another";
    } else {
        what += L", a file";
    }
    Row(L"picture", what, L"stored");
}

int Show() {
    const StoredSaverValues stored = LoadStoredSaverValues();
    const SettingsFields settings = LoadSaverSettings();
    const SlideshowFields slideshow = LoadSaverSlideshow();
    Row(L"kind", KindShown(settings.kind),
        Source(stored.kind, static_cast<uint32_t>(settings.kind) == stored.kind.number));
    Row(L"density", DensityShown(settings.density), Source(stored.density, true));
    Row(L"speed", SpeedShown(settings.speed), Source(stored.speed, true));
    ShowPicture(stored.pictureFound);
    Row(L"interval", std::to_wstring(slideshow.intervalSeconds) + L" s between a folder's pictures",
        Source(stored.interval, slideshow.intervalSeconds == stored.interval.number));
    Row(L"shuffle",
        slideshow.shuffle ? L"on: a folder's pictures in a random order"
                          : L"off: a folder's pictures in the order of their names",
        Source(stored.shuffle, true));
    return 0;
}

// A whole number of 32 bits, in decimal; false for anything else.
bool ParseNumber(const std::wstring& text, int64_t low, int64_t high, int64_t& number) {
    if (text.empty() || text.size() > 12) {
        return false;
    }
    wchar_t* end = nullptr;
    number = std::wcstoll(text.c_str(), &end, 10);
    return *end == L'\0' && number >= low && number <= high;
}

int Set(const std::vector<std::wstring>& assignments) {
    SettingsFields settings = LoadSaverSettings();
    SlideshowFields slideshow = LoadSaverSlideshow();
    bool settingsGiven = false;
    bool slideshowGiven = false;
    bool pictureGiven = false;
    std::wstring picture;
    for (const std::wstring& assignment : assignments) {
        const size_t equals = assignment.find(L'=');
        if (equals == std::wstring::npos) {
            return Refuse(L"'" + assignment + L"' is not NAME=VALUE");
        }
        const std::wstring name = assignment.substr(0, equals);
        const std::wstring value = assignment.substr(equals + 1);
        int64_t number = 0;
        if (name == L"kind") {
            const KindName* found = nullptr;
            for (const KindName& k : kKinds) {
                found = value == k.given ? &k : found;
            }
            if (!found) {
                return Refuse(L"kind takes none, line, rect or ellipse, not '" + value + L"'");
            }
            settings.kind = found->kind;
            settingsGiven = true;
        } else if (name == L"density" || name == L"speed") {
            if (!ParseNumber(value, INT32_MIN, INT32_MAX, number)) {
                return Refuse(name + L" takes a whole number of 32 bits, not '" + value + L"'");
            }
            (name == L"density" ? settings.density : settings.speed) = static_cast<int32_t>(number);
            settingsGiven = true;
        } else if (name == L"interval") {
            if (!ParseNumber(value, kMinSlideIntervalSeconds, kMaxSlideIntervalSeconds, number)) {
                return Refuse(L"interval takes " + std::to_wstring(kMinSlideIntervalSeconds) +
                              L" to " + std::to_wstring(kMaxSlideIntervalSeconds) +
                              L" seconds, not '" + value + L"'");
            }
            slideshow.intervalSeconds = static_cast<uint32_t>(number);
            slideshowGiven = true;
        } else if (name == L"shuffle") {
            if (value != L"on" && value != L"off") {
                return Refuse(L"shuffle takes on or off, not '" + value + L"'");
            }
            slideshow.shuffle = value == L"on";
            slideshowGiven = true;
        } else if (name == L"picture") {
            picture = value;
            pictureGiven = true;
        } else {
            return Refuse(L"no setting '" + name + L"'");
        }
    }
    // Each group is written whole, as the saver's settings dialog writes it.
    if ((settingsGiven && !StoreSaverSettings(settings)) ||
        (slideshowGiven && !StoreSaverSlideshow(slideshow)) ||
        (pictureGiven && !StoreSaverPicture(picture))) {
        WriteTo(STD_ERROR_HANDLE, L"saver_values: the registry cannot be written\n");
        return 1;
    }
    return 0;
}

int Clear() {
    const LONG result = RegDeleteKeyW(HKEY_CURRENT_USER, kSaverKeyPath);
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) {
        WriteTo(STD_ERROR_HANDLE, L"saver_values: the saver's key cannot be removed\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> args(argv + (count > 0 ? 1 : 0), argv + count);
    LocalFree(argv);
    const std::wstring command = args.empty() ? L"" : args[0];
    if (command == L"set" && args.size() > 1) {
        return Set({args.begin() + 1, args.end()});
    }
    if (args.size() == 1 && command == L"show") {
        return Show();
    }
    if (args.size() == 1 && command == L"period") {
        Print(std::to_wstring(TimerPeriod(LoadSaverSettings().speed)) + L"\n");
        return 0;
    }
    if (args.size() == 1 && command == L"clear") {
        return Clear();
    }
    return Refuse(command.empty() ? L"no command" : L"cannot '" + command + L"'");
}
