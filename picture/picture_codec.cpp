// The imaging component's pipeline for one picture: a stream on the bytes in memory, the
// decoder's first frame and a converter to premultiplied 32-bit colour (a transparent pixel's
// colour is then its colour over black); the shown part is copied out of the converter a strip
// of rows at a time and scaled down by area into the block as it comes (AreaShrink), and
// every object is released before the block is turned upright. No scaler or clipper of the
// imaging component: under Wine 8 the scaler copies the whole part it reads at once (and
// samples the nearest pixel whatever mode it is given).
#include "picture/picture_codec.h"

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "gdi/com_guard.h"
#include "picture/picture_shrink.h"

namespace {

std::atomic<bool> commonFormats{false};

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

// The bits a pixel of `format` takes, from the imaging component's registry; 0 when unknown.
uint32_t BitsPerPixel(IWICImagingFactory* factory, const WICPixelFormatGUID& format) {
    Com<IWICComponentInfo> component;
    Com<IWICPixelFormatInfo> info;
    UINT bits = 0;
    if (FAILED(factory->CreateComponentInfo(format, component.out())) ||
        FAILED(component->QueryInterface(IID_IWICPixelFormatInfo,
                                         reinterpret_cast<void**>(info.out()))) ||
        FAILED(info->GetBitsPerPixel(&bits))) {
        return 0;
    }
    return bits;
}

// What a TIFF decoder holds to read a chunk of `bits`-bit pixels: the chunk and, when each
// sample lies in a plane of its own, every plane's chunk as well (later Wine decoders read the
// planes into one buffer and then put them together; Wine 8's reads no such file). A tile may
// be stated far larger than the picture. 0 for any other format.
uint64_t TiffChunkBytes(const uint8_t* bytes, size_t size, uint32_t bits) {
    TiffChunks chunks;
    if (SniffPictureFormat(bytes, size) != PictureFormat::Tiff ||
        !ReadTiffChunks(bytes, size, &chunks)) {
        return 0;
    }
    // In floating point: a hostile directory's sizes may overflow 64 bits.
    const double row = std::ceil(static_cast<double>(chunks.width) * bits / 8);
    const double chunk = row * chunks.height * (chunks.planes > 1 ? chunks.planes + 1.0 : 1.0);
    return chunk >= 0x1p63 ? uint64_t{1} << 63 : static_cast<uint64_t>(chunk);
}

// The rows of one strip asked of the decoder at a time: about kStripBytes at 32 bits a pixel,
// and never fewer than 16, so a decoder that decodes by tiles or strips of its own decodes
// each few times.
constexpr uint64_t kStripBytes = uint64_t{4} << 20;

uint32_t StripRows(uint32_t width, uint32_t height) {
    const uint64_t rows = std::max<uint64_t>(16, kStripBytes / (uint64_t{width} * 4));
    return static_cast<uint32_t>(std::min<uint64_t>(rows, height));
}

// The decoder's pixels of the part shown in a `width` x `height` block, scaled down to the
// block by area where the part is larger, or false. The part is asked for a strip of rows at a
// time through a converter to premultiplied 32-bit colour, and each strip is added to the
// scaled picture as it comes: besides what the decoder holds, one strip and the block.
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
    // The frame's own size rules (a GIF's first frame, a TIFF's first page), and the bytes its
    // pixels take as the decoder stores them, which a decoder that decodes whole allocates at
    // the first CopyPixels.
    UINT w = 0, h = 0;
    WICPixelFormatGUID native{};
    if (FAILED(frame->GetSize(&w, &h)) || !w || !h || uint64_t{w} * h > kPictureMaxPixels ||
        FAILED(frame->GetPixelFormat(&native))) {
        return false;
    }
    const uint32_t bits = BitsPerPixel(factory.get(), native);
    if (!bits || (uint64_t{w} * bits + 7) / 8 * h > kPictureMaxDecodeBytes ||
        TiffChunkBytes(bytes, size, bits) > kPictureMaxDecodeBytes) {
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
    const uint32_t rows = StripRows(shown.width, shown.height);
    std::vector<uint32_t> strip(size_t{shown.width} * rows);
    AreaShrink shrink(shown.width, shown.height, taken->width, taken->height);
    for (uint32_t y = 0; y < shown.height; y += rows) {
        const uint32_t count = std::min(rows, shown.height - y);
        const WICRect rect{static_cast<INT>(shown.x), static_cast<INT>(shown.y + y),
                           static_cast<INT>(shown.width), static_cast<INT>(count)};
        if (FAILED(converter->CopyPixels(&rect, shown.width * 4,
                                         static_cast<UINT>(size_t{shown.width} * count * 4),
                                         reinterpret_cast<BYTE*>(strip.data())))) {
            return false;
        }
        shrink.AddRows(strip.data(), count, shown.width);
    }
    *pixels = shrink.Take();
    return true;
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
    // gigabytes, and some decoders allocate the whole picture (in bytes that depend on its
    // depth, not only its pixels) when the decoder is made.
    if (uint64_t{statedWidth} * statedHeight > kPictureMaxPixels ||
        StatedDecoderBytes(format, bytes, size) > kPictureMaxDecodeBytes || !width || !height) {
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
    // The colours are premultiplied, so each is the colour over black; the alpha is dropped.
    const bool swap = SwapsSides(orientation);
    out->pixels = TurnUpright(orientation, stored, taken.width, taken.height);
    out->width = swap ? taken.height : taken.width;
    out->height = swap ? taken.width : taken.height;
    out->depth = 32;
    return PictureVerdict::Picture;
}
