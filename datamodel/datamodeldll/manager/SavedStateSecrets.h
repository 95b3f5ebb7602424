// SavedStateSecrets: seals the values of the secret features (passcodes, the saved password, the
// SNMP community names, the secure-print PIN, the LDAP server's password, the colour-access PIN, the print-with password) in attribute-bytes lists before they are stored, and unseals them on the
// way back, so saved model state never holds them in the clear.
#pragma once

#include <memory>
#include <span>

#include "tlmwin/types.h"

class AttributeBytesRawList;
class AttributeBytesValue;

/// Works on whole raw lists, nested lists included. A sealed string travels as a string and a
/// sealed blob as a blob, so the stored lists keep their shape and their types.
class SavedStateSecrets {
 public:
  /// True for the features whose values are secrets.
  static bool IsSecretFeature(LONG featureEnum);
  /// Those features, for showing their values hidden.
  static std::span<LONG const> SecretFeatures();

  /// A secret's value sealed as Seal seals it (a string stays a string, a blob a blob), for a
  /// writer that puts one secret into a list that is stored as it is (a DEVMODE's attributes).
  static std::unique_ptr<AttributeBytesValue> SealValue(AttributeBytesValue const& value);
  /// A copy of `list` whose secret values are sealed with the system's data protection.
  static AttributeBytesRawList Seal(AttributeBytesRawList const& list);
  /// A copy of `list` whose sealed secret values are plain again. A value that cannot be
  /// unsealed (another user's, or damaged) is left out rather than imported as garbage; a secret
  /// stored in the clear by an older writer is kept as it is. Lists nested more than 64 deep
  /// raise ExceptionMissingOrBadAttributeBytesFormat in both directions.
  static AttributeBytesRawList Unseal(AttributeBytesRawList const& list);
};
