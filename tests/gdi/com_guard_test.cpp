// The COM guards: an interface pointer is released exactly once when its guard's scope ends,
// and COM is uninitialised at the end of a ComScope only when that scope initialised it, so a
// thread already in another apartment keeps its own. Neither guard can be copied.
#include "gdi/com_guard.h"

#include <objbase.h>

#include <thread>
#include <type_traits>

#include <gtest/gtest.h>

static_assert(!std::is_copy_constructible_v<Com<IStream>> &&
                  !std::is_copy_assignable_v<Com<IStream>>,
              "a copied Com would release its pointer twice");
static_assert(!std::is_copy_constructible_v<ComScope> && !std::is_copy_assignable_v<ComScope>,
              "a copied ComScope would uninitialise twice");

namespace {

// What CoInitializeEx says on the calling thread for `model`, undone at once: S_OK when COM
// was not initialised there, S_FALSE when it already was in that model, RPC_E_CHANGED_MODE
// when in the other.
HRESULT ProbeCom(DWORD model) {
    const HRESULT result = CoInitializeEx(nullptr, model);
    if (SUCCEEDED(result)) {
        CoUninitialize();
    }
    return result;
}

// Runs `body` on a thread of its own, where COM starts uninitialised.
template <typename Body>
void OnFreshThread(Body body) {
    std::thread(body).join();
}

TEST(ComGuardTest, ComReleasesItsPointerOnceAtTheEndOfItsScope) {
    IStream* stream = nullptr;
    {
        Com<IStream> owned;
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, owned.out()), S_OK);
        stream = owned.get();
        EXPECT_EQ(owned.operator->(), stream);
        stream->AddRef();  // the test's own reference, so the stream outlives the guard
    }
    // The guard gave back its one reference: the test's is the last.
    EXPECT_EQ(stream->Release(), 0u);
}

TEST(ComGuardTest, AnEmptyComReleasesNothing) {
    const Com<IStream> empty;
    EXPECT_EQ(empty.get(), nullptr);
}

TEST(ComGuardTest, ComScopeInitialisesTheThreadForItsScopeOnly) {
    OnFreshThread([] {
        {
            const ComScope com;
            EXPECT_EQ(ProbeCom(COINIT_MULTITHREADED), S_FALSE) << "initialised in the scope";
        }
        EXPECT_EQ(ProbeCom(COINIT_MULTITHREADED), S_OK) << "uninitialised after it";
    });
}

TEST(ComGuardTest, ComScopeLeavesAThreadInAnotherApartmentAsItFoundIt) {
    OnFreshThread([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        {
            const ComScope com;  // cannot join the multithreaded apartment here
            EXPECT_EQ(ProbeCom(COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        }
        // Still in the single-threaded apartment: the scope did not uninitialise it.
        EXPECT_EQ(ProbeCom(COINIT_APARTMENTTHREADED), S_FALSE);
        CoUninitialize();
    });
}

TEST(ComGuardTest, ComScopeNestedInAnInitialisedThreadKeepsTheOuterInitialisation) {
    OnFreshThread([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        {
            const ComScope com;  // S_FALSE, counted: its own uninitialisation balances it
        }
        EXPECT_EQ(ProbeCom(COINIT_MULTITHREADED), S_FALSE);
        CoUninitialize();
    });
}

}  // namespace
