// DriverVersionAttributes: who wrote a set of settings and for what: the writing driver, the
// printer it was written for and, for job and query documents, on whose behalf. Read from a
// settings tree or an attribute-bytes list; the identification set of each kind of document.
#pragma once

#include <optional>
#include <vector>

#include "AttributeIdCompare.h"
#include "CXString.h"
#include "DriverVersion.h"
#include "SharedPtr.h"
#include "UtcTime.h"
#include "ValueId.h"
#include "tlmwin/types.h"

class AttributeBytesIndexedList;
class AttributeId;
class SettingId;
class SettingIdWithContext;
class Settings;

class DriverVersionAttributes {
 public:
  /// The kinds of driver data that driver-version attributes are written for.
  enum KindOfDriverDataEnum : LONG {
    E_ANY_DRIVER_DATA = 1,
    E_ATTRIBUTE_BYTES_WITH_PRINTER_DATA = 2,
    E_JOTF_DRIVER_DATA = 3,
    E_CBR_DRIVER_DATA = 4,
    E_QNMF_DRIVER_DATA = 5,
    E_ATTRIBUTE_BYTES_DRIVER_DATA = 6,
  };

  using SharedAttributeId = SharedPtr<AttributeId, AttributeIdCompare>;

  /// Every field absent.
  DriverVersionAttributes() : DriverVersionAttributes(E_ANY_DRIVER_DATA) {}
  explicit DriverVersionAttributes(KindOfDriverDataEnum kind);
  /// Reads every field from the settings; the kind does not change what is read.
  DriverVersionAttributes(Settings const& settings, KindOfDriverDataEnum kind);
  /// Kind 6; reads the features an attribute-bytes list carries.
  explicit DriverVersionAttributes(AttributeBytesIndexedList& list);
  /// Whether the feature is one of the identification features (of any kind of driver data):
  /// the only ones the attribute-bytes form reads.
  static bool IsIdentificationFeature(LONG feature);
  DriverVersionAttributes(DriverVersionAttributes const& other);
  DriverVersionAttributes& operator=(DriverVersionAttributes const& other);
  ~DriverVersionAttributes();

  KindOfDriverDataEnum GetKindOfDriverData() const { return m_eKind; }

  ValueId GetDriverPdl() const { return m_driverPdl; }
  ValueId GetDriverInBox() const { return m_driverInBox; }
  ValueId GetDriverRenderer() const { return m_driverRenderer; }
  ValueId GetPrinterControllerFamily() const { return m_controllerFamily; }
  ValueId GetPrinterCompaneyName() const { return m_company; }
  ValueId GetCreatorNameAttributes() const { return m_creatorNameAttributes; }
  ValueId GetCreatorNamePdl() const { return m_creatorNamePdl; }
  ValueId GetPrinterUri() const { return m_printerUri; }
  ValueId GetOperationStatusCode() const { return m_statusCode; }
  ValueId GetQnmfMimeType() const { return m_qnmfMimeType; }
  ValueId GetDocumentFormat() const { return m_documentFormat; }
  ValueId GetJobPasswordEncryption() const { return m_jobPasswordEncryption; }
  ValueId GetWhichJobsOpAttr() const { return m_whichJobs; }
  ValueId GetSaveContext() const { return m_saveContext; }
  ValueId GetOperationId() const { return m_operationId; }

  CXString GetCreatorVersionAttributes() const { return m_creatorVersionAttributes; }
  CXString GetCreatorVersionPdl() const { return m_creatorVersionPdl; }
  CXString GetPrinterProductUID() const { return m_productUid; }
  CXString GetPrinterModelId() const { return m_modelId; }
  CXString GetDriverUniqueFilenameChars() const { return m_uniqueFilenameChars; }
  CXString GetPrinterName() const { return m_printerName; }
  CXString GetPrinterMakeAndModel() const { return m_makeAndModel; }
  CXString GetJobOriginatingUserName() const { return m_jobOriginatingUserName; }
  CXString GetJobOriginatingUserDomain() const { return m_jobOriginatingUserDomain; }
  CXString GetSenderName() const { return m_senderName; }
  CXString GetUserNameW() const { return m_userName; }
  CXString GetUserDomain() const { return m_userDomain; }

