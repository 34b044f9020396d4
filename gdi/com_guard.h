// Scope guards for COM: an interface pointer released when its scope ends, and COM itself
// initialised for the length of a scope on the calling thread. They sit beside the GDI and
// handle guards so that everything the program acquires has one way to be given back.
#pragma once

#include <objbase.h>

// Owns a COM interface pointer and releases it once at the end of its scope. A function that
// hands out an interface writes it through out().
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

// COM for the length of one scope, on whichever thread it runs (multithreaded apartment). It is
// uninitialised only when this scope's initialisation succeeded (S_FALSE too, as the platform
// counts every successful call); a thread already in another apartment keeps it.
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
