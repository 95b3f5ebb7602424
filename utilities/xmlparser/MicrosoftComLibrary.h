// MicrosoftComLibrary: brings COM up on the calling thread for the lifetime of the object.
#pragma once

/// Initialises COM as a single-threaded apartment; uninitialises it again when it did so.
class MicrosoftComLibrary {
 public:
  /// Raises ExceptionOutOfMemory, or JotfParseException (code 24) for any failure but a thread
  /// that is already in the multithreaded apartment.
  MicrosoftComLibrary();
  ~MicrosoftComLibrary();
  MicrosoftComLibrary(MicrosoftComLibrary const&) = delete;
  MicrosoftComLibrary& operator=(MicrosoftComLibrary const&) = delete;

 private:
  bool m_uninitialize = false;
};
