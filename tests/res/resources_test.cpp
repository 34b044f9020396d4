// The resources of the built Marovel.exe, read back through the platform: strings, menu,
// accelerators, both dialog templates (parsed from the stored bytes), the icons, the English
// copies of every resource that holds text (the same identifiers, controls and rows), and the
// languages each resource is stored in (the version details are read in
// version_info_test.cpp).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cwctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "res/resource.h"
#include "saver/saver_resource.h"
#include "tests/support/marovel_process.h"

namespace {

constexpr WORD kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
constexpr WORD kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
static_assert(kJapanese == 0x0411 && kEnglish == 0x0409);

// A name or number as stored in a template or a resource directory.
struct NameOrId {
    std::u16string name;
    int id = -1;  // -1 when it is a name
    auto operator<=>(const NameOrId&) const = default;
};

NameOrId Id(int id) {
    return {u"", id};
}
NameOrId Name(std::u16string name) {
    return {std::move(name), -1};
}

std::ostream& operator<<(std::ostream& out, const NameOrId& n) {
    if (n.id >= 0) {
        return out << "#" << n.id;
    }
    std::string text;
    for (char16_t c : n.name) {
        char buffer[8];
        std::snprintf(buffer, sizeof(buffer), c < 0x80 ? "%c" : "\\u%04X", c);
        text += buffer;
    }
    return out << '"' << text << '"';
}

class ResourcesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Mapped as an image for reading resources only: nothing of it runs.
        module_ = LoadLibraryExA(MarovelExePath().c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    }
    static void TearDownTestSuite() { FreeLibrary(module_); }

    void SetUp() override { ASSERT_NE(module_, nullptr) << "cannot load " << MarovelExePath(); }

    // The raw bytes of a resource in one language (Japanese unless told), empty if there is
    // none.
    static std::vector<uint8_t> Bytes(LPCSTR type, int id, WORD language = kJapanese) {
        HRSRC found = FindResourceExA(module_, type, MAKEINTRESOURCEA(id), language);
        if (!found) {
            return {};
        }
        const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module_, found)));
        return std::vector<uint8_t>(data, data + SizeofResource(module_, found));
    }

    // One entry of an icon group: an image's size and the RT_ICON resource that holds it.
    struct GroupImage {
        int size;
        int image;
    };

    // The images an icon group lists, each checked as a square 16-colour image.
    static std::vector<GroupImage> IconGroup(int id);

    static inline HMODULE module_ = nullptr;
};

