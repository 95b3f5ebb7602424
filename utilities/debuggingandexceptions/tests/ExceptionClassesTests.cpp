// Tests of the exception classes: every class's type code, dynamic type name, identifier and
// base, from a table of its own; the COM and job-ticket classes.
#include <functional>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ExceptionClasses.h"
#include "JotfParseException.h"
#include "TalmoComException.h"
#include "tlmwin/errors.h"

namespace {

enum Base { kBaseTalmo, kBaseCommunications, kBaseFile };

struct ClassRow {
  std::u16string code;
  std::u16string typeName;
  Base base;
  std::function<std::unique_ptr<TalmoException>(int line)> make;
};

std::u16string Str(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

// Each row makes its class through its own factory, thrown from the given line.
#define ROW(code, Name, base)                                                                    \
  ClassRow {                                                                                    \
    u"" code, u"class " #Name, base, [](int line) -> std::unique_ptr<TalmoException> {           \
      return std::make_unique<Name>(Get##Name(CXString(u"m"), CXString(u"C:\\src\\F.cpp"), line, \
                                              CXString(u"F::G"), nullptr));                      \
    }                                                                                           \
  }

const std::vector<ClassRow>& Classes() {
  static const std::vector<ClassRow> rows = {
    ROW("001:000", ExceptionRegistryRequest, kBaseTalmo),
    ROW("002:000", ExceptionIndexOutOfBounds, kBaseTalmo),
    ROW("003:000", ExceptionNotEnoughBytesForDesiredDataType, kBaseTalmo),
    ROW("004:000", ExceptionNodeAccessOutOfBounds, kBaseTalmo),
    ROW("005:000", ExceptionTabCreationFailure, kBaseTalmo),
    ROW("006:000", ExceptionOperatingSystemFailure, kBaseTalmo),
    ROW("007:000", ExceptionSpoolerFailure, kBaseTalmo),
    ROW("008:000", ExceptionPrintJobFailure, kBaseTalmo),
    ROW("009:000", ExceptionProcessSpawnFailure, kBaseTalmo),
    ROW("010:000", ExceptionProcessWaitFailure, kBaseTalmo),
    ROW("011:000", ExceptionProcessFailure, kBaseTalmo),
    ROW("012:000", ExceptionPrintDriverFailure, kBaseTalmo),
    ROW("013:000", ExceptionPrinterFailure, kBaseTalmo),
    ROW("014:000", ExceptionUserFailure, kBaseTalmo),
    ROW("015:000", ExceptionApplicationFailure, kBaseTalmo),
    ROW("016:000", ExceptionUnknownKeyRequest, kBaseTalmo),
    ROW("017:000", ExceptionDuplicateDictionaryIndexEntry, kBaseTalmo),
    ROW("018:000", ExceptionDelayLoadDllLoadFailure, kBaseTalmo),
    ROW("019:000", ExceptionFeatureNotFound, kBaseTalmo),
    ROW("020:000", ExceptionFeatureIsOfADifferentType, kBaseTalmo),
    ROW("021:000", ExceptionWatermarkFailure, kBaseTalmo),
    ROW("022:000", ExceptionIteratorOutOfBounds, kBaseTalmo),
    ROW("023:000", ExceptionInvalidHandle, kBaseTalmo),
    ROW("024:000", ExceptionCommunicationsFailure, kBaseTalmo),
    ROW("024:001", ExceptionAutoDiscovery, kBaseCommunications),
    ROW("024:002", ExceptionBEACON, kBaseCommunications),
    ROW("024:003", ExceptionDLP, kBaseCommunications),
    ROW("024:004", ExceptionHTTP, kBaseCommunications),
    ROW("024:005", ExceptionIPP, kBaseCommunications),
    ROW("024:006", ExceptionNETBIOS, kBaseCommunications),
    ROW("024:007", ExceptionSNMP, kBaseCommunications),
    ROW("024:008", ExceptionSOCKET, kBaseCommunications),
    ROW("024:009", ExceptionUSB, kBaseCommunications),
    ROW("024:010", ExceptionWSD, kBaseCommunications),
    ROW("025:000", ExceptionAttributeValueTypeMismatch, kBaseTalmo),
    ROW("026:000", ExceptionUnhandledSyntax, kBaseTalmo),
    ROW("027:000", ExceptionInappropriateAttributeId, kBaseTalmo),
    ROW("028:000", ExceptionDuplicateAttributeId, kBaseTalmo),
    ROW("029:000", ExceptionInvalidAttributeOperationParamter, kBaseTalmo),
    ROW("030:000", ExceptionInvalidArgumentNullPointer, kBaseTalmo),
    ROW("031:000", ExceptionMissingOrBadPersistentAttributesFormat, kBaseTalmo),
    ROW("032:000", ExceptionIncompatibleCompressionFormat, kBaseTalmo),
    ROW("033:000", ExceptionMissingOrBadCompressedBufferFooter, kBaseTalmo),
    ROW("034:000", ExceptionCompression, kBaseTalmo),
    ROW("035:000", ExceptionFileOperationCompression, kBaseTalmo),
    ROW("036:000", ExceptionCabinetLibraryConstructionFailure, kBaseTalmo),
    ROW("037:000", ExceptionMissingOrBadAttributeBytesFormat, kBaseTalmo),
    ROW("038:000", ExceptionCpsuiOptitemNotFound, kBaseTalmo),
    ROW("039:000", ExceptionCpsuiDrvUpdateUISettingFailed, kBaseTalmo),
    ROW("040:000", ExceptionMicrosoftFeatureNotFound, kBaseTalmo),
    ROW("041:000", ExceptionMicrosoftDevmodeValueMappingFailed, kBaseTalmo),
    ROW("042:000", ExceptionMicrosoftPrivateDevmodeNotSafeForReverseEngineering, kBaseTalmo),
    ROW("043:000", ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds, kBaseTalmo),
    ROW("044:000", ExceptionIPrintCoreHelperReadFailure, kBaseTalmo),
    ROW("045:000", ExceptionIPrintCoreHelperWriteFailure, kBaseTalmo),
    ROW("046:000", ExceptionIPrintCoreHelperEnumerationFailure, kBaseTalmo),
    ROW("047:000", ExceptionInvalidPaperSizeData, kBaseTalmo),
    ROW("048:000", ExceptionAccessPriorToInitialization, kBaseTalmo),
    ROW("049:000", ExceptionMicrosoftBugInVistaPreRelease, kBaseTalmo),
    ROW("050:000", ExceptionFailedLockResource, kBaseTalmo),
    ROW("051:000", ExceptionUnsupportedFeatureRequest, kBaseTalmo),
    ROW("052:000", ExceptionDataCacheFailure, kBaseTalmo),
    ROW("053:000", ExceptionOemDataNotFoundInDevmode, kBaseTalmo),
    ROW("054:000", ExceptionDataEncrypterFailure, kBaseTalmo),
    ROW("055:000", ExceptionAutoPtrNull, kBaseTalmo),
    ROW("056:000", ExceptionClientJobDataFailure, kBaseTalmo),
    ROW("057:000", ExceptionInvalidFormName, kBaseTalmo),
    ROW("058:000", ExceptionNotATlmCustomSize, kBaseTalmo),
    ROW("059:000", ExceptionCustomSizeByTheSameNameExists, kBaseTalmo),
    ROW("060:000", ExceptionFromGreaterThanToRange, kBaseTalmo),
    ROW("061:000", ExceptionInvalidPrinterHandle, kBaseTalmo),
    ROW("062:000", ExceptionPagesFormat, kBaseTalmo),
    ROW("063:000", ExceptionPageNumberTooLarge, kBaseTalmo),
    ROW("064:000", ExceptionPageNumberTooSmall, kBaseTalmo),
    ROW("065:001", ExceptionCreateFileForReading, kBaseFile),
    ROW("065:002", ExceptionCreateFileForWriting, kBaseFile),
    ROW("065:003", ExceptionReadFile, kBaseFile),
    ROW("065:004", ExceptionWriteFile, kBaseFile),
    ROW("066:000", ExceptionGroupMembershipFailure, kBaseTalmo),
    ROW("067:000", ExceptionMapInfModelNameToIniModelIdStringFailure, kBaseTalmo),
    ROW("068:000", ExceptionPrinterModelIdQueriedBeforeInitialized, kBaseTalmo),
    ROW("069:000", ExceptionRecursionDetectedInDevmodeHandler, kBaseTalmo),
    ROW("070:000", ExceptionMaximumSpecialPageItemsExceeded, kBaseTalmo),
    ROW("072:000", ExceptionOutOfMemory, kBaseTalmo),
    ROW("073:000", ExceptionInvalidArgument, kBaseTalmo),
    ROW("074:000", ExceptionWorkflowObjectNotInitialized, kBaseTalmo),
    ROW("075:000", ExceptionWorkflowObjectCreateMsFeatureMgrFailed, kBaseTalmo),
    ROW("076:000", ExceptionXMLConfigurationFileParseFailed, kBaseTalmo),
  };
  return rows;
}

