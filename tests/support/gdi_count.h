// Counts the GDI objects this process holds, for leak tests.
//
// On Windows GetGuiResources(GR_GDIOBJECTS) answers. Wine 8 returns 0 there, but its win32u
// keeps the process's GDI handle table in memory shared with the program, the table that the
// process environment block's GdiSharedHandleTable points to: 65536 entries of 24 bytes
// (object pointer, owner, unique and type bytes, user pointer). Wine clears an entry's type
// byte when it frees the handle and keeps the table per process, so the number of entries
// with a type and without the stock flag is the number of live GDI objects this process
// made: pens, brushes, fonts, bitmaps, regions and DCs, window DCs included.
#pragma once

#include <windows.h>
#include <winternl.h>

#include <cstddef>
#include <cstdint>

namespace gdi_count {

// One entry of the shared handle table (64-bit layout).
struct HandleEntry {
    uint64_t object;
    uint16_t ownerProcess;
    uint16_t ownerCount;
    uint8_t extendedType;  // low 7 bits: the type with its extra bits; top bit: stock object
    uint8_t generation;
    uint8_t type;  // 0 for a free entry
    uint8_t flags;
    uint64_t userPointer;
};
static_assert(sizeof(HandleEntry) == 24, "64-bit GDI handle table entry");

constexpr size_t kTableEntries = 0x10000;
constexpr size_t kPebHandleTableOffset = 0xF8;  // GdiSharedHandleTable in the 64-bit PEB
constexpr uint8_t kStockFlag = 0x80;

inline bool RunningUnderWine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// The process environment block, found through NtQueryInformationProcess (looked up at run
// time, so nothing extra is linked; reading the TEB through its intrinsic trips GCC's
// array-bounds warning).
inline const uint8_t* ProcessEnvironmentBlock() {
    using QueryFn = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, void*, ULONG, ULONG*);
    const auto query = reinterpret_cast<QueryFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION info{};
    if (!query ||
        query(GetCurrentProcess(), ProcessBasicInformation, &info, sizeof(info), nullptr) != 0) {
        return nullptr;
    }
    return reinterpret_cast<const uint8_t*>(info.PebBaseAddress);
}

inline const HandleEntry* SharedHandleTable() {
    const uint8_t* peb = ProcessEnvironmentBlock();
    return peb ? *reinterpret_cast<const HandleEntry* const*>(peb + kPebHandleTableOffset)
               : nullptr;
}

}  // namespace gdi_count

// Live GDI objects of this process, or -1 when they cannot be counted.
inline int32_t GdiObjectCount() {
    if (!gdi_count::RunningUnderWine()) {
        return static_cast<int32_t>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
    }
    const gdi_count::HandleEntry* table = gdi_count::SharedHandleTable();
    if (!table) {
        return -1;
    }
    int32_t live = 0;
    for (size_t i = 0; i < gdi_count::kTableEntries; ++i) {
        if (table[i].type != 0 && (table[i].extendedType & gdi_count::kStockFlag) == 0) {
            ++live;
        }
    }
    return live;
}
