// Finding windows and reading their text; see window_helpers.h.
#include "tests/support/window_helpers.h"

namespace {

struct Search {
    const WindowQuery* query;
    std::vector<HWND>* found;
};

BOOL CALLBACK Collect(HWND window, LPARAM param) {
    const auto* search = reinterpret_cast<const Search*>(param);
    const WindowQuery& query = *search->query;
    if (query.processId) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != query.processId) {
            return TRUE;
        }
    }
    if (query.visibleOnly && !IsWindowVisible(window)) {
        return TRUE;
    }
    if (query.className) {
        char name[256] = {};
        GetClassNameA(window, name, sizeof(name));
        if (lstrcmpA(name, query.className) != 0) {
            return TRUE;
        }
    }
    if (query.accept && !query.accept(window)) {
        return TRUE;
    }
    search->found->push_back(window);
    return TRUE;
}

}  // namespace

std::vector<HWND> FindWindows(const WindowQuery& query) {
    std::vector<HWND> found;
    Search search{&query, &found};
    // A thread's own windows are listed by the thread query, which asks for no others.
    if (query.threadId) {
        EnumThreadWindows(query.threadId, Collect, reinterpret_cast<LPARAM>(&search));
    } else {
        EnumWindows(Collect, reinterpret_cast<LPARAM>(&search));
    }
    return found;
}

HWND FindFirstWindow(const WindowQuery& query) {
    const std::vector<HWND> found = FindWindows(query);
    return found.empty() ? nullptr : found.front();
}

HWND WaitForWindow(const WindowQuery& query, DWORD timeoutMs, DWORD stepMs) {
    HWND found = nullptr;
    WaitFor([&] { return (found = FindFirstWindow(query)) != nullptr; }, timeoutMs, stepMs);
    return found;
}

std::string Spelled(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        char unit[8];
        wsprintfA(unit, c < 0x80 ? "%c" : "\\u%04X", c);
        out += unit;
    }
    return out;
}

std::wstring WindowText(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) {
        return {};
    }
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 2000, &copied);
    text.resize(copied < length ? copied : length);
    return text;
}
