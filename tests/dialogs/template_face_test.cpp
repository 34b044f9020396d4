// The face a dialog template names, read and replaced in both template layouts: the header's
// other fields and the controls stay as they were, the controls on their four-byte boundary.
#include "dialogs/template_face.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A template of two push buttons, as the resource compiler stores one.
struct Fixture {
    std::vector<uint8_t> bytes;
    size_t fontEnd = 0;   // where the header ends
    size_t controls = 0;  // where the first control starts
};

Fixture MakeTemplate(bool extended, bool withFont, std::u16string_view face) {
    Fixture f;
    std::vector<uint8_t>& b = f.bytes;
    auto word = [&](uint16_t w) {
        b.push_back(static_cast<uint8_t>(w & 0xFF));
        b.push_back(static_cast<uint8_t>(w >> 8));
    };
    auto dword = [&](uint32_t d) {
        word(static_cast<uint16_t>(d & 0xFFFF));
        word(static_cast<uint16_t>(d >> 16));
    };
    auto text = [&](std::u16string_view t) {
        for (char16_t c : t) {
            word(c);
        }
        word(0);
    };
    auto align = [&] { b.resize((b.size() + 3) & ~size_t{3}, 0); };
    const uint32_t style = 0x80C80080u | (withFont ? 0x40u : 0u);
    if (extended) {
        word(1);
        word(0xFFFF);
        dword(0);  // help identifier
        dword(0);  // extended style
        dword(style);
    } else {
        dword(style);
        dword(0);
    }
    word(2);  // controls
    for (uint16_t v : {0, 0, 147, 92}) {
        word(v);
    }
    word(0);  // no menu
    word(0);  // the dialog class
    text(u"caption");
    if (withFont) {
        word(9);
        if (extended) {
            word(400);
            b.push_back(0);  // not italic
            b.push_back(1);  // DEFAULT_CHARSET
        }
        text(face);
    }
    f.fontEnd = b.size();
    for (uint16_t id : {1, 1000}) {
        align();
        if (f.controls == 0) {
            f.controls = b.size();
        }
        if (extended) {
            dword(0);
            dword(0);
            dword(0x50010001);
        } else {
            dword(0x50010001);
            dword(0);
        }
        for (uint16_t v : {7, 69, 131, 14}) {
            word(v);
        }
        extended ? dword(id) : word(id);
        word(0xFFFF);
        word(0x0080);  // button
        text(u"GO!");
        word(0);  // no creation data
    }
    return f;
}

TEST(TemplateFaceTest, TheFaceIsReplacedAndTheRestKeptInBothLayouts) {
    const std::u16string named = u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";  // ＭＳ Ｐゴシック
    struct Case {
        bool extended;
        std::u16string replacement;
    };
    const Case cases[] = {
        {false, u"IPAPGothic"},  {false, u"Ume P Gothic"}, {false, u"UI"},
        {false, u"MS PGothic1"}, {true, u"IPAPGothic"},    {true, u"Ume P Gothic"},
        {true, u"UI"},           {true, u"MS PGothic1"},   {false, named},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.extended ? "extended, " : "standard, ") +
                     std::to_string(c.replacement.size()) + " characters");
        const Fixture original = MakeTemplate(c.extended, true, named);
        ASSERT_EQ(TemplateFace(original.bytes.data(), original.bytes.size()), named);

        const std::vector<uint8_t> copy =
            WithTemplateFace(original.bytes.data(), original.bytes.size(), c.replacement);
        EXPECT_EQ(TemplateFace(copy.data(), copy.size()), c.replacement);
        const Fixture expected = MakeTemplate(c.extended, true, c.replacement);
        EXPECT_EQ(copy, expected.bytes);
        // The controls as they were, each still on a four-byte boundary.
        EXPECT_EQ(expected.controls % 4, 0u);
        EXPECT_TRUE(std::equal(original.bytes.begin() + original.controls, original.bytes.end(),
                               copy.begin() + expected.controls, copy.end()));
    }
}

TEST(TemplateFaceTest, ATemplateWithoutAFontOrCutShortNamesNone) {
    for (bool extended : {false, true}) {
        const Fixture noFont = MakeTemplate(extended, false, u"");
        EXPECT_EQ(TemplateFace(noFont.bytes.data(), noFont.bytes.size()), std::nullopt);
        EXPECT_TRUE(WithTemplateFace(noFont.bytes.data(), noFont.bytes.size(), u"X").empty());

        const Fixture full = MakeTemplate(extended, true, u"System");
        // Cut anywhere before the face's terminator: no face, and nothing read past the end.
        for (size_t size = 0; size < full.fontEnd; ++size) {
            const std::vector<uint8_t> cut(full.bytes.begin(), full.bytes.begin() + size);
            EXPECT_EQ(TemplateFace(cut.data(), cut.size()), std::nullopt) << size;
        }
        EXPECT_EQ(TemplateFace(full.bytes.data(), full.fontEnd), u"System");
    }
}

}  // namespace
