// What a chosen picture or folder will show; see saver_picture_status.h.
#include "saver/saver_picture_status.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "gdi/handle_guard.h"
#include "picture/bmp_decode.h"
#include "picture/picture_codec.h"
#include "picture/picture_folder.h"

// Judges a path without decoding any picture: ExaminePicture sorts it into nothing chosen,
// unreachable, file or folder. A file is read whole into memory and handed to StatusOfBytes, which
// checks the format, the stated size and the limits in turn and stops at the first that fails. A
// folder is counted instead. Every result is built through Verdict, and no state is kept between
// calls.
static_assert(uint64_t{kMaxShownSide} * kMaxShownSide == kPictureMaxPixels);

namespace {

// Takes 64-bit sides so that two 32-bit ones multiply without wrapping: 65536 x 65536 is
// 4294967296 here, but would be 0 in 32 bits.
bool TooManyPixels(uint64_t width, uint64_t height) {
    return width * height > kPictureMaxPixels;
}

// The last field, the count of pictures, starts at 0; only ExaminePicture's folder branch fills it
// in.
PictureStatus Verdict(ChoiceVerdict verdict, PictureFormat format = PictureFormat::Unknown,
                      uint32_t width = 0, uint32_t height = 0) {
    return {verdict, format, width, height, 0};
}

// Bitmaps leave StatusOfBytes early and come here: whether one is cut short is told by
// ReadBmpLayout, so the decoder-memory and whole-ending checks are not run for them.
PictureStatus StatusOfBitmap(const uint8_t* bytes, size_t size) {
    BmpLayout layout{};
    switch (ReadBmpLayout(bytes, size, &layout)) {
        case PictureVerdict::Picture:
            break;
        case PictureVerdict::CutShort:
            return Verdict(ChoiceVerdict::CutShort, PictureFormat::Bmp);
        default:
            return Verdict(ChoiceVerdict::NotPicture, PictureFormat::Bmp);
    }
    // The sides are clamped only to fit the status's 32-bit fields; the pixel bound below is
    // tested on the layout's own values.
    const auto width = static_cast<uint32_t>(std::min<uint64_t>(layout.width, UINT32_MAX));
    const auto height = static_cast<uint32_t>(std::min<uint64_t>(layout.rows, UINT32_MAX));
    if (TooManyPixels(layout.width, layout.rows)) {
        return Verdict(ChoiceVerdict::TooManyPixels, PictureFormat::Bmp, width, height);
    }
    // A zero side gives a product of 0, which passes the pixel bound, so it needs a test of its
    // own.
    if (!width || !height) {
        return Verdict(ChoiceVerdict::NotPicture, PictureFormat::Bmp);
    }
    return Verdict(ChoiceVerdict::Picture, PictureFormat::Bmp, width, height);
}

// Opened to read, sharing everything, as the picture load opens it.
HANDLE OpenToRead(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

PictureStatus StatusOfFile(const std::wstring& path) {
    const KernelHandle file(OpenToRead(path));
    if (!file) {
        // Only a file or path that was not found counts as Missing; any other failure, such as
        // access denied, is Unreadable.
        const DWORD error = GetLastError();
        return Verdict(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                           ? ChoiceVerdict::Missing
                           : ChoiceVerdict::Unreadable);
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) {
        return Verdict(ChoiceVerdict::Unreadable);
    }
    // Tested before the buffer is allocated, so the file's size cannot ask for more memory than
    // the limit.
    if (static_cast<uint64_t>(size.QuadPart) > kPictureMaxFileBytes) {
        return Verdict(ChoiceVerdict::TooManyBytes);
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size.QuadPart));
    size_t have = 0;
    // ReadFile may deliver less than was asked for, so reading goes on from `have` until the
    // buffer is full or the file ends. An empty file skips the loop.
    while (have < bytes.size()) {
        DWORD read = 0;
        if (!ReadFile(file.get(), bytes.data() + have, static_cast<DWORD>(bytes.size() - have),
                      &read, nullptr)) {
            return Verdict(ChoiceVerdict::Unreadable);
        }
        if (read == 0) {
            break;  // shorter than it was a moment ago: judged as it is now
        }
        have += read;
    }
    // Passes `have`, not the buffer's size: after a short read the tail is still zeros that never
    // came from the file.
    return StatusOfBytes(bytes.data(), have);
}

}  // namespace

PictureStatus StatusOfBytes(const uint8_t* bytes, size_t size) {
    const PictureFormat format = SniffPictureFormat(bytes, size);
    if (format == PictureFormat::Unknown) {
        return Verdict(ChoiceVerdict::NotPicture);
    }
    if (format == PictureFormat::Bmp) {
        return StatusOfBitmap(bytes, size);
    }
    uint32_t width = 0, height = 0;
    switch (ReadPictureSize(format, bytes, size, &width, &height)) {
        case HeaderSize::Found:
            break;
        case HeaderSize::CutShort:
            return Verdict(ChoiceVerdict::CutShort, format);
        default:
            return Verdict(ChoiceVerdict::NotPicture, format);
    }
    // The bound first: a small file that claims a huge picture is refused for its claim.
    if (TooManyPixels(width, height)) {
        return Verdict(ChoiceVerdict::TooManyPixels, format, width, height);
    }
    // Pixels alone do not bound the decoder's memory, so what the file's own data implies is held
    // to a separate limit.
    if (StatedDecoderBytes(format, bytes, size) > kPictureMaxDecodeBytes) {
        return Verdict(ChoiceVerdict::TooMuchToDecode, format, width, height);
    }
    // Unlike a header that is cut short, the size is already known here, so the verdict carries
    // it.
    if (!PictureEndsWhole(format, bytes, size)) {
        return Verdict(ChoiceVerdict::CutShort, format, width, height);
    }
    return Verdict(ChoiceVerdict::Picture, format, width, height);
}

const wchar_t* PictureFormatName(PictureFormat format) {
    switch (format) {
        case PictureFormat::Bmp:
            return L"BMP";
        case PictureFormat::Jpeg:
            return L"JPEG";
        case PictureFormat::Png:
            return L"PNG";
        case PictureFormat::Gif:
            return L"GIF";
        case PictureFormat::Tiff:
            return L"TIFF";
        default:
            return L"";
    }
}

// `stop` reaches only the folder count. `onFolder`, which may be null, is called on the caller's
// thread before the counting starts, and never for a file.
PictureStatus ExaminePicture(const std::wstring& path, const std::atomic<bool>* stop,
                             void (*onFolder)(void* context), void* context) {
    if (path.empty()) {
        return Verdict(ChoiceVerdict::Default);
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return Verdict(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                               error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH
                           ? ChoiceVerdict::Missing
                           : ChoiceVerdict::Unreadable);
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return StatusOfFile(path);
    }
    if (onFolder) {
        onFolder(context);
    }
    // Listed as the saver lists it, each file told by its first bytes.
    const FolderPictureCount count = CountFolderPictures(path, stop);
    // The folder can vanish between the attribute lookup and the listing; that is Missing, not an
    // empty folder.
    if (count.gone) {
        return Verdict(ChoiceVerdict::Missing);
    }
    PictureStatus status =
        Verdict(count.pictures ? ChoiceVerdict::Folder : ChoiceVerdict::EmptyFolder);
    status.pictures = count.pictures;
    return status;
}
