// ComApartment: the calling thread in a single-threaded COM apartment for the object's life, as
// a printing application's thread is while it talks to the printing system and its drivers.
#pragma once

#include "tlmwin/com.h"

namespace tlm::host {

/// Joins the thread to a single-threaded apartment (or takes one more reference of the apartment
/// it is in) and leaves it again at the end; a thread in the multithreaded apartment stays there
/// and is not left.
class ComApartment {
 public:
  ComApartment() : joined_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComApartment() {
    if (joined_) CoUninitialize();
  }
  ComApartment(ComApartment const&) = delete;
  ComApartment& operator=(ComApartment const&) = delete;

 private:
  bool joined_;
};

}  // namespace tlm::host