// Reads the little-endian fields of a resource one after another.
class Reader {
  public:
    explicit Reader(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    uint16_t Word() {
        uint16_t v = 0;
        if (pos_ + 2 <= bytes_.size()) {
            std::memcpy(&v, bytes_.data() + pos_, 2);
        } else {
            overrun_ = true;
        }
        pos_ += 2;
        return v;
    }
    uint32_t Dword() {
        uint32_t low = Word();
        return low | (static_cast<uint32_t>(Word()) << 16);
    }
    int16_t Short() { return static_cast<int16_t>(Word()); }
    std::u16string String() {
        std::u16string s;
        for (uint16_t c = Word(); c != 0 && !overrun_; c = Word()) {
            s += static_cast<char16_t>(c);
        }
        return s;
    }
    // A template's name-or-ordinal field: 0xFFFF then a number, or a string (empty: none).
    NameOrId NameOrOrdinal() {
        const size_t start = pos_;
        if (Word() == 0xFFFF) {
            return Id(Word());
        }
        pos_ = start;
        return Name(String());
    }
    void AlignDword() { pos_ = (pos_ + 3) & ~size_t{3}; }
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    bool overrun() const { return overrun_; }

  private:
    std::vector<uint8_t> bytes_;
    size_t pos_ = 0;
    bool overrun_ = false;
};

std::vector<ResourcesTest::GroupImage> ResourcesTest::IconGroup(int id) {
    std::vector<GroupImage> images;
    Reader r(Bytes(RT_GROUP_ICON, id));
    EXPECT_EQ(r.Word(), 0);  // reserved
    EXPECT_EQ(r.Word(), 1);  // icons
    const int count = r.Word();
    for (int i = 0; i < count; ++i) {
        const uint16_t widthHeight = r.Word();
        const uint16_t coloursReserved = r.Word();
        EXPECT_EQ(r.Word(), 1);  // planes
        EXPECT_EQ(r.Word(), 4);  // bits per pixel
        r.Dword();               // bytes
        const int image = r.Word();
        EXPECT_EQ(widthHeight & 0xFF, widthHeight >> 8) << "square image";
        EXPECT_EQ(coloursReserved, 16);
        images.push_back({widthHeight & 0xFF, image});
    }
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(r.overrun());
    return images;
}

TEST_F(ResourcesTest, StringTableHoldsTheTitleAndTheClassNameAndNothingElse) {
    wchar_t text[100] = {};
    EXPECT_EQ(LoadStringW(module_, IDS_TITLE, text, 100), 7);
    EXPECT_STREQ(text, L"Marovel");
    EXPECT_EQ(LoadStringW(module_, IDR_MAIN, text, 100), 2);
    EXPECT_STREQ(text, L"MY");

    // Strings 96 to 111 share block 7: sixteen counted strings, only 103 and 109 used; the
    // same in both languages (the class name is no text to translate, and the title is the
    // program's name).
    for (WORD language : {kJapanese, kEnglish}) {
        Reader block(Bytes(RT_STRING, IDS_TITLE / 16 + 1, language));
        for (int id = 96; id < 112; ++id) {
            std::u16string s;
            for (uint16_t n = block.Word(); n > 0; --n) {
                s += static_cast<char16_t>(block.Word());
            }
            const std::u16string expected = id == IDS_TITLE  ? u"Marovel"
                                            : id == IDR_MAIN ? u"MY"
                                                             : u"";
            EXPECT_EQ(s, expected) << "string " << id << ", language " << language;
        }
        EXPECT_FALSE(block.overrun());
    }
}

// One entry of the menu as the platform reads it.
struct MenuEntry {
    int level;  // 0 pop-up, 1 item
    std::u16string text;
    UINT command;
};

// The menu of the template `stored`, entry by entry (pop-ups before their items), each checked as
// a plain enabled text item.
std::vector<MenuEntry> ReadMenu(const std::vector<uint8_t>& stored) {
    std::vector<MenuEntry> found;
    HMENU bar = stored.empty() ? nullptr : LoadMenuIndirectW(stored.data());
    EXPECT_NE(bar, nullptr);
    auto read = [&](HMENU menu, int level, auto& self) -> void {
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            wchar_t text[100] = {};
            MENUITEMINFOW info = {};
            info.cbSize = sizeof(info);
            info.fMask = MIIM_STRING | MIIM_ID | MIIM_SUBMENU | MIIM_STATE | MIIM_FTYPE;
            info.dwTypeData = text;
            info.cch = 100;
            ASSERT_TRUE(GetMenuItemInfoW(menu, i, TRUE, &info));
            // Plain text items: no separator, none grayed, disabled or checked.
            EXPECT_EQ(info.fType, MFT_STRING) << "item " << i;
            EXPECT_EQ(info.fState, MFS_ENABLED) << "item " << i;
            wchar_t again[100] = {};
            GetMenuStringW(menu, i, again, 100, MF_BYPOSITION);
            EXPECT_STREQ(again, text);
            found.push_back(
                {level, reinterpret_cast<const char16_t*>(text), info.hSubMenu ? 0 : info.wID});
            EXPECT_EQ(info.hSubMenu != nullptr, level == 0) << "item " << i;
            if (info.hSubMenu) {
                self(info.hSubMenu, level + 1, self);
            }
        }
    };
    if (bar) {
        read(bar, 0, read);
        DestroyMenu(bar);
    }
    return found;
}

// The same two pop-ups and three commands in both languages, each language's texts.
TEST_F(ResourcesTest, MenuHasTheTwoPopupsAndThreeItemsInOrder) {
    struct Language {
        WORD id;
        std::vector<MenuEntry> expected;
    };
    const Language languages[] = {
        {kJapanese,
         {{0, u"\uFF8C\uFF67\uFF72\uFF99(&F)", 0},   // ﾌｧｲﾙ(&F)
          {1, u"\u518D\u8A2D\u5B9A", IDM_SETTINGS},  // 再設定
          // ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)
          {1, u"\uFF71\uFF8C\uFF9F\uFF98\uFF79\uFF70\uFF7C\uFF6E\uFF9D\u306E\u7D42\u4E86(&X)",
           IDM_EXIT},
          {0, u"\uFF8D\uFF99\uFF8C\uFF9F(&H)", 0},  // ﾍﾙﾌﾟ(&H)
          // ﾊﾞｰｼﾞｮﾝ情報(&A) ...
          {1, u"\uFF8A\uFF9E\uFF70\uFF7C\uFF9E\uFF6E\uFF9D\u60C5\u5831(&A) ...", IDM_ABOUT}}},
        {kEnglish,
         {{0, u"&File", 0},
          {1, u"&Settings...", IDM_SETTINGS},
          {1, u"E&xit", IDM_EXIT},
          {0, u"&Help", 0},
          {1, u"&About Marovel...", IDM_ABOUT}}},
    };
    for (const Language& language : languages) {
        SCOPED_TRACE("language " + std::to_string(language.id));
        const std::vector<MenuEntry> found = ReadMenu(Bytes(RT_MENU, IDR_MAIN, language.id));
        ASSERT_EQ(found.size(), language.expected.size());
        for (size_t i = 0; i < found.size(); ++i) {
            const MenuEntry& expected = language.expected[i];
            EXPECT_EQ(found[i].level, expected.level) << "entry " << i;
            EXPECT_EQ(found[i].text, expected.text) << "entry " << i;
            EXPECT_EQ(found[i].command, expected.command) << "entry " << i;
        }
    }
}