TEST(ExceptionClasses, TypeCodeNameAndIdentifierOfEveryClass) {
  ASSERT_EQ(Classes().size(), 88u);
  for (const ClassRow& row : Classes()) {
    SCOPED_TRACE(std::string(row.typeName.begin(), row.typeName.end()));
    auto at326 = row.make(326);
    EXPECT_EQ(Str(at326->GetExceptionTypeByNumericCode()), row.code);
    EXPECT_EQ(Str(at326->GetExceptionType()), row.typeName);
    EXPECT_EQ(Str(at326->GetExceptionIdentifierForUserDisplay()), row.code + u":0326");
    EXPECT_EQ(Str(row.make(12345)->GetExceptionIdentifierForUserDisplay()), row.code + u":12345");
    EXPECT_EQ(Str(row.make(7)->GetExceptionIdentifierForUserDisplay()), row.code + u":0007");
    EXPECT_EQ(Str(TalmoException::GetExceptionIdentifierForUserDisplay(*at326)), row.code + u":0326");
    EXPECT_TRUE(TalmoException::IsTalmoException(*at326));
    EXPECT_EQ(dynamic_cast<ExceptionCommunicationsFailure*>(at326.get()) != nullptr,
              row.base == kBaseCommunications || row.code == u"024:000");
    EXPECT_EQ(dynamic_cast<ExceptionFile*>(at326.get()) != nullptr, row.base == kBaseFile);
  }
}

