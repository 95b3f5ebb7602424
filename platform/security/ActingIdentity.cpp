// The calling thread's acting identity, read from its effective token.
#include "security/ActingIdentity.h"

#include "security/Token.h"

namespace tlm::platform {

ActingIdentity CurrentActingIdentity() {
  std::shared_ptr<Token> token = EffectiveToken();
  ActingIdentity who;
  who.userSid = SidText(token->User());
  who.administrator = token->User() == SystemSid() || token->Holds(AdministratorsSid());
  return who;
}

std::u16string CurrentActingUserSid() { return SidText(EffectiveTokenUser()); }

}  // namespace tlm::platform
