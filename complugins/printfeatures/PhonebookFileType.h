// PhonebookFileType: registers LAN-fax phonebook files (".tpb") to open in the driver's
// phonebook editor: in the machine's shell classes, as the spooler's identity, and for a user
// process also in its user's desktop association.
#pragma once

#include "tlmwin/types.h"

class PhonebookFileType {
 public:
  /// The editor is the driver's dependent file of kind 19. When the driver's files cannot be read
  /// nothing is registered and an existing association stays: a bare program name would be
  /// whatever the search path finds. False when nothing was registered.
  static bool Register(HANDLE printer);
};