TEST_F(ResourcesTest, AcceleratorsAreAltQuestionMarkAndAltSlashAsCharacters) {
    HACCEL table = LoadAcceleratorsW(module_, MAKEINTRESOURCEW(IDR_MAIN));
    ASSERT_NE(table, nullptr);
    ACCEL entries[4] = {};
    ASSERT_EQ(CopyAcceleratorTableW(table, nullptr, 0), 2);
    ASSERT_EQ(CopyAcceleratorTableW(table, entries, 4), 2);
    // Character codes (no FVIRTKEY), Alt only.
    EXPECT_EQ(entries[0].fVirt, FALT);
    EXPECT_EQ(entries[0].key, '?');
    EXPECT_EQ(entries[0].cmd, IDM_ABOUT);
    EXPECT_EQ(entries[1].fVirt, FALT);
    EXPECT_EQ(entries[1].key, '/');
    EXPECT_EQ(entries[1].cmd, IDM_ABOUT);
    DestroyAcceleratorTable(table);

    // As stored: two eight-byte entries, the last one marked as the end of the table.
    Reader raw(Bytes(RT_ACCELERATOR, IDR_MAIN));
    const uint16_t stored[2][4] = {{FALT, '?', IDM_ABOUT, 0}, {FALT | 0x80, '/', IDM_ABOUT, 0}};
    for (const auto& entry : stored) {
        for (uint16_t field : entry) {
            EXPECT_EQ(raw.Word(), field);
        }
    }
    EXPECT_TRUE(raw.AtEnd());
    EXPECT_FALSE(raw.overrun());
}

// Where a template puts a dialog or a control, in dialog units.
struct Box {
    int x = 0, y = 0, cx = 0, cy = 0;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.x << ", " << b.y << ") " << b.cx << " x " << b.cy;
}

Box ReadBox(Reader& r) {
    Box b;
    b.x = r.Short();
    b.y = r.Short();
    b.cx = r.Short();
    b.cy = r.Short();
    return b;
}

// A standard dialog template: header, then each control aligned to four bytes.
struct Control {
    NameOrId className;
    int id;
    NameOrId text;
    uint32_t style;
    uint32_t exStyle;
    Box box;
};

struct Dialog {
    bool extended = false;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    Box box = {};
    NameOrId menu = {};
    NameOrId className = {};
    std::u16string caption = {};
    int pointSize = 0;
    int weight = 0;  // extended templates only
    int italic = 0;
    int charset = 0;
    std::u16string font = {};
    std::vector<Control> controls = {};
};

// A standard template, or an extended one (version 1, signature 0xFFFF), which has help
// identifiers, 32-bit control identifiers and the font's weight, italic flag and character set.
Dialog ParseDialog(std::vector<uint8_t> bytes) {
    Reader r(std::move(bytes));
    Dialog d{};
    const uint32_t first = r.Dword();
    d.extended = first == 0xFFFF0001;
    if (d.extended) {
        r.Dword();  // help identifier
        d.exStyle = r.Dword();
        d.style = r.Dword();
    } else {
        d.style = first;
        d.exStyle = r.Dword();
    }
    const int count = r.Word();
    d.box = ReadBox(r);
    d.menu = r.NameOrOrdinal();
    d.className = r.NameOrOrdinal();
    d.caption = r.String();
    if (d.style & DS_SETFONT) {
        d.pointSize = r.Word();
        if (d.extended) {
            d.weight = r.Word();
            const uint16_t italicCharset = r.Word();
            d.italic = italicCharset & 0xFF;
            d.charset = italicCharset >> 8;
        }
        d.font = r.String();
    }
    for (int i = 0; i < count; ++i) {
        r.AlignDword();
        Control c{};
        if (d.extended) {
            r.Dword();  // help identifier
            c.exStyle = r.Dword();
            c.style = r.Dword();
        } else {
            c.style = r.Dword();
            c.exStyle = r.Dword();
        }
        c.box = ReadBox(r);
        c.id = d.extended ? static_cast<int>(r.Dword()) : r.Word();
        c.className = r.NameOrOrdinal();
        c.text = r.NameOrOrdinal();
        const uint16_t extra = r.Word();
        EXPECT_EQ(extra, 0) << "control " << i << " carries creation data";
        d.controls.push_back(c);
    }
    EXPECT_FALSE(r.overrun());
    return d;
}

