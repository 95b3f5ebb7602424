// IConstraintMsgGenerator: builds one message text from all the requests of its message type that
// apply to a setting; registered with the MkII engine under that type.
#pragma once

#include <vector>

#include "CXString.h"
#include "SharedPtr.h"

class IConstraintMsgRequest;

class IConstraintMsgGenerator {
 public:
  /// 0 is the configuration-based restriction message, the only type in use.
  enum ConstraintMsgTypeEnum : LONG { CMTE_CBR_MESSAGE = 0 };

  virtual ~IConstraintMsgGenerator() = default;
  /// One text from the requests, which are data: none of them is used as a format.
  virtual CXString GenerateMessage(std::vector<SharedPtr<IConstraintMsgRequest>> const& requests) = 0;
  virtual bool IsEqual(IConstraintMsgGenerator const& other) const = 0;
  virtual bool LessThan(IConstraintMsgGenerator const& other) const = 0;
  virtual void Dump(bool) const {}

  ConstraintMsgTypeEnum GetConstraintMsgTypeEnum() const { return m_eType; }
  bool operator==(IConstraintMsgGenerator const& other) const { return IsEqual(other); }
  bool operator<(IConstraintMsgGenerator const& other) const { return LessThan(other); }

 protected:
  explicit IConstraintMsgGenerator(ConstraintMsgTypeEnum type) : m_eType(type) {}

 private:
  IConstraintMsgGenerator(IConstraintMsgGenerator const&) = delete;
  IConstraintMsgGenerator& operator=(IConstraintMsgGenerator const&) = delete;

  ConstraintMsgTypeEnum m_eType;
};
