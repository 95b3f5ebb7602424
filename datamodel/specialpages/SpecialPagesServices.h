// SpecialPagesServices: the special pages (covers, inserts, exception pages) of one settings
// instance. Only its construction, the covers and the page exceptions it keeps (made on first
// request), and the hook through which the XML export asks for the special-pages summary are
// here yet.
#pragma once

#include <memory>

#include "FeatureRefComponents.h"

class Covers;
class ExceptionList;
class SpecialPagesSummaryItemList;

class SpecialPagesServices {
 public:
  /// Over the components whose settings instance the services read and change.
  explicit SpecialPagesServices(FeatureRefComponents const& components);
  SpecialPagesServices(SpecialPagesServices const&) = delete;
  SpecialPagesServices& operator=(SpecialPagesServices const&) = delete;
  virtual ~SpecialPagesServices();

  /// The settings instance the services work on.
  Settings& GetSettings() { return m_components.GetSettings(); }

  /// The covers of the settings, made and registered on the first request.
  Covers& GetCovers();
  /// The page exceptions of the settings, made and registered on the first request.
  ExceptionList& GetExceptionList();
  /// Adds the overview lines of the inserts; there are none yet.
  virtual void AddInsertSummaryItems(SpecialPagesSummaryItemList& list);

  /// Fills `summary` with the special pages of `order` (2: page exceptions, 3: inserts) that
  /// `settings` resolve to, and answers services bound to those settings, kept while the
  /// summary is read. Nothing is resolved yet: the summary stays empty.
  virtual std::unique_ptr<SpecialPagesServices> PopulateSummaryList(Settings const& settings, int order,
                                                                    SpecialPagesSummaryItemList& summary);

 private:
  FeatureRefComponents m_components;
  std::unique_ptr<Covers> m_covers;
  std::unique_ptr<ExceptionList> m_exceptions;
};