TEST(ExceptionClasses, CodesAreUniqueSevenCharactersAndWithinTheRange) {
  std::set<std::u16string> seen;
  for (const ClassRow& row : Classes()) {
    std::u16string code = Str(row.make(1)->GetExceptionTypeByNumericCode());
    EXPECT_EQ(code.size(), 7u);
    EXPECT_EQ(code[3], u':');
    EXPECT_NE(code, u"071:000");
    EXPECT_LE(code, u"076:000");
    EXPECT_TRUE(seen.insert(code).second) << "duplicate code";
  }
}

TEST(ExceptionClasses, CaughtThroughTheirBases) {
  try {
    throw GetExceptionHTTP(CXString(), CXString(u"f"), 44, CXString(u"Http::Get"), nullptr);
  } catch (ExceptionCommunicationsFailure const& e) {
    EXPECT_EQ(Str(e.GetExceptionIdentifierForUserDisplay()), u"024:004:0044");
  }
  try {
    throw GetExceptionReadFile(CXString(), CXString(u"f"), 9, CXString(u"File::Read"), nullptr);
  } catch (ExceptionFile const& e) {
    EXPECT_EQ(Str(e.GetExceptionIdentifierForUserDisplay()), u"065:003:0009");
  }
  try {
    throw GetExceptionOutOfMemory(CXString(), CXString(u"f"), 1, CXString(u"f"), nullptr);
  } catch (std::exception const& e) {
    EXPECT_TRUE(TalmoException::IsTalmoException(e));
  }
}

