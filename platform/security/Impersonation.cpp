// Impersonation: the calling thread acts for a token's user (HKEY_CURRENT_USER, user names and
// membership tests follow it) until it reverts; and the tokens the spooler hands out for clients.
#include "security/Token.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"

using namespace tlm::platform;

BOOL ImpersonateLoggedOnUser(HANDLE hToken) {
  auto entry = HandleTable::FindAs<TokenHandle>(hToken);
  if (!entry) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const std::shared_ptr<Token>& token = entry->Get();
  ACCESS_MASK needed = TOKEN_QUERY | (token->Type() == TokenPrimary ? TOKEN_DUPLICATE : TOKEN_IMPERSONATE);
  if ((entry->Access() & needed) != needed) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  SetThreadTokenObject(token->Type() == TokenPrimary ? token->Copy(TokenImpersonation, SecurityImpersonation)
                                                     : token);
  return TRUE;
}

BOOL SetThreadToken(PHANDLE Thread, HANDLE Token) {
  if (Thread && *Thread != GetCurrentThread() && GetThreadId(*Thread) != GetCurrentThreadId()) {
    SetLastError(GetThreadId(*Thread) ? ERROR_NOT_SUPPORTED : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!Token) {
    SetThreadTokenObject(nullptr);
    return TRUE;
  }
  std::shared_ptr<tlm::platform::Token> token = TokenOfHandle(Token, TOKEN_IMPERSONATE);
  if (!token) return FALSE;
  if (token->Type() != TokenImpersonation) {
    SetLastError(ERROR_BAD_TOKEN_TYPE);
    return FALSE;
  }
  SetThreadTokenObject(std::move(token));
  return TRUE;
}

BOOL RevertToSelf() {
  SetThreadTokenObject(nullptr);
  return TRUE;
}

BOOL ImpersonateSelf(SECURITY_IMPERSONATION_LEVEL ImpersonationLevel) {
  if (ImpersonationLevel < SecurityAnonymous || ImpersonationLevel > SecurityDelegation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SetThreadTokenObject(ProcessToken()->Copy(TokenImpersonation, ImpersonationLevel));
  return TRUE;
}

namespace tlm::platform {

HANDLE MakeTokenHandle(std::u16string_view sid) {
  auto bytes = ParseSidText(sid);
  if (!bytes) {
    SetLastError(ERROR_INVALID_SID);
    return nullptr;
  }
  return InsertTokenHandle(Token::ForSid(*bytes, TokenImpersonation, SecurityImpersonation), TOKEN_ALL_ACCESS);
}

}  // namespace tlm::platform
