// Finding and replacing the face name in a dialog template's header; see template_face.h.
#include "dialogs/template_face.h"

#include <cstring>

namespace {

constexpr uint16_t kSetFont = 0x40;  // DS_SETFONT: the header ends with a font
constexpr uint16_t kExtendedSignature = 0xFFFF;

// Where the face's text starts and where the header ends (after the face's terminator).
struct FaceSpan {
    size_t start;
    size_t end;
};

class HeaderReader {
  public:
    HeaderReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

    uint16_t Word() {
        uint16_t value = 0;
        if (pos_ + 2 <= size_) {
            std::memcpy(&value, bytes_ + pos_, 2);
        } else {
            cut_ = true;
        }
        pos_ += 2;
        return value;
    }
    void Skip(size_t count) { pos_ += count; }
    // A zero-terminated UTF-16 text.
    void SkipText() {
        while (!cut_ && Word() != 0) {
        }
    }
    // A name or ordinal: none (0), 0xFFFF and a number, or a text.
    void SkipNameOrOrdinal() {
        const uint16_t first = Word();
        if (first == 0xFFFF) {
            Word();
        } else if (first != 0) {
            SkipText();
        }
    }
    size_t pos() const { return pos_; }
    bool cut() const { return cut_ || pos_ > size_; }

  private:
    const uint8_t* bytes_;
    size_t size_;
    size_t pos_ = 0;
    bool cut_ = false;
};

std::optional<FaceSpan> FindFace(const uint8_t* bytes, size_t size) {
    HeaderReader r(bytes, size);
    const uint16_t version = r.Word();
    const bool extended = version == 1 && r.Word() == kExtendedSignature;
    uint16_t style = 0;
    if (extended) {
        r.Skip(8);  // help identifier, extended style
        style = r.Word();
        r.Word();
    } else {
        style = version;
        r.Skip(6);  // high word of the style, extended style
    }
    r.Skip(10);             // control count, place and size
    r.SkipNameOrOrdinal();  // menu
    r.SkipNameOrOrdinal();  // class
    r.SkipText();           // caption
    if (!(style & kSetFont)) {
        return std::nullopt;
    }
    r.Skip(extended ? 6 : 2);  // point size; weight, italic and character set
    const size_t start = r.pos();
    r.SkipText();
    if (r.cut()) {
        return std::nullopt;
    }
    return FaceSpan{start, r.pos()};
}

size_t AlignedToDword(size_t offset) {
    return (offset + 3) & ~size_t{3};
}

}  // namespace

std::optional<std::u16string> TemplateFace(const uint8_t* bytes, size_t size) {
    const std::optional<FaceSpan> span = FindFace(bytes, size);
    if (!span) {
        return std::nullopt;
    }
    std::u16string face((span->end - span->start) / 2 - 1, u'\0');
    std::memcpy(face.data(), bytes + span->start, face.size() * 2);
    return face;
}

std::vector<uint8_t> WithTemplateFace(const uint8_t* bytes, size_t size, std::u16string_view face) {
    const std::optional<FaceSpan> span = FindFace(bytes, size);
    if (!span) {
        return {};
    }
    std::vector<uint8_t> copy(bytes, bytes + span->start);
    const auto* text = reinterpret_cast<const uint8_t*>(face.data());
    copy.insert(copy.end(), text, text + face.size() * 2);
    copy.insert(copy.end(), 2, 0);
    // The first control starts at the next four-byte boundary after the header, in either
    // template; the controls after it keep their alignment when they move by a multiple of four.
    copy.resize(AlignedToDword(copy.size()), 0);
    const size_t controls = AlignedToDword(span->end);
    if (controls < size) {
        copy.insert(copy.end(), bytes + controls, bytes + size);
    }
    return copy;
}
