// The slideshow's order: one sequence of every listed picture (a shuffle or the name order)
// walked from its start by each monitor in turn, each taking the first picture of its shape
// not yet shown in that shape's round. Each shape has a round of its own, so a portrait
// monitor cycling through a few portrait photos never makes the landscape ones come again
// before all of them were shown.
#include "picture/slide_order.h"

#include <algorithm>
#include <cwchar>

namespace {

int ShapeClass(PictureShape shape) {
    return shape == PictureShape::Portrait ? 1 : 0;
}

bool Known(PictureShape shape) {
    return shape == PictureShape::Landscape || shape == PictureShape::Portrait;
}

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

wchar_t Folded(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// One part of a relative name, from `begin` up to the next '\' or the end.
struct Part {
    const wchar_t* begin;
    size_t length;
    bool last;
};

Part PartAt(const std::wstring& name, size_t at) {
    const size_t end = name.find(L'\\', at);
    if (end == std::wstring::npos) {
        return {name.c_str() + at, name.size() - at, true};
    }
    return {name.c_str() + at, end - at, false};
}

}  // namespace

PictureShape ShapeOfSize(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) {
        return PictureShape::Unknown;
    }
    return width >= height ? PictureShape::Landscape : PictureShape::Portrait;
}

PictureShape ShapeOfStoredPicture(uint32_t width, uint32_t height, uint32_t orientation) {
    const bool turned = orientation >= 5 && orientation <= 8;
    return turned ? ShapeOfSize(height, width) : ShapeOfSize(width, height);
}

int PlainNameCompare(const wchar_t* a, const wchar_t* b) {
    const wchar_t* p = a;
    const wchar_t* q = b;
    while (*p && *q) {
        if (IsDigit(*p) && IsDigit(*q)) {
            while (*p == L'0') {
                ++p;
            }
            while (*q == L'0') {
                ++q;
            }
            const wchar_t* pe = p;
            const wchar_t* qe = q;
            while (IsDigit(*pe)) {
                ++pe;
            }
            while (IsDigit(*qe)) {
                ++qe;
            }
            if (pe - p != qe - q) {
                return pe - p < qe - q ? -1 : 1;
            }
            for (; p < pe; ++p, ++q) {
                if (*p != *q) {
                    return *p < *q ? -1 : 1;
                }
            }
            continue;
        }
        const wchar_t x = Folded(*p);
        const wchar_t y = Folded(*q);
        if (x != y) {
            return x < y ? -1 : 1;
        }
        ++p;
        ++q;
    }
    if (*p || *q) {
        return *p ? 1 : -1;
    }
    const int ordinal = std::wcscmp(a, b);
    return ordinal < 0 ? -1 : ordinal > 0 ? 1 : 0;
}

struct SlideOrder::Picked {
    uint32_t fit = kNoIndex;    // the first picture of the monitor's shape
    uint32_t other = kNoIndex;  // the first of the other shape
    bool untried = false;       // a picture of unknown shape was left unread: no reads left
};

SlideOrder::SlideOrder(bool shuffle, uint64_t seed, NameCompare compare)
    : shuffle_(shuffle), compare_(compare ? compare : PlainNameCompare), random_(seed) {}

