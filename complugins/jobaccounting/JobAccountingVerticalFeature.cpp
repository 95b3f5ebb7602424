// JobAccountingVerticalFeature: the job's account at the start of a job, asked through the
// accounting dialog of the printer's accounting system.
#include "JobAccountingVerticalFeature.h"

#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "OptionFeatureRef.h"
#include "PrintTimeDialogs.h"
#include "VirtualizedPDevJobDataMgr.h"

namespace {

constexpr LONG kAccountingSystem = 239;
/// The device context's item that marks a job the driver made itself.
constexpr std::int32_t kOwnJobItem = 11;
/// The client job data items of the account's texts.
enum AccountItem : int { kUserIdItem = 13, kAccountIdItem = 14, kDepartmentIdItem = 25, kCombinedIdItem = 26,
                         kCombinedPasscodeItem = 27 };

}  // namespace

LONG JobAccountingVerticalFeature::AccountingType() const {
  if (!m_pServices) return kNoAccounting;
  ValueId type;
  FeatureIdWithContext const path(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kAccountingSystem)));
  if (!m_pServices->GetOptionFeature(path).GetValue(type, FeatureRef::UFAE_IGNORE_UNSUPPORTED)) return kNoAccounting;
  LONG const value = type.GetValueEnum();
  return value > 0 ? value : kNoAccounting;
}

bool JobAccountingVerticalFeature::DoJobStartCheck(HANDLE printer, HDC dc, DEVMODEW const* /*devmode*/,
                                                   bool interactive) {
  m_jobValues.clear();
  if (dc) {
    DWORD own = 0;
    if (VirtualizedPDevJobDataMgr(dc, printer ? printer : m_printer).GetJobDataInt(kOwnJobItem, own) && own != 0)
      return true;
  }
  LONG const type = AccountingType();
  if (type == kNoAccounting) return true;
  // Nobody can give the account: the job would print uncharged.
  if (!interactive) return false;
  AccountingValues values;
  if (!ShowDialog(values, type)) return false;
  for (auto const& [item, text] : {std::pair<int, CXString const*>{kUserIdItem, &values.userId},
                                   {kAccountIdItem, &values.accountId},
                                   {kDepartmentIdItem, &values.departmentId},
                                   {kCombinedIdItem, &values.combinedId},
                                   {kCombinedPasscodeItem, &values.combinedPasscode}})
    if (!text->IsEmpty()) m_jobValues.emplace_back(item, *text);
  return true;
}

bool JobAccountingVerticalFeature::ShowDialog(AccountingValues& values, LONG accountingType) {
  return ShowAccountingDialog(nullptr, values, static_cast<int>(accountingType));
}
