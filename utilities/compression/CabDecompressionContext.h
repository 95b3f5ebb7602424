// CabDecompressionContext: expands a one-file cabinet held by the input file object into the
// output file object, answering every FDI callback from the file objects.
#pragma once

#include "CabContext.h"
#include "tlmwin/cabinet.h"

/// One decompression run over an input and an output file object.
class CabDecompressionContext : public CabContext {
 public:
  CabDecompressionContext(CabAbstractFile& input, CabAbstractFile& output);
  ~CabDecompressionContext() override;

  /// Creates the context, checks the cabinet, copies its entry and closes; raises
  /// ExceptionCompression or ExceptionFileOperationCompression on failure.
  void DecompressSourceFile();
  CXString CreateDisplayStringFromOperationError(int code) override;

  virtual INT_PTR DoFdiNotify(FDINOTIFICATIONTYPE type, PFDINOTIFICATION notification);

 private:
  void OpenCabinetContext();
  void ValidateCabinet();
  void DecompressCabinetFile();
  void CloseCabinetContext(bool raise);

  static INT_PTR sfnFdiOpenCallback(char* file, int flags, int mode);
  static UINT sfnFdiReadCallback(INT_PTR handle, void* memory, UINT count);
  static UINT sfnFdiWriteCallback(INT_PTR handle, void* memory, UINT count);
  static int sfnFdiCloseCallback(INT_PTR handle);
  static LONG sfnFdiSeekCallback(INT_PTR handle, LONG distance, int origin);
  static INT_PTR sfnFdiNotifyCallback(FDINOTIFICATIONTYPE type, PFDINOTIFICATION notification);

  HFDI m_hfdi = nullptr;
};
