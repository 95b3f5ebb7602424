// PageMediaSizePtPcHelper: the driver's forms list mapped to the Print Schema PageMediaSize
// feature: the list fetched and filtered, a record found by size, its option name, and the
// PageMediaSize of a print ticket replaced by a record's option.
#pragma once

#include "CXString.h"
#include "DataModelIds.h"
#include "FormsInfoRec.h"
#include "PrintSchemaNamespaces.h"
#include "tlmwin/types.h"

class PageSizeDictionary;
class PrintTicketXmlDocument;

/// Static members only. Lists pass by value: a member that takes one owns its copy.
class PageMediaSizePtPcHelper {
 public:
  PageMediaSizePtPcHelper() = default;
  virtual ~PageMediaSizePtPcHelper() = default;
  /// Does nothing.
  virtual void Dump() const {}

  /// The printer's forms list; empty unless the calling thread impersonates, and empty when the
  /// driver does not answer the query.
  static FormsInfoList GetPaperInfoForAnXpsFilter(CXString const& printerName);
  /// The filtered list, asked with `token` on the thread (unless it already impersonates); the
  /// thread carries no token afterwards unless it carried one before.
  static FormsInfoList GetFilteredPaperInfoForAnXpsFilter(CXString const& printerName, HANDLE token);
  /// Standard sizes and the custom-size record in order, then aliases, user forms and driver
  /// custom sizes whose exact size is not yet offered; envelopes and other kinds dropped.
  static FormsInfoList FilterPaperSizeListForPrintTicket(FormsInfoList list);
  /// The first record of the size (microns, truncated to tenths) with that value (any value for
  /// 5001), else the first of the size: S_OK. No size: S_FALSE, `out` the custom-size record
  /// carrying the size (untouched without one).
  static HRESULT FindFormInfoRect(FormsInfoList list, int width, int height, DataModelIds::tagValueEnum value,
                                  _tag_FormsInfoRec* out);
  /// The PageMediaSize option name of a record and its namespace; raises E_POINTER for a null out
  /// pointer and E_FAIL for a kind without a name. An unknown standard size leaves the name as it was.
  static void GetMsPageMediaSizeOptionName(bool custom, bool postScriptCustom, PageSizeDictionary& dictionary,
                                           _tag_FormsInfoRec const& record, CXString* name,
                                           PrintSchema::MsPrintTicketNamespacesEnum* nameSpace);
  static void GetMsPageMediaSizeOptionName(bool custom, bool postScriptCustom, _tag_FormsInfoRec const& record,
                                           CXString* name, PrintSchema::MsPrintTicketNamespacesEnum* nameSpace);
  /// Removes the PageMediaSize feature and its seven parameter initialisers; absence is no failure.
  static HRESULT DeletePageMediaSizeAndItsParameterInitsIfExist(PrintTicketXmlDocument& ticket);
  /// Puts the record's PageMediaSize (and, for the custom size, its initialisers) in place of the
  /// ticket's. Everything new is built first: a failure leaves the ticket as it was.
  static HRESULT AddOrReplacePageMediaSize(PrintTicketXmlDocument& ticket, bool postScriptCustom,
                                           PageSizeDictionary& dictionary, _tag_FormsInfoRec& record);
  static HRESULT AddOrReplacePageMediaSize(PrintTicketXmlDocument& ticket, bool postScriptCustom,
                                           _tag_FormsInfoRec& record);
};
