// LanFaxVerticalFeature's cover sheet: a stand-in until the cover-sheet page is drawn; no stream
// is made, so a fax job goes on without a cover sheet.
#include "LanFaxVerticalFeature.h"

#include "tlmwin/errors.h"

HRESULT LanFaxVerticalFeature::CreateCoverSheet(HDC, DEVMODEW const*, MsFeatureManager*, WorkflowBase*) {
  m_coverSheetStream.clear();
  return E_NOTIMPL;
}