uint64_t SlideOrder::Random() {
    // splitmix64: any seed, zero included, gives a full-period sequence.
    random_ += 0x9E3779B97F4A7C15u;
    uint64_t z = random_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

uint32_t SlideOrder::RandomBelow(uint32_t bound) {
    return static_cast<uint32_t>(((Random() >> 32) * bound) >> 32);
}

int SlideOrder::Compare(uint32_t a, uint32_t b) const {
    const std::wstring& x = names_[a];
    const std::wstring& y = names_[b];
    size_t i = 0;
    size_t j = 0;
    while (i <= x.size() && j <= y.size()) {
        const Part p = PartAt(x, i);
        const Part q = PartAt(y, j);
        const bool same = p.length == q.length && std::wmemcmp(p.begin, q.begin, p.length) == 0;
        if (!same || p.last != q.last) {
            if (p.last != q.last) {
                return p.last ? -1 : 1;  // a folder's own pictures before its subfolders'
            }
            const std::wstring left(p.begin, p.length);
            const std::wstring right(q.begin, q.length);
            const int c = compare_(left.c_str(), right.c_str());
            if (c != 0) {
                return c;
            }
            return left < right ? -1 : 1;
        }
        if (p.last) {
            return 0;
        }
        i += p.length + 1;
        j += q.length + 1;
    }
    return 0;
}

void SlideOrder::Place(uint32_t index) {
    if (shuffle_) {
        // A step of the inside-out shuffle: the new picture takes a random place and the one
        // there goes to the end, so the sequence stays a uniform shuffle in constant time.
        const uint32_t at = RandomBelow(static_cast<uint32_t>(sequence_.size() + 1));
        sequence_.push_back(index);
        std::swap(sequence_[at], sequence_.back());
        return;
    }
    const auto at = std::upper_bound(sequence_.begin(), sequence_.end(), index,
                                     [this](uint32_t a, uint32_t b) { return Compare(a, b) < 0; });
    sequence_.insert(at, index);
}

uint32_t SlideOrder::Add(const std::wstring& name) {
    const auto found = std::lower_bound(
        byName_.begin(), byName_.end(), name,
        [this](uint32_t index, const std::wstring& n) { return names_[index] < n; });
    if (found != byName_.end() && names_[*found] == name) {
        // Listed again: a file that could not be shown is looked at again (it may have been
        // cut short while being copied); one removed is never listed again.
        if (listed_ && shapes_[*found] == PictureShape::Unusable) {
            SetShape(*found, PictureShape::Unknown);
        }
        return *found;
    }
    const uint32_t index = static_cast<uint32_t>(names_.size());
    names_.push_back(name);
    shapes_.push_back(PictureShape::Unknown);
    shownIn_.push_back(0);
    joined_.push_back(listed_ ? epoch_ : 0);
    byName_.insert(found, index);
    // In the name order, a picture found while the first listing goes on that sorts before
    // the last one shown waits for the next round, so the order never steps back.
    if (!shuffle_ && !listed_ && lastTaken_ != kNoIndex && Compare(index, lastTaken_) < 0) {
        joined_[index] = epoch_;
    }
    Place(index);
    return index;
}

void SlideOrder::FinishListing() {
    listed_ = true;
}

void SlideOrder::SetShape(uint32_t index, PictureShape shape) {
    const PictureShape old = shapes_[index];
    if (Known(old)) {
        --known_[ShapeClass(old)];
    }
    if (Known(shape)) {
        ++known_[ShapeClass(shape)];
    }
    if (old == PictureShape::Unusable) {
        --unusable_;
    }
    if (shape == PictureShape::Unusable) {
        ++unusable_;
    }
    shapes_[index] = shape;
}

uint32_t SlideOrder::Current(size_t monitor) const {
    return monitor < current_.size() ? current_[monitor] : kNoIndex;
}

void SlideOrder::SetMonitorCount(size_t count) {
    if (current_.size() > count) {
        current_.resize(count);
    }
}

bool SlideOrder::Eligible(uint32_t index, size_t monitor, bool avoidOthers) const {
    return shapes_[index] != PictureShape::Unusable && Current(monitor) != index &&
           KeptApart(index, monitor, avoidOthers);
}

bool SlideOrder::KeptApart(uint32_t index, size_t monitor, bool avoidOthers) const {
    if (avoidOthers) {
        for (size_t m = 0; m < current_.size(); ++m) {
            if (m != monitor && current_[m] == index) {
                return false;
            }
        }
    }
    return true;
}

bool SlideOrder::ShownThisRound(uint32_t index) const {
    return shownIn_[index] != 0 && shownIn_[index] == roundOf_[ShapeClass(shapes_[index])];
}

bool SlideOrder::InRound(uint32_t index, PictureShape shape) const {
    const int cls = ShapeClass(Known(shapes_[index]) ? shapes_[index] : shape);
    return joined_[index] < roundOf_[cls] && !ShownThisRound(index);
}

void SlideOrder::Reshuffle() {
    for (size_t i = sequence_.size(); i > 1; --i) {
        std::swap(sequence_[i - 1], sequence_[RandomBelow(static_cast<uint32_t>(i))]);
    }
}

void SlideOrder::BeginRound(PictureShape shape) {
    ++epoch_;
    if (shape == PictureShape::Unknown) {
        roundOf_[0] = roundOf_[1] = epoch_;
    } else {
        roundOf_[ShapeClass(shape)] = epoch_;
    }
    if (shuffle_) {
        Reshuffle();
    }
}

SlideOrder::Picked SlideOrder::Search(size_t monitor, PictureShape monitorShape, bool avoidOthers,
                                      const ShapeReader& readShape, uint32_t* reads) {
    Picked picked;
    for (const uint32_t index : sequence_) {
        if (!Eligible(index, monitor, avoidOthers) || !InRound(index, monitorShape)) {
            continue;
        }
        if (shapes_[index] == PictureShape::Unknown && readShape) {
            if (*reads >= kReadsPerNext) {
                picked.untried = true;
                continue;
            }
            ++*reads;
            SetShape(index, readShape(index));
            if (shapes_[index] == PictureShape::Unusable || !InRound(index, monitorShape)) {
                continue;
            }
        }
        const PictureShape shape = shapes_[index];
        if (monitorShape == PictureShape::Unknown || shape == PictureShape::Unknown ||
            shape == monitorShape) {
            picked.fit = index;
            return picked;
        }
        if (picked.other == kNoIndex) {
            picked.other = index;
        }
    }
    return picked;
}

void SlideOrder::Take(size_t monitor, uint32_t index) {
    if (current_.size() <= monitor) {
        current_.resize(monitor + 1, kNoIndex);
    }
    current_[monitor] = index;
    shownIn_[index] = roundOf_[ShapeClass(shapes_[index])];
    lastTaken_ = index;
}

SlideChoice SlideOrder::Next(size_t monitor, PictureShape monitorShape,
                             const ShapeReader& readShape) {
    if (monitorShape == PictureShape::Unusable) {
        monitorShape = PictureShape::Unknown;
    }
    const PictureShape otherShape = monitorShape == PictureShape::Landscape ? PictureShape::Portrait
                                    : monitorShape == PictureShape::Portrait
                                        ? PictureShape::Landscape
                                        : PictureShape::Unknown;
    uint32_t reads = 0;
    bool untried = false;
    // A different picture from the other monitors' first, then any but this monitor's own.
    for (const bool avoidOthers : {true, false}) {
        Picked picked = Search(monitor, monitorShape, avoidOthers, readShape, &reads);
        untried = untried || picked.untried;
        const size_t unknown = names_.size() - known_[0] - known_[1] - unusable_;
        const size_t mayFit = monitorShape == PictureShape::Unknown
                                  ? known_[0] + known_[1] + unknown
                                  : known_[ShapeClass(monitorShape)] + unknown;
        if (picked.fit == kNoIndex && mayFit > 0 &&
            (!picked.untried || monitorShape == PictureShape::Unknown ||
             known_[ShapeClass(monitorShape)] > 0)) {
            // Every picture of this shape was shown in this round: the next round begins.
            BeginRound(monitorShape);
            const Picked again = Search(monitor, monitorShape, avoidOthers, readShape, &reads);
            untried = untried || again.untried;
            picked.fit = again.fit;
            if (picked.other == kNoIndex) {
                picked.other = again.other;
            }
        }
        if (picked.fit != kNoIndex) {
            Take(monitor, picked.fit);
            return {SlideChoice::Kind::Picture, picked.fit};
        }
        // The only picture of its shape: the monitor keeps it rather than take another shape.
        const uint32_t current = Current(monitor);
        if (current != kNoIndex && monitorShape != PictureShape::Unknown &&
            shapes_[current] == monitorShape && KeptApart(current, monitor, avoidOthers)) {
            return {SlideChoice::Kind::Picture, current};
        }
        if (picked.untried && known_[ShapeClass(monitorShape)] == 0 && picked.other == kNoIndex) {
            return {SlideChoice::Kind::NotYet, 0};
        }
        if (picked.other == kNoIndex && otherShape != PictureShape::Unknown &&
            known_[ShapeClass(otherShape)] > 0) {
            // No picture of this shape can be taken: one of the other shape, whose round may
            // have ended too.
            BeginRound(otherShape);
            picked.other = Search(monitor, otherShape, avoidOthers, readShape, &reads).fit;
        }
        if (picked.other != kNoIndex) {
            Take(monitor, picked.other);
            return {SlideChoice::Kind::Picture, picked.other};
        }
    }
    const uint32_t current = Current(monitor);
    if (current != kNoIndex && shapes_[current] != PictureShape::Unusable) {
        return {SlideChoice::Kind::Picture, current};  // the only picture that can be shown
    }
    if (untried || !listed_) {
        return {SlideChoice::Kind::NotYet, 0};
    }
    for (const PictureShape shape : shapes_) {
        if (shape != PictureShape::Unusable) {
            return {SlideChoice::Kind::NotYet, 0};
        }
    }
    return {SlideChoice::Kind::NoPicture, 0};
}
