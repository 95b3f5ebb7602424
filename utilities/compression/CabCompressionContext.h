// CabCompressionContext: compresses one source file object into a one-file MSZIP cabinet written
// to the output file object, answering every FCI callback from the file objects.
#pragma once

#include "CabContext.h"
#include "tlmwin/cabinet.h"

/// One compression run over an input and an output file object.
class CabCompressionContext : public CabContext {
 public:
  CabCompressionContext(CabAbstractFile& input, CabAbstractFile& output);
  ~CabCompressionContext() override;

  /// Creates the cabinet, adds the input, flushes folder and cabinet, and closes; raises
  /// ExceptionCompression or ExceptionFileOperationCompression on failure.
  void CompressSourceFile();
  CXString CreateDisplayStringFromOperationError(int code) override;

  virtual int DoFciFilePlaced(PCCAB ccab, char* file, LONG size, BOOL continuation);
  virtual INT_PTR DoFciOpen(char* file, int flags, int mode, int* error);
  virtual UINT DoFciRead(INT_PTR handle, void* memory, UINT count, int* error);
  virtual UINT DoFciWrite(INT_PTR handle, void* memory, UINT count, int* error);
  virtual int DoFciClose(INT_PTR handle, int* error);
  virtual LONG DoFciSeek(INT_PTR handle, LONG distance, int origin, int* error);
  virtual int DoFciDelete(char* file, int* error);
  virtual BOOL DoFciGetTempFile(char* name, int size);
  virtual BOOL DoFciGetNextCabinet(PCCAB ccab, ULONG previousSize);
  virtual INT_PTR DoFciGetOpenInfo(char* name, USHORT* date, USHORT* time, USHORT* attributes, int* error);
  virtual LONG DoFciGetStatus(UINT type, ULONG cb1, ULONG cb2);

 private:
  void OpenCabinetContext();
  void AddFile();
  void FlushFolder();
  void FlushCabinet();
  void CloseCabinetContext(bool raise);

  static int sfnFciFilePlacedCallback(PCCAB ccab, char* file, LONG size, BOOL continuation, void* pv);
  static INT_PTR sfnFciOpenCallback(char* file, int flags, int mode, int* error, void* pv);
  static UINT sfnFciReadCallback(INT_PTR handle, void* memory, UINT count, int* error, void* pv);
  static UINT sfnFciWriteCallback(INT_PTR handle, void* memory, UINT count, int* error, void* pv);
  static int sfnFciCloseCallback(INT_PTR handle, int* error, void* pv);
  static LONG sfnFciSeekCallback(INT_PTR handle, LONG distance, int origin, int* error, void* pv);
  static int sfnFciDeleteCallback(char* file, int* error, void* pv);
  static BOOL sfnFciGetTempFileCallback(char* name, int size, void* pv);
  static BOOL sfnFciGetNextCabinetCallback(PCCAB ccab, ULONG previousSize, void* pv);
  static INT_PTR sfnFciGetOpenInfoCallback(char* name, USHORT* date, USHORT* time, USHORT* attributes, int* error,
                                           void* pv);
  static LONG sfnFciStatusCallback(UINT type, ULONG cb1, ULONG cb2, void* pv);

  HFCI m_hfci = nullptr;
};
