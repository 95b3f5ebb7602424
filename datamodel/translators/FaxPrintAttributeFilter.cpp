// FaxPrintAttributeFilter: the features a fax job's printed job ticket may carry, each only
// when the policies let it into the printed job ticket.
#include "FaxPrintAttributeFilter.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeaturePolicies.h"
#include "StandardAttributeFilterTest.h"

namespace {

using namespace DataModelIds;

// Sorted by number, so that a look-up is a binary search.
constexpr auto kFaxFeatures = []() constexpr {
  // The entries may stand in whatever order reads best, because the sort below arranges them by
  // number. The array takes its length from this list, so a new feature needs one more line and
  // nothing else. A feature that is not listed is turned down by the test in
  // IsParticipatingInExport, even when the policies would let it into the printed job ticket.
  LONG features[] = {FE_COPIES,
                     FE_SHEET_COLLATE,
                     FE_SIDES,
                     FE_COLOR_EFFECTS_TYPE,
                     FE_MEDIA_COL,
                     FE_INPUT_TRAY,
                     FE_MEDIA_COLOR,
                     FE_MEDIA_TYPE,
                     FE_TRAY_FEED,
                     FE_PRINT_QUALITY_LEVEL,
                     FE_PAGE_ROTATION,
                     FE_PRINT_SETTINGS,
                     FE_PRINTER_RESOLUTION,
                     FE_OUTPUT_BIN,
                     818 /* output-gloss-col */,
                     FE_OUTPUT_GLOSS_LEVEL,
                     FE_PRINT_OPTIMIZATION_MIXED_COLOR_BW,
                     FE_RGB_MONOCHROME_GRAYLINE_MAPPING,
                     FE_SPOT_COLOR_MAPPING,
                     FE_JOB_NAME,
                     FE_DOCUMENT_FORMAT,
                     FE_REQUESTING_USER_NAME,
                     FE_JOB_PASSWORD,
                     FE_JOB_PASSWORD_ENCRYPTION,
                     FE_PRINTER_URI,
                     FE_CREATOR_NAME_ATTRIBUTES,
                     FE_CREATOR_NAME_PDL,
                     FE_CREATOR_VERSION_ATTRIBUTES,
                     FE_CREATOR_VERSION_PDL,
                     FE_FILE_NAME,
                     FE_JOB_ID_FROM_CLIENT,
                     FE_JOB_ORIGINATING_USER_NAME,
                     FE_JOB_ORIGINATING_USER_DOMAIN,
                     FE_HOST_ADDRESS_COL,
                     FE_JOB_ACCOUNT_ID,
                     FE_JOB_ACCOUNT_GENERAL_ID,
                     FE_JOB_ACCOUNT_GROUP_ID,
                     FE_JOB_ACCOUNTING_USER_ID,
                     FE_JOB_ACCOUNTING_USER_PASSCODE,
                     FE_JOB_ACCOUNTING_USER_PASSCODE_ENCRYPTION,
                     FE_JOB_BILLING_ID,
                     FE_JOB_BILLING_PASSCODE,
                     FE_JOB_BILLING_PASSCODE_ENCRYPTION,
                     FE_JOB_ACCOUNTING_DATA,
                     FE_FAX_OUT_COL,
                     FE_SENDER_COL,
                     FE_CHARGE_NUMBER,
                     FE_CONFIRMATION_SHEET,
                     FE_SEND_SPEED,
                     FE_JOB_HOLD_UNTIL,
                     FE_JOB_HOLD_UNTIL_TIME,
                     FE_OUTPUT_QUALITY,
                     FE_RECIPIENTS_COL,
                     FE_RECIPIENT_NAME,
                     FE_DESTINATION_URI,
                     FE_RECIPIENT_ORGANIZATION,
                     FE_RECIPIENT_MAILBOX_NUMBER,
                     FE_RECIPIENT_EMAIL_ADDRESS,
                     FE_RECIPIENT_VOICE_PHONE_NUMBER};
  // The sort runs at compile time, since kFaxFeatures is constexpr, so start-up pays nothing for
  // it. IsFaxFeature depends on it: a binary search over unsorted numbers can miss an entry that
  // is present.
  std::sort(std::begin(features), std::end(features));
  // A function cannot return a built-in array, so the sorted numbers are copied into a std::array
  // of the same length.
  return std::to_array(features);
}
();

// Looks at the bare feature number only; the context a feature stands in plays no part in list
// membership.
bool IsFaxFeature(LONG feature) {
  return std::binary_search(std::begin(kFaxFeatures), std::end(kFaxFeatures), feature);
}

}  // namespace

FaxPrintAttributeFilter::FaxPrintAttributeFilter(FeaturePolicies const* policies,
                                                 DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                                 DataModelIds::IncludeOrExcludeFeaturesEnum features)
    : AttributeFilter(policies, contexts, features, 1, false) {}

// Goes through the copy constructor, and the caller owns the result.
std::unique_ptr<AttributeFilter> FaxPrintAttributeFilter::Clone() const {
  return std::make_unique<FaxPrintAttributeFilter>(*this);
}

// Ignores the list flag, so a list and a single value get the same answer. A feature passes when
// it is in the fax list and the policies also print it to the job ticket.
bool FaxPrintAttributeFilter::IsParticipatingInExport(SettingIdWithContext const& setting, bool) const {
  return RunStandardAttributeFilterTest(
      *this, setting, NonFeatureSettingRule::kByFeatureMode, [this](SettingIdWithContext const& path) {
        // The list look-up stands first in the test below, so the policies are asked about fax
        // features only.
        FeatureIdWithContext const& feature = AsFeaturePath(path);
        return IsFaxFeature(feature.GetFeatureId().GetFeatureEnum()) && GetFeaturePolicies()->IsPrintedToJotf(feature);
      });
}

// The printed job ticket of a fax uses one question for both directions, so a change to the export
// test changes the import as well.
bool FaxPrintAttributeFilter::IsParticipatingInImport(SettingIdWithContext const& setting, bool isList) const {
  return IsParticipatingInExport(setting, isList);
}
