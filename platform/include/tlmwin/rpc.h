// The RPC runtime's UUID calls: new random identifiers and their text form.
#pragma once

#include "tlmwin/types.h"

typedef GUID UUID;
typedef LONG RPC_STATUS;
typedef unsigned char* RPC_CSTR;

#define RPC_S_OK 0L
#define RPC_S_OUT_OF_MEMORY 14L
#define RPC_S_UUID_NO_ADDRESS 1739L
#define RPC_S_UUID_LOCAL_ONLY 1824L

/// A new random (version 4) identifier.
TLM_API RPC_STATUS UuidCreate(UUID* Uuid);
/// The 36-character text form, lower case, in memory that RpcStringFreeA gives back.
TLM_API RPC_STATUS UuidToStringA(const UUID* Uuid, RPC_CSTR* StringUuid);
TLM_API RPC_STATUS RpcStringFreeA(RPC_CSTR* String);
