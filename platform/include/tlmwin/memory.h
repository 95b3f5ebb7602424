// Local, global and heap memory of the Win32 interface.
#pragma once

#include "tlmwin/types.h"

#define LMEM_FIXED 0x0000u
#define LMEM_MOVEABLE 0x0002u
#define LMEM_ZEROINIT 0x0040u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define HEAP_ZERO_MEMORY 0x00000008u

TLM_API HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes);
TLM_API HLOCAL LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags);
TLM_API HLOCAL LocalFree(HLOCAL hMem);
TLM_API SIZE_T LocalSize(HLOCAL hMem);
TLM_API LPVOID LocalLock(HLOCAL hMem);
TLM_API BOOL LocalUnlock(HLOCAL hMem);
TLM_API HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
TLM_API HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
TLM_API HGLOBAL GlobalFree(HGLOBAL hMem);
TLM_API SIZE_T GlobalSize(HGLOBAL hMem);
TLM_API LPVOID GlobalLock(HGLOBAL hMem);
TLM_API BOOL GlobalUnlock(HGLOBAL hMem);
TLM_API HANDLE GetProcessHeap();
TLM_API LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
TLM_API LPVOID HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes);
TLM_API BOOL HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);
TLM_API SIZE_T HeapSize(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem);