// The platform's ordinals for the predefined control classes.
constexpr int kButton = 0x80;
constexpr int kEdit = 0x81;
constexpr int kStatic = 0x82;
constexpr int kComboBox = 0x85;
// The height of a closed drop-down list in a template, in dialog units.
constexpr int kClosedListHeight = 14;

// Compares a parsed template with the expected one, field by field and control by control.
void ExpectDialog(const Dialog& found, const Dialog& expected) {
    EXPECT_FALSE(found.extended);
    EXPECT_EQ(found.style, expected.style);
    EXPECT_EQ(found.exStyle, 0u);
    EXPECT_EQ(found.box, expected.box);
    EXPECT_EQ(found.menu, Name(u""));       // no menu
    EXPECT_EQ(found.className, Name(u""));  // the platform's dialog class
    EXPECT_EQ(found.caption, expected.caption);
    EXPECT_EQ(found.pointSize, expected.pointSize);
    EXPECT_EQ(found.font, expected.font);
    ASSERT_EQ(found.controls.size(), expected.controls.size());
    for (size_t i = 0; i < found.controls.size(); ++i) {
        const Control& f = found.controls[i];
        const Control& e = expected.controls[i];
        SCOPED_TRACE("control " + std::to_string(i + 1));
        EXPECT_EQ(f.className, e.className);
        EXPECT_EQ(f.id, e.id);
        EXPECT_EQ(f.text, e.text);
        EXPECT_EQ(f.style, e.style);
        EXPECT_EQ(f.exStyle, 0u);
        EXPECT_EQ(f.box, e.box);
    }
}

// Marovel　～風のMarovel～ (ideographic space, full-width tildes).
const std::u16string kAboutCaption = u"Marovel\u3000\uFF5E\u98A8\u306EMarovel\uFF5E";
constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;

TEST_F(ResourcesTest, AboutTemplateIsExactlyAsLaidOut) {
    static_assert((DS_MODALFRAME | DS_SETFONT | WS_CAPTION | WS_SYSMENU) == 0x00C800C0);
    static_assert((kChild | SS_ICON) == 0x50000003);
    static_assert((kChild | WS_GROUP | SS_LEFT | SS_NOPREFIX) == 0x50020080);
    static_assert((kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON) == 0x50030001);
    const Dialog expected = {
        .style = 0x00C800C0,
        .box = {22, 17, 230, 75},
        .caption = kAboutCaption,
        .pointSize = 8,
        .font = u"System",
        .controls = {
            {Id(kStatic), 2, Id(IDI_MAIN), 0x50000003, 0, 16, 51, 20, 20},
            {Id(kStatic), 0xFFFF, Name(kAboutCaption + u" Version 1.0"), 0x50020080, 0, 49, 48, 134,
             8},
            {Id(kStatic), 0xFFFF, Name(u"Copyright (C) 2026 Marovel developers"), 0x50020000, 0, 49,
             58, 119, 8},
            {Id(kButton), IDOK, Name(u"OK"), 0x50030001, 0, 188, 55, 30, 11},
        }};
    ExpectDialog(ParseDialog(Bytes(RT_DIALOG, IDD_ABOUT)), expected);
}

