// CabContext: what a cabinet compression or decompression run shares: the two file objects, the
// file-object table, the library's error record and the text collecting failure descriptions.
#pragma once

#include "CXString.h"
#include "CabAbstractFile.h"
#include "CabFileObjectManager.h"
#include "tlmwin/cabinet.h"

/// The abstract base of the cabinet contexts.
class CabContext {
 public:
  CabContext(CabAbstractFile& input, CabAbstractFile& output);
  virtual ~CabContext();
  CabContext(CabContext const&) = delete;
  CabContext& operator=(CabContext const&) = delete;

  /// Dumps both files and the table; builds the error display string.
  virtual void Dump() const;
  /// The text of one of the library's error codes.
  virtual CXString CreateDisplayStringFromOperationError(int code) = 0;

  /// "None", or "<code>: <text> (err type=<type>)" for the error record.
  CXString CreateDisplayStringFromCurrentCabinetErrors();
  ERF const& GetErrorInfo() const { return m_erf; }
  CXString const& GetContextErrorText() const { return m_errorText; }

  /// The file's name part, path part or whole name as ANSI text; raises
  /// ExceptionFileOperationCompression when it does not fit.
  static void GetNameWithoutPathFromFileObject(CabAbstractFile const& file, char* buffer, int size, CXString& text);
  static void GetPathFromFileObject(CabAbstractFile const& file, char* buffer, int size, CXString& text);
  static void GetPathAndNameFromFileObject(CabAbstractFile const& file, char* buffer, int size, CXString& text);

  /// The entry points this binding calls: the cabinet library's, bound at load time.
  static decltype(&FCICreate) GetFciCreatePfn() { return &FCICreate; }
  static decltype(&FCIAddFile) GetFciAddFilePfn() { return &FCIAddFile; }
  static decltype(&FCIFlushCabinet) GetFciFlushCabinetPfn() { return &FCIFlushCabinet; }
  static decltype(&FCIFlushFolder) GetFciFlushFolderPfn() { return &FCIFlushFolder; }
  static decltype(&FCIDestroy) GetFciDestroyPfn() { return &FCIDestroy; }
  static decltype(&FDICreate) GetFdiCreatePfn() { return &FDICreate; }
  static decltype(&FDIIsCabinet) GetFdiIsCabinetPfn() { return &FDIIsCabinet; }
  static decltype(&FDICopy) GetFdiCopyPfn() { return &FDICopy; }
  static decltype(&FDIDestroy) GetFdiDestroyPfn() { return &FDIDestroy; }

  /// The library's memory callbacks.
  static void* sfnAllocCallback(ULONG size);
  static void sfnFreeCallback(void* memory);

 protected:
  /// Runs one library callback's work; a raise must not cross the library, so it becomes the
  /// callback's `failure` answer.
  template <class Result, class Call>
  static Result Guarded(Result failure, Call&& call) {
    try {
      return call();
    } catch (...) {
      return failure;
    }
  }

  CabAbstractFile& m_input;
  CabAbstractFile& m_output;
  CabFileObjectManager m_manager;
  ERF m_erf{};
  CXString m_errorText;
};
