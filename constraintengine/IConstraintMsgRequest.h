// IConstraintMsgRequest: a constraint's request for a generated message, handled by the message
// generator registered for the same message type.
#pragma once

#include "IConstraintMsgGenerator.h"

class IConstraintMsgRequest {
 public:
  virtual ~IConstraintMsgRequest() = default;
  virtual bool IsEqual(IConstraintMsgRequest const& other) const = 0;
  virtual bool LessThan(IConstraintMsgRequest const& other) const = 0;
  virtual void Dump(bool) const {}

  IConstraintMsgGenerator::ConstraintMsgTypeEnum GetConstraintMsgTypeEnum() const { return m_eType; }
  bool operator==(IConstraintMsgRequest const& other) const { return IsEqual(other); }
  bool operator<(IConstraintMsgRequest const& other) const { return LessThan(other); }

 protected:
  explicit IConstraintMsgRequest(IConstraintMsgGenerator::ConstraintMsgTypeEnum type) : m_eType(type) {}

 private:
  IConstraintMsgRequest(IConstraintMsgRequest const&) = delete;
  IConstraintMsgRequest& operator=(IConstraintMsgRequest const&) = delete;

  IConstraintMsgGenerator::ConstraintMsgTypeEnum m_eType;
};
