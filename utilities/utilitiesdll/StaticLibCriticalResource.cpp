// StaticLibCriticalResource: the critical section's life and its entry and exit.
#include "StaticLibCriticalResource.h"

StaticLibCriticalResource::StaticLibCriticalResource() { InitializeCriticalSection(&m_section); }

StaticLibCriticalResource::~StaticLibCriticalResource() { DeleteCriticalSection(&m_section); }

void StaticLibCriticalResource::Enter() { EnterCriticalSection(&m_section); }

void StaticLibCriticalResource::Leave() { LeaveCriticalSection(&m_section); }
