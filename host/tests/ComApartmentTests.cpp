// ComApartment: a thread joins a single-threaded apartment for the object's life, nested objects
// balance, and a thread already in the multithreaded apartment keeps it.
#include <gtest/gtest.h>

#include <thread>

#include "ComApartment.h"
#include "tlmwin/msxml.h"

namespace {

// Whether the thread may make COM objects: it is in an apartment.
bool InApartment() {
  IUnknown* object = nullptr;
  HRESULT const hr = CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object));
  if (object) object->Release();
  return hr != CO_E_NOTINITIALIZED;
}

TEST(ComApartment, JoinsForItsLifeAndLeavesOnlyWhatItJoined) {
  std::thread([] {
    EXPECT_FALSE(InApartment());
    {
      tlm::host::ComApartment outer;
      EXPECT_TRUE(InApartment());
      { tlm::host::ComApartment inner; }
      EXPECT_TRUE(InApartment()) << "the inner one left only its own reference";
    }
    EXPECT_FALSE(InApartment());
  }).join();
  // A thread of the multithreaded apartment cannot join a single-threaded one; it stays where it was.
  std::thread([] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    { tlm::host::ComApartment refused; }
    EXPECT_TRUE(InApartment()) << "the thread's own apartment was left";
    CoUninitialize();
    EXPECT_FALSE(InApartment());
  }).join();
}

}  // namespace
