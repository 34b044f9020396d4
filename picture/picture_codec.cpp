// The imaging component's pipeline for one picture: a stream on the bytes in memory, the
// decoder's first frame, a converter to premultiplied 32-bit colour (a transparent pixel's
// colour is then its colour over black), a clipper to the shown part and, when that part is
// larger than the block, a Fant scaler down to it; the pixels are copied once, out of the end
// of the chain, and every object is released before they are turned upright.
#include "picture/picture_codec.h"

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<bool> commonFormats{false};

// Releases a COM pointer when it goes out of scope.
template <typename T>
class Com {
  public:
    Com() = default;
    ~Com() {
        if (p_) {
            p_->Release();
        }
    }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    T* get() const { return p_; }
    T** out() { return &p_; }
    T* operator->() const { return p_; }

  private:
    T* p_ = nullptr;
};

// COM for the length of one decode, on whichever thread decodes.
class ComScope {
  public:
    ComScope() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ~ComScope() {
        if (ok_) {
            CoUninitialize();
        }
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

  private:
    bool ok_;
};

// What is taken of a stored picture: its part shown in the block, in stored coordinates, and
// the size it is copied at (the part's, or the block's where the part is larger).
struct Taken {
    PixelRect part;
    uint32_t width;
    uint32_t height;
};

Taken TakenPart(PictureFit fit, uint32_t orientation, uint32_t storedWidth, uint32_t storedHeight,
                uint32_t width, uint32_t height) {
    const bool swap = SwapsSides(orientation);
    const PixelRect upright = FittedPart(fit, swap ? storedHeight : storedWidth,
                                         swap ? storedWidth : storedHeight, width, height);
    const PixelRect part = StoredRect(orientation, storedWidth, storedHeight, upright);
    return {part, std::min(part.width, swap ? height : width),
            std::min(part.height, swap ? width : height)};
}

// The decoder chain's pixels of the part shown in a `width` x `height` block, or false.
bool CopyShown(const uint8_t* bytes, size_t size, PictureFit fit, uint32_t orientation,
               uint32_t width, uint32_t height, Taken* taken, std::vector<uint32_t>* pixels) {
    Com<IWICImagingFactory> factory;
    Com<IWICStream> stream;
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapFrameDecode> frame;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out()))) ||
        FAILED(factory->CreateStream(stream.out())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes), static_cast<DWORD>(size))) ||
        FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr,
                                                WICDecodeMetadataCacheOnDemand, decoder.out())) ||
        FAILED(decoder->GetFrame(0, frame.out()))) {
        return false;
    }
    // The frame's own size rules (a GIF's first frame, a TIFF's first page).
    UINT w = 0, h = 0;
    if (FAILED(frame->GetSize(&w, &h)) || !w || !h || uint64_t{w} * h > kPictureMaxPixels) {
        return false;
    }
    *taken = TakenPart(fit, orientation, w, h, width, height);
    const PixelRect shown = taken->part;
    Com<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        return false;
    }
    IWICBitmapSource* source = converter.get();
    Com<IWICBitmapClipper> clipper;
    if (shown.width != w || shown.height != h) {
        const WICRect rect{static_cast<INT>(shown.x), static_cast<INT>(shown.y),
                           static_cast<INT>(shown.width), static_cast<INT>(shown.height)};
        if (FAILED(factory->CreateBitmapClipper(clipper.out())) ||
            FAILED(clipper->Initialize(source, &rect))) {
            return false;
        }
        source = clipper.get();
    }
    Com<IWICBitmapScaler> scaler;
    if (taken->width != shown.width || taken->height != shown.height) {
        if (FAILED(factory->CreateBitmapScaler(scaler.out())) ||
            FAILED(scaler->Initialize(source, taken->width, taken->height,
                                      WICBitmapInterpolationModeFant))) {
            return false;
        }
        source = scaler.get();
    }
    pixels->assign(static_cast<size_t>(taken->width) * taken->height, 0);
    const UINT stride = taken->width * 4;
    return SUCCEEDED(source->CopyPixels(nullptr, stride, static_cast<UINT>(pixels->size() * 4),
                                        reinterpret_cast<BYTE*>(pixels->data())));
}

}  // namespace

void ReadCommonPictureFormats(bool on) {
    commonFormats = on;
}

bool CommonPictureFormatsRead() {
    return commonFormats.load();
}

bool IsCommonPictureFormat(PictureFormat format) {
    const PictureFormatInfo* f = FormatInfo(format);
    return f && f->decoder == PictureDecoder::Imaging;
}

PictureVerdict DecodeCommonPicture(const uint8_t* bytes, size_t size, PictureFormat format,
                                   PictureFit fit, uint32_t width, uint32_t height,
                                   DecodedPicture* out) {
    *out = DecodedPicture{};
    uint32_t statedWidth = 0, statedHeight = 0;
    switch (ReadPictureSize(format, bytes, size, &statedWidth, &statedHeight)) {
        case HeaderSize::CutShort:
            return PictureVerdict::CutShort;
        case HeaderSize::Invalid:
            return PictureVerdict::NotBitmap;
        case HeaderSize::Found:
            break;
    }
    // The bound before any decoder sees the bytes: a small file can state a picture of
    // gigabytes, and some decoders allocate the whole picture when the frame is taken.
    if (uint64_t{statedWidth} * statedHeight > kPictureMaxPixels || !width || !height) {
        return PictureVerdict::NoPicture;
    }
    if (!PictureEndsWhole(format, bytes, size)) {
        return PictureVerdict::CutShort;
    }
    const uint32_t orientation = ReadPictureOrientation(format, bytes, size);
    std::vector<uint32_t> stored;
    Taken taken{};
    bool copied = false;
    {
        ComScope com;
        copied = CopyShown(bytes, size, fit, orientation, width, height, &taken, &stored);
    }
    if (!copied) {
        return PictureVerdict::NoPicture;
    }
    for (uint32_t& p : stored) {
        p &= 0xFFFFFFu;  // premultiplied: the colour over black; the alpha is not drawn
    }
    const bool swap = SwapsSides(orientation);
    out->pixels = TurnUpright(orientation, stored, taken.width, taken.height);
    out->width = swap ? taken.height : taken.width;
    out->height = swap ? taken.width : taken.height;
    out->depth = 32;
    return PictureVerdict::Picture;
}