TEST_F(ResourcesTest, SettingsTemplateIsExactlyAsLaidOut) {
    static_assert((WS_POPUP | DS_MODALFRAME | DS_SETFONT | WS_CAPTION | WS_SYSMENU) == 0x80C800C0);
    static_assert((kChild | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL) == 0x50810080);
    const Dialog expected = {
        .style = 0x80C800C0,
        .box = {0, 0, 147, 92},
        .caption = u"\u8A2D\u5B9A",  // 設定
        .pointSize = 9,
        .font = u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF",  // ＭＳ Ｐゴシック
        .controls = {
            {Id(kButton), IDOK, Name(u"GO!"), 0x50010001, 0, 7, 69, 131, 14},
            {Id(kButton), IDC_KIND_LINE, Name(u"\u7DDA"), 0x50000009, 0, 27, 25, 23, 10},
            {Id(kButton), IDC_KIND_RECT, Name(u"\u56DB\u753B"), 0x50000009, 0, 59, 25, 30, 10},
            {Id(kButton), IDC_KIND_ELLIPSE, Name(u"\u5186"), 0x50000009, 0, 95, 25, 23, 10},
            {Id(kButton), 0xFFFF, Name(u"\u7A2E\u985E"), 0x50000007, 0, 7, 7, 133, 37},
            {Id(kEdit), IDC_DENSITY, Name(u""), 0x50810080, 0, 53, 49, 25, 14},
            // 密度(1～1000)
            {Id(kStatic), 0xFFFF, Name(u"\u5BC6\u5EA6(1\uFF5E1000)"), 0x50020000, 0, 7, 53, 43, 8},
            {Id(kEdit), IDC_SPEED, Name(u""), 0x50810080, 0, 111, 49, 25, 14},
            // スピード
            {Id(kStatic), 0xFFFF, Name(u"\u30B9\u30D4\u30FC\u30C9"), 0x50020000, 0, 84, 53, 24, 8},
        }};
    ExpectDialog(ParseDialog(Bytes(RT_DIALOG, IDD_SETTINGS)), expected);
}

bool IsGroupBox(const Control& c) {
    return c.className == Id(kButton) && (c.style & BS_TYPEMASK) == BS_GROUPBOX;
}
bool Overlap(const Box& a, const Box& b) {
    return a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy && b.y < a.y + a.cy;
}
bool Inside(const Box& inner, const Box& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.cx <= outer.x + outer.cx &&
           inner.y + inner.cy <= outer.y + outer.cy;
}