TEST(ComException, CodeIdentifierAndResult) {
  for (long result : {0L, static_cast<long>(E_FAIL), static_cast<long>(E_INVALIDARG)}) {
    TalmoComException e = GetTalmoComException(CXString(), CXString(u"f"), 88, CXString(u"P::Q"), nullptr, result);
    EXPECT_EQ(Str(e.GetExceptionTypeByNumericCode()), u"071:000");
    EXPECT_EQ(Str(e.GetExceptionIdentifierForUserDisplay()), u"071:000:0088");
    EXPECT_EQ(e.GetHresult(), static_cast<HRESULT>(result));
    EXPECT_EQ(TalmoComException(e).GetHresult(), static_cast<HRESULT>(result));  // the copy keeps it
  }
}

TEST(ComException, AdditionalDescriptionNamesTheCodeInHex) {
  TalmoComException e = GetTalmoComException(CXString(), CXString(u"f"), 1, CXString(u"f"), nullptr,
                                             static_cast<long>(E_FAIL));
  std::u16string text = Str(TalmoComException::GetAdditionalExceptionDescription(&e));
  EXPECT_EQ(text.rfind(u"COM Error HRESULT = 0x80004005 (", 0), 0u) << std::string(text.begin(), text.end());
  EXPECT_EQ(text.substr(text.size() - 2), u").");
  EXPECT_EQ(text.find(u"\r\n"), std::u16string::npos);  // the system text's line break is cut
}

TEST(JotfParseException, CodesNamesAndTypeCodes) {
  struct Case {
    short code;
    std::u16string name;
    std::u16string typeCode;
  } cases[] = {
      {0, u"ILLEGAL_JOTFPARSE_EXCEPTION_CODE", u"001:000"},
      {1, u"XMLEXCEPTION_RAISED_DURING_PARSE", u"001:001"},
      {12, u"READFILE_FAILED", u"001:012"},
      {15, u"FAILED_CREATFILE_DURING_READ", u"001:015"},
      {25, u"PARSE_RESULTED_IN_EMPTY_DOM_DOCUMENT", u"001:025"},
      {26, u"NO_CATEGORY_FOR_VCDL_ATTRIBUTE", u"001:026"},
      {27, u"<Unknown code!!!>", u"001:027"},
      {300, u"<Unknown code!!!>", u"001:300"},
      {-3, u"<Unknown code!!!>", u"001:-03"},
  };
  for (const Case& c : cases) {
    JotfParseException e = GetJotfParseException(CXString(), CXString(u"f"), 5, CXString(u"J::P"), nullptr, c.code);
    EXPECT_EQ(Str(e.GetCodeString()), c.name) << c.code;
    EXPECT_EQ(Str(e.GetExceptionTypeByNumericCode()), c.typeCode) << c.code;
    EXPECT_EQ(static_cast<short>(e.GetCode()), c.code);
    EXPECT_EQ(JotfParseException(e).GetCode(), e.GetCode());
  }
  // Code 0 shares its type code with ExceptionRegistryRequest; the class tells them apart.
  JotfParseException zero = GetJotfParseException(CXString(), CXString(u"f"), 1, CXString(u"f"), nullptr, 0);
  ExceptionRegistryRequest registry = GetExceptionRegistryRequest(CXString(), CXString(u"f"), 1, CXString(u"f"), nullptr);
  EXPECT_EQ(Str(zero.GetExceptionIdentifierForUserDisplay()), Str(registry.GetExceptionIdentifierForUserDisplay()));
  EXPECT_NE(Str(zero.GetExceptionType()), Str(registry.GetExceptionType()));
}

}  // namespace