  /// The integer; 0 with present false when absent.
  LONG GetSaveLocationMailboxNumber(bool& present) const { return Get(m_saveLocationMailboxNumber, present); }
  LONG GetJobLimitOpAttr(bool& present) const { return Get(m_jobLimit, present); }
  LONG GetTimeZoneOffset(bool& present) const { return Get(m_timeZoneOffset, present); }
  LONG GetPrinterModelVersion(bool& present) const { return Get(m_printerModelVersion, present); }
  LONG GetDevCapabilityPrintRatePpm(bool& present) const { return Get(m_printRatePpm, present); }
  /// The flag; false with present false when absent.
  bool GetJobPasswordSupplied(bool& present) const { return Get(m_jobPasswordSupplied, present); }
  bool GetMyJobOpAttr(bool& present) const { return Get(m_myJobs, present); }
  /// The version; an empty version with present false when absent.
  DriverVersion GetDriverVersion(bool& present) const { return Get(m_driverVersion, present); }
  /// The time; a default time with present false when absent.
  UtcTime GetDateTimeAtCreation(bool& present) const { return Get(m_dateTimeAtCreation, present); }

  /// Value ids, in spite of the names.
  std::vector<ValueId> const& GetCbrApplicationsAsStrings() const { return m_applications; }
  std::vector<ValueId> const& GetCbrApplicationsAllButAsStrings() const { return m_applicationsAllBut; }
  /// Names and ids of the requested attributes, index by index.
  std::vector<CXString> const& GetRequestedAttributesAsStrings() const { return m_requestedAttributeNames; }
  std::vector<SharedAttributeId> const& GetRequestedAttributes() const { return m_requestedAttributeIds; }

  /// Whether `setting` is a feature of the identification set of `kind`.
  static bool IsDriverVersionAttributeFeature(SettingId const& setting, KindOfDriverDataEnum kind);
  /// The same test on the outermost feature of the path (list-item ids skipped).
  static bool IsDriverVersionAttributeFeatureOrChildOfOne(SettingIdWithContext const& path, KindOfDriverDataEnum kind);
  /// Turns requested-attribute names into feature or capability ids; names that give none are
  /// removed, so names and result end with the same length.
  static std::vector<SharedAttributeId> ProcessRequestedAttributeStringsToGetIds(std::vector<CXString>& names);

  /// The attributes as a multi-line text laid out for `kind` (1: the object's own kind).
  CXString GetMultiLineDisplayString(KindOfDriverDataEnum kind) const;

 private:
  template <class T>
  static T Get(std::optional<T> const& field, bool& present) {
    present = field.has_value();
    return field.value_or(T());
  }

  KindOfDriverDataEnum m_eKind;
  ValueId m_driverPdl;
  ValueId m_driverInBox;
  ValueId m_driverRenderer;
  ValueId m_controllerFamily;
  ValueId m_company;
  ValueId m_creatorNameAttributes;
  ValueId m_creatorNamePdl;
  CXString m_creatorVersionAttributes;
  CXString m_creatorVersionPdl;
  CXString m_productUid;
  CXString m_modelId;
  CXString m_uniqueFilenameChars;
  CXString m_printerName;
  ValueId m_printerUri;
  CXString m_makeAndModel;
  CXString m_jobOriginatingUserName;
  CXString m_jobOriginatingUserDomain;
  CXString m_senderName;
  ValueId m_statusCode;
  ValueId m_qnmfMimeType;
  CXString m_userName;
  CXString m_userDomain;
  std::vector<ValueId> m_applications;
  std::vector<ValueId> m_applicationsAllBut;
  ValueId m_documentFormat;
  ValueId m_jobPasswordEncryption;
  ValueId m_whichJobs;
  ValueId m_saveContext;
  ValueId m_operationId;
  std::optional<LONG> m_saveLocationMailboxNumber;
  std::optional<LONG> m_jobLimit;
  std::optional<bool> m_jobPasswordSupplied;
  std::optional<bool> m_myJobs;
  std::vector<CXString> m_requestedAttributeNames;
  std::vector<SharedAttributeId> m_requestedAttributeIds;
  std::optional<UtcTime> m_dateTimeAtCreation;
  std::optional<LONG> m_timeZoneOffset;
  std::optional<LONG> m_printerModelVersion;
  std::optional<LONG> m_printRatePpm;
  std::optional<DriverVersion> m_driverVersion;
};