// The English templates: each Japanese dialog's place, size and style, in the font of Western
// programs (DS_SHELLFONT, "MS Shell Dlg" 8), with the same controls in the same order (class,
// identifier, style) in the same rows (top and height). A control may be wider or placed
// further along its row for a longer English word, but stays inside the dialog, overlaps no
// other control and stays wholly inside a group box it reaches into.
TEST_F(ResourcesTest, EnglishTemplatesHaveTheJapaneseControlsInTheSameRows) {
    struct Case {
        int id;
        std::u16string caption;
        std::vector<NameOrId> texts;  // in template order
    };
    const Case cases[] = {
        {IDD_ABOUT,
         u"About Marovel",
         {Id(IDI_MAIN), Name(u"Marovel ~of the Wind~ Version 1.0"),
          Name(u"Copyright (C) 2026 Marovel developers"), Name(u"OK")}},
        {IDD_SETTINGS,
         u"Marovel Settings",
         {Name(u"GO!"), Name(u"Lines"), Name(u"Rectangles"), Name(u"Ellipses"), Name(u"Shapes"),
          Name(u""), Name(u"Density (1\u20131000)"), Name(u""), Name(u"Speed")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("dialog " + std::to_string(c.id));
        const Dialog ja = ParseDialog(Bytes(RT_DIALOG, c.id));
        const Dialog en = ParseDialog(Bytes(RT_DIALOG, c.id, kEnglish));
        EXPECT_TRUE(en.extended);
        EXPECT_EQ(en.style, ja.style | DS_SHELLFONT);
        EXPECT_EQ(en.exStyle, 0u);
        EXPECT_EQ(en.box, ja.box);
        EXPECT_EQ(en.menu, Name(u""));
        EXPECT_EQ(en.className, Name(u""));
        EXPECT_EQ(en.caption, c.caption);
        EXPECT_EQ(en.pointSize, 8);
        EXPECT_EQ(en.weight, FW_NORMAL);
        EXPECT_EQ(en.italic, 0);
        EXPECT_EQ(en.charset, DEFAULT_CHARSET);
        EXPECT_EQ(en.font, u"MS Shell Dlg");
        ASSERT_EQ(en.controls.size(), ja.controls.size());
        ASSERT_EQ(en.controls.size(), c.texts.size());
        const Box dialog = {0, 0, en.box.cx, en.box.cy};
        for (size_t i = 0; i < en.controls.size(); ++i) {
            const Control& e = en.controls[i];
            const Control& j = ja.controls[i];
            SCOPED_TRACE("control " + std::to_string(i + 1));
            EXPECT_EQ(e.className, j.className);
            EXPECT_EQ(static_cast<WORD>(e.id), static_cast<WORD>(j.id));
            EXPECT_EQ(e.style, j.style);
            EXPECT_EQ(e.exStyle, 0u);
            EXPECT_EQ(e.text, c.texts[i]);
            EXPECT_EQ(e.box.y, j.box.y);
            EXPECT_EQ(e.box.cy, j.box.cy);
            EXPECT_TRUE(Inside(e.box, dialog)) << e.box;
            for (size_t k = 0; k < en.controls.size(); ++k) {
                const Control& other = en.controls[k];
                if (k == i || !Overlap(e.box, other.box)) {
                    continue;
                }
                EXPECT_TRUE((IsGroupBox(other) && Inside(e.box, other.box)) ||
                            (IsGroupBox(e) && Inside(other.box, e.box)))
                    << e.box << " overlaps control " << k + 1 << " at " << other.box;
            }
        }
    }
}

// A control's text as the shared dialog has it: without its mnemonic, "&L" or a Japanese
// "(&L)" after the text.
std::u16string WithoutMnemonic(std::u16string text) {
    const size_t at = text.find(u'&');
    if (at == std::u16string::npos) {
        return text;
    }
    if (at > 0 && text[at - 1] == u'(' && at + 2 < text.size() && text[at + 2] == u')') {
        return text.erase(at - 1, 4);
    }
    return text.erase(at, 1);
}

// The letter after a text's "&", or 0 when it has none.
char16_t Mnemonic(const std::u16string& text) {
    const size_t at = text.find(u'&');
    return at == std::u16string::npos || at + 1 >= text.size() ? 0 : std::towupper(text[at + 1]);
}

// Marovel.scr's own settings template, in both languages, holds every control of the shared
// one (class, identifier, style; the text with a mnemonic added) in the shared dialog's
// caption, font and style, laid out in its own larger box: every control inside the dialog,
// none overlapping another but within a group box. Every control a person uses is reached
// from the keyboard: a tab stop (the kind buttons as one group), with a mnemonic of its own
// or on the label just before it, no mnemonic twice; GO! is the default button (Enter).
TEST_F(ResourcesTest, SaverTemplateHoldsTheSharedControlsWithAKeyForEach) {
    const std::string saverPath = BuiltFilePath("MAROVEL_SCR");
    ASSERT_FALSE(saverPath.empty()) << "MAROVEL_SCR is not set";
    const HMODULE saver = LoadLibraryExA(saverPath.c_str(), nullptr,
                                         LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(saver, nullptr) << saverPath;
    for (WORD language : {kJapanese, kEnglish}) {
        SCOPED_TRACE("language " + std::to_string(language));
        const HRSRC found =
            FindResourceExA(saver, RT_DIALOG, MAKEINTRESOURCEA(IDD_SAVER_SETTINGS), language);
        ASSERT_NE(found, nullptr);
        const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(saver, found)));
        const Dialog own =
            ParseDialog(std::vector<uint8_t>(data, data + SizeofResource(saver, found)));
        const Dialog shared = ParseDialog(Bytes(RT_DIALOG, IDD_SETTINGS, language));
        EXPECT_EQ(own.extended, shared.extended);
        EXPECT_EQ(own.style, shared.style);
        EXPECT_EQ(own.caption, shared.caption);
        EXPECT_EQ(own.pointSize, shared.pointSize);
        EXPECT_EQ(own.font, shared.font);
        EXPECT_GT(own.box.cx, shared.box.cx);
        EXPECT_GT(own.box.cy, shared.box.cy);
        for (const Control& s : shared.controls) {
            const Control* o = nullptr;
            for (const Control& c : own.controls) {
                if (c.className == s.className && WithoutMnemonic(c.text.name) == s.text.name &&
                    static_cast<WORD>(c.id) == static_cast<WORD>(s.id)) {
                    o = &c;
                }
            }
            ASSERT_NE(o, nullptr) << "the shared control " << s.text << " is missing";
            // The first kind button starts the kinds' group and is a tab stop.
            const uint32_t added = s.id == IDC_KIND_LINE ? WS_GROUP | WS_TABSTOP : 0;
            EXPECT_EQ(o->style, s.style | added) << s.text;
        }
        const Box dialog = {0, 0, own.box.cx, own.box.cy};
        // A drop-down list's box reaches over its list as well; closed it is one field tall.
        std::vector<Control> closed = own.controls;
        for (Control& c : closed) {
            if (c.className == Id(kComboBox)) {
                c.box.cy = kClosedListHeight;
            }
        }
        std::set<char16_t> keys;
        for (size_t i = 0; i < closed.size(); ++i) {
            const Control& c = closed[i];
            SCOPED_TRACE("control " + std::to_string(i + 1));
            EXPECT_TRUE(Inside(c.box, dialog)) << c.box;
            for (size_t k = i + 1; k < closed.size(); ++k) {
                const Control& other = closed[k];
                EXPECT_TRUE(!Overlap(c.box, other.box) ||
                            (IsGroupBox(other) && Inside(c.box, other.box)) ||
                            (IsGroupBox(c) && Inside(other.box, c.box)))
                    << c.box << " overlaps control " << k + 1 << " at " << other.box;
            }
            if (const char16_t key = Mnemonic(c.text.name)) {
                EXPECT_TRUE(keys.insert(key).second) << "the key " << char(key) << " twice";
            }
            const bool radio =
                c.className == Id(kButton) && (c.style & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
            const bool used = (c.style & WS_TABSTOP) || radio;
            if (!used) {
                continue;
            }
            if (radio && c.id != IDC_KIND_LINE) {
                EXPECT_FALSE(c.style & WS_TABSTOP) << "one tab stop for the kinds";
            }
            const bool labelled = i > 0 && closed[i - 1].className == Id(kStatic) &&
                                  Mnemonic(closed[i - 1].text.name);
            const bool defaultButton =
                c.className == Id(kButton) && (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
            EXPECT_TRUE(Mnemonic(c.text.name) || labelled || (defaultButton && c.id == IDOK))
                << c.text << " has no key";
        }
    }
    FreeLibrary(saver);
}

// The standard 16-colour palette as 0xRRGGBB: the stored bytes blue, green, red, 0 read as
// one little-endian number.
constexpr uint32_t kStandardPalette[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};
constexpr int kNavy = 4;
constexpr int kLime = 10;
constexpr int kYellow = 11;
constexpr int kCyan = 14;

// One 4-bit icon image: its palette indexes, row 0 at the top.
struct IconImage {
    int size = 0;
    std::vector<int> pixels;
    int At(int x, int y) const { return pixels[y * size + x]; }
    std::set<int> Colours() const { return {pixels.begin(), pixels.end()}; }
};

// Checks the image's header, palette and mask, and returns its pixels.
IconImage ReadIconImage(const std::vector<uint8_t>& bytes, int size) {
    IconImage image;
    BITMAPINFOHEADER header = {};
    if (bytes.size() < sizeof(header)) {
        ADD_FAILURE() << "icon image too short";
        return image;
    }
    std::memcpy(&header, bytes.data(), sizeof(header));
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, size);
    EXPECT_EQ(header.biHeight, 2 * size);  // colour rows and mask rows
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 4);
    EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
    const size_t colourStride = (size * 4 + 31) / 32 * 4;
    const size_t maskStride = (size + 31) / 32 * 4;
    const size_t paletteAt = sizeof(header);
    const size_t colourAt = paletteAt + 16 * 4;
    const size_t maskAt = colourAt + colourStride * size;
    EXPECT_EQ(bytes.size(), maskAt + maskStride * size);
    if (bytes.size() < maskAt + maskStride * size) {
        return image;
    }
    for (int i = 0; i < 16; ++i) {
        uint32_t entry = 0;
        std::memcpy(&entry, bytes.data() + paletteAt + 4 * i, 4);
        EXPECT_EQ(entry, kStandardPalette[i]) << "palette entry " << i;
    }
    // No transparent pixel: the AND mask is all zero.
    for (size_t i = maskAt; i < bytes.size(); ++i) {
        EXPECT_EQ(bytes[i], 0) << "mask byte " << i - maskAt;
    }
    image.size = size;
    image.pixels.resize(size * size);
    for (int y = 0; y < size; ++y) {
        const uint8_t* row = bytes.data() + colourAt + colourStride * (size - 1 - y);
        for (int x = 0; x < size; ++x) {
            image.pixels[y * size + x] = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
        }
    }
    return image;
}

// The program's picture: a night-blue sky at the top, and yellow, cyan and lime shapes.
void ExpectShapesOverEveningSky(const IconImage& image) {
    ASSERT_EQ(image.pixels.size(), static_cast<size_t>(image.size * image.size));
    EXPECT_EQ(image.At(image.size - 1, 0), kNavy);
    const std::set<int> colours = image.Colours();
    for (int shape : {kYellow, kCyan, kLime}) {
        EXPECT_EQ(colours.count(shape), 1u) << "colour " << shape << " at " << image.size;
    }
}

TEST_F(ResourcesTest, IconsAreSixteenColourImagesOfTheGivenSizesAndPictures) {
    // Each group lists its images; each image is an RT_ICON resource of its own.
    auto group = [](int id) {
        std::map<int, int> images;  // size -> RT_ICON id
        for (const GroupImage& entry : IconGroup(id)) {
            images[entry.size] = entry.image;
        }
        return images;
    };
    const std::map<int, int> main = group(IDI_MAIN);
    const std::map<int, int> small = group(IDI_MAIN_SMALL);
    ASSERT_EQ(main.size(), 2u);
    ASSERT_EQ(main.count(32), 1u);
    ASSERT_EQ(main.count(16), 1u);
    ASSERT_EQ(small.size(), 1u);
    ASSERT_EQ(small.count(16), 1u);

    ExpectShapesOverEveningSky(ReadIconImage(Bytes(RT_ICON, main.at(32)), 32));
    ExpectShapesOverEveningSky(ReadIconImage(Bytes(RT_ICON, main.at(16)), 16));
    ExpectShapesOverEveningSky(ReadIconImage(Bytes(RT_ICON, small.at(16)), 16));

    // The platform takes them as icons.
    EXPECT_NE(LoadImageW(module_, MAKEINTRESOURCEW(IDI_MAIN), IMAGE_ICON, 32, 32, 0), nullptr);
    EXPECT_NE(LoadImageW(module_, MAKEINTRESOURCEW(IDI_MAIN_SMALL), IMAGE_ICON, 16, 16, 0),
              nullptr);
}

// Every resource of the program, by type and name: those that hold text in English and in
// Japanese, the icons, accelerators and version details in Japanese alone (the loader finds
// them whatever the user's language), and no other.
TEST_F(ResourcesTest, EveryTextResourceIsInEnglishAndJapaneseAndTheRestInJapanese) {
    std::map<NameOrId, std::map<NameOrId, std::vector<WORD>>> found;
    auto key = [](LPCWSTR p) {
        return IS_INTRESOURCE(p) ? Id(static_cast<int>(reinterpret_cast<ULONG_PTR>(p)))
                                 : Name(reinterpret_cast<const char16_t*>(p));
    };
    struct Context {
        decltype(found)* found;
        decltype(key)* key;
        NameOrId type;
        NameOrId name;
    } context{&found, &key, {}, {}};
    EnumResourceTypesW(
        module_,
        [](HMODULE module, LPWSTR type, LONG_PTR param) -> BOOL {
            auto* c = reinterpret_cast<Context*>(param);
            c->type = (*c->key)(type);
            EnumResourceNamesW(
                module, type,
                [](HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param) -> BOOL {
                    auto* c = reinterpret_cast<Context*>(param);
                    c->name = (*c->key)(name);
                    (*c->found)[c->type][c->name];
                    EnumResourceLanguagesW(
                        module, type, name,
                        [](HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param) -> BOOL {
                            auto* c = reinterpret_cast<Context*>(param);
                            (*c->found)[c->type][c->name].push_back(language);
                            return TRUE;
                        },
                        param);
                    return TRUE;
                },
                param);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&context));

    // The icon images are named by the groups; read their names from there.
    std::set<int> images;
    for (int groupId : {IDI_MAIN, IDI_MAIN_SMALL}) {
        for (const GroupImage& entry : IconGroup(groupId)) {
            images.insert(entry.image);
        }
    }
    ASSERT_EQ(images.size(), 3u);

    std::map<int, std::set<int>> expected = {
        {reinterpret_cast<ULONG_PTR>(RT_STRING), {IDS_TITLE / 16 + 1}},
        {reinterpret_cast<ULONG_PTR>(RT_MENU), {IDR_MAIN}},
        {reinterpret_cast<ULONG_PTR>(RT_ACCELERATOR), {IDR_MAIN}},
        {reinterpret_cast<ULONG_PTR>(RT_DIALOG), {IDD_ABOUT, IDD_SETTINGS}},
        {reinterpret_cast<ULONG_PTR>(RT_GROUP_ICON), {IDI_MAIN, IDI_MAIN_SMALL}},
        {reinterpret_cast<ULONG_PTR>(RT_ICON), images},
        {reinterpret_cast<ULONG_PTR>(RT_VERSION), {VS_VERSION_INFO}},
    };
    std::map<int, std::set<int>> seen;
    for (const auto& [type, names] : found) {
        EXPECT_GE(type.id, 0) << "a resource type named " << type;
        for (const auto& [name, languages] : names) {
            EXPECT_GE(name.id, 0) << "type " << type << ": a resource named " << name;
            const bool text = type == Id(reinterpret_cast<ULONG_PTR>(RT_STRING)) ||
                              type == Id(reinterpret_cast<ULONG_PTR>(RT_MENU)) ||
                              type == Id(reinterpret_cast<ULONG_PTR>(RT_DIALOG));
            // Enumerated in the order the directory stores them: by number.
            const std::vector<WORD> expectedLanguages =
                text ? std::vector<WORD>{kEnglish, kJapanese} : std::vector<WORD>{kJapanese};
            EXPECT_EQ(languages, expectedLanguages) << "type " << type << " " << name;
            seen[type.id].insert(name.id);
        }
    }
    EXPECT_EQ(seen, expected);
}

}  // namespace
