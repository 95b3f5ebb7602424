// PageSizeDictionaryEntry: one paper size of the page-size dictionary: its value of
// "tlmd-media-size-option", its sides, how it is shown, its Windows, PostScript and Print Schema
// names, its margins and its kind.
#pragma once

#include "CXString.h"
#include "DataModelIds.h"
#include "Dimension.h"
#include "ValueId.h"

/// The entry's own value is its identity. The width is never larger than the length (compared in
/// whole thousandths of a millimetre).
class PageSizeDictionaryEntry : public ValueId {
 public:
  /// Stores the fields, builds the default display string from the sides and units (localized
  /// when `localized`), then swaps the sides when the length is the shorter one.
  PageSizeDictionaryEntry(ValueId const& value, Dimension const& width, Dimension const& length,
                          ValueId const& displayUnits, CXString const& overrideDisplayString, LONG msId,
                          CXString const& msFormName, Dimension const& margin1, Dimension const& margin2,
                          Dimension const& margin3, Dimension const& margin4, DataModelIds::PageSizeTypeEnum type,
                          CXString const& adobeName, CXString const& msPageMediaSizeOptionName,
                          bool predefinedMsOptionName, bool localized);
  PageSizeDictionaryEntry(PageSizeDictionaryEntry const& other) = default;
  /// Copies every field but the Adobe name, the Print Schema name and the predefined flag.
  PageSizeDictionaryEntry& operator=(PageSizeDictionaryEntry const& other);

  /// The same value, sides and margins in whole millimetres, units, display strings, paper id,
  /// form name, type and deletion flag; the PostScript and Print Schema names are not compared.
  bool operator==(PageSizeDictionaryEntry const& other) const;

  ValueId GetValueId() const { return ValueId(GetValueEnum()); }
  Dimension const& GetWidth() const { return m_oWidth; }
  Dimension const& GetLength() const { return m_oLength; }
  ValueId const& GetDisplayUnits() const { return m_oDisplayUnits; }
  CXString const& GetDefaultDisplayString() const { return m_sDefaultDisplayString; }
  CXString const& GetOverrideDisplayString() const { return m_sOverrideDisplayString; }
  LONG GetMsId() const { return m_lMsId; }
  CXString const& GetMsFormName() const { return m_sMsFormName; }
  void GetMargins(Dimension& margin1, Dimension& margin2, Dimension& margin3, Dimension& margin4) const;
  DataModelIds::PageSizeTypeEnum GetType() const { return m_eType; }
  bool IsFlaggedForDeletion() const { return m_bFlaggedForDeletion; }
  CXString const& GetAdobeNameString() const { return m_sAdobeName; }
  CXString const& GetMsPageMediaSizeOptionName() const { return m_sMsPageMediaSizeOptionName; }
  bool IsPredefinedMsOptionName() const { return m_bPredefinedMsOptionName; }

  /// Sets both sides, the shorter one as the width. The default display string stays.
  void SetDimensions(Dimension const& width, Dimension const& length);
  /// Takes only the value enum of `units`.
  void SetDisplayUnits(ValueId const& units) { m_oDisplayUnits = ValueId(units.GetValueEnum()); }
  void SetOverrideDisplayString(CXString const& text) { m_sOverrideDisplayString = text; }
  void SetMsId(LONG msId) { m_lMsId = msId; }
  void SetMsFormName(CXString const& name) { m_sMsFormName = name; }
  void SetMargins(Dimension const& margin1, Dimension const& margin2, Dimension const& margin3,
                  Dimension const& margin4);
  void SetType(DataModelIds::PageSizeTypeEnum type) { m_eType = type; }
  void SetFlagForDeletion(bool flagged) { m_bFlaggedForDeletion = flagged; }

  /// The size as people read it: "8.5 x 11" in inches (sides snapped to the tenth of an inch
  /// within 19 thousandths), "210 x 297 mm" in millimetres, the smaller side first. Units other
  /// than inches and millimetres follow the user's paper-size convention. `localized` uses the
  /// localized number form and the localized formats of the calling thread's text library,
  /// falling back to the plain form when a format does not fit.
  static CXString GetPageSizeStringFromDimensions(Dimension const& width, Dimension const& length,
                                                  ValueId const& displayUnits, bool localized);

 private:
  Dimension m_oWidth;
  Dimension m_oLength;
  ValueId m_oDisplayUnits;
  CXString m_sDefaultDisplayString;
  CXString m_sOverrideDisplayString;
  LONG m_lMsId;
  CXString m_sMsFormName;
  Dimension m_oMargins[4];
  DataModelIds::PageSizeTypeEnum m_eType;
  bool m_bFlaggedForDeletion = false;
  CXString m_sAdobeName;
  CXString m_sMsPageMediaSizeOptionName;
  bool m_bPredefinedMsOptionName;
};
