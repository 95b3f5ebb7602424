// The ids of the traced operations (31500 to 31647) that execution contexts carry.
#pragma once

/// One id per traced operation; ECIE_NO_MORE_ENUMS ends the range and names no operation.
enum ExecutionContextIdEnum : int {
#define TLM_CONTEXT_ID(name) name,
  ECIE_FIRST_ID = 31500,
  ECIE_BEFORE_FIRST = ECIE_FIRST_ID - 1,
#include "ExecutionContextIds.inc"
#undef TLM_CONTEXT_ID
};

static_assert(ECIE_NOT_SPECIFIED == 31500 && ECIE_NO_MORE_ENUMS == 31647, "the context-id table has 148 rows");
