// The program's modal dialogs in a face the system has; see dialog_box.h.
#include "dialogs/dialog_box.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/template_face.h"
#include "gdi/gdi_guard.h"

namespace {

// In order of preference: Windows' proportional gothic under its other name, Windows' own
// interface faces, then the proportional gothics of Linux systems, whose widths are closest to
// the layout's (Ume P Gothic's nearly the same).
constexpr const wchar_t* kJapaneseFaces[] = {
    L"MS PGothic",   L"ＭＳ Ｐゴシック", L"Meiryo UI",   L"Yu Gothic UI", L"MS UI Gothic",
    L"Ume P Gothic", L"IPAPGothic",      L"IPAexGothic", L"VL PGothic",
};

// A face tried before those for one named face: the stand-in whose metrics that dialog's
// texts were checked with (the About box's "System" reads whole in IPA P Gothic, where Ume P
// Gothic cuts the descenders of "Copyright").
struct FirstChoice {
    const wchar_t* named;
    const wchar_t* face;
};
constexpr FirstChoice kFirstChoices[] = {{L"System", L"IPAPGothic"}};

struct FaceSearch {
    bool found = false;
    std::wstring anyJapanese;  // the first horizontal face with the Japanese character set
};

int CALLBACK NoteFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM parameter) {
    auto* search = reinterpret_cast<FaceSearch*>(parameter);
    search->found = true;
    if (search->anyJapanese.empty() && font->lfCharSet == SHIFTJIS_CHARSET &&
        font->lfFaceName[0] != L'@') {
        search->anyJapanese = font->lfFaceName;
    }
    return 1;
}

// Enumerates the faces named `face` (every face when it is empty) in `charset`.
FaceSearch Enumerate(HDC dc, const wchar_t* face, BYTE charset) {
    LOGFONTW wanted = {};
    wanted.lfCharSet = charset;
    lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
    FaceSearch search;
    EnumFontFamiliesExW(dc, &wanted, NoteFace, reinterpret_cast<LPARAM>(&search), 0);
    return search;
}

// RT_DIALOG as the W calls take it.
const LPCWSTR kDialogType = reinterpret_cast<LPCWSTR>(RT_DIALOG);

bool IsJapaneseTemplate(HINSTANCE instance, int id, HRSRC found) {
    return found == FindResourceExW(instance, kDialogType, MAKEINTRESOURCEW(id),
                                    MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
}

}  // namespace

std::wstring InstalledJapaneseFace(const wchar_t* face) {
    WindowDc dc(nullptr);  // the screen's
    if (Enumerate(dc.get(), face, DEFAULT_CHARSET).found) {
        return L"";
    }
    for (const FirstChoice& choice : kFirstChoices) {
        if (lstrcmpiW(face, choice.named) == 0 &&
            Enumerate(dc.get(), choice.face, DEFAULT_CHARSET).found) {
            return choice.face;
        }
    }
    for (const wchar_t* candidate : kJapaneseFaces) {
        if (Enumerate(dc.get(), candidate, DEFAULT_CHARSET).found) {
            return candidate;
        }
    }
    return Enumerate(dc.get(), L"", SHIFTJIS_CHARSET).anyJapanese;
}

INT_PTR ShowDialog(HINSTANCE instance, int id, HWND owner, DLGPROC procedure, LPARAM parameter) {
    const HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), kDialogType);
    const void* stored = found ? LockResource(LoadResource(instance, found)) : nullptr;
    if (stored && IsJapaneseTemplate(instance, id, found)) {
        const auto* bytes = static_cast<const uint8_t*>(stored);
        const DWORD size = SizeofResource(instance, found);
        const std::optional<std::u16string> face = TemplateFace(bytes, size);
        const std::wstring replacement =
            face ? InstalledJapaneseFace(reinterpret_cast<const wchar_t*>(face->c_str())) : L"";
        if (!replacement.empty()) {
            const std::vector<uint8_t> copy = WithTemplateFace(
                bytes, size,
                std::u16string_view(reinterpret_cast<const char16_t*>(replacement.c_str()),
                                    replacement.size()));
            // A template must start on a four-byte boundary.
            std::vector<DWORD> aligned((copy.size() + 3) / 4);
            std::memcpy(aligned.data(), copy.data(), copy.size());
            return DialogBoxIndirectParamW(instance,
                                           reinterpret_cast<const DLGTEMPLATE*>(aligned.data()),
                                           owner, procedure, parameter);
        }
    }
    return DialogBoxParamW(instance, MAKEINTRESOURCEW(id), owner, procedure, parameter);
}
