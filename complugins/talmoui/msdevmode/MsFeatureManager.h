// MsDevmodeValueMapper and MsFeatureManager: the values that live in the Windows DEVMODE carried
// between it and the data model, and the data source that declares these features to the model,
// gives their values, defaults and constraint, and follows the model's changes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "CXString.h"
#include "DataSource.h"
#include "IObserver.h"
#include "MsDevmodeBase.h"
#include "tlmwin/types.h"

class ApplicationFeatureServices;
class ApplicationFeatureServicesBase;
class FeatureChangeNotification;
class FeatureServices;
class MSDeviceCapabilities;
class PageSize;
class ProductData;
class WorkflowBase;
class XDevmode;

class MsDevmodeValueMapper {
 public:
  /// A pair of the settings list: feature number, value.
  using Setting = std::pair<std::int32_t, std::int32_t>;

  MsDevmodeValueMapper(MsDevmodeBase* strategy, XDevmode* devmode, ApplicationFeatureServicesBase* services);
  virtual ~MsDevmodeValueMapper();
  MsDevmodeValueMapper(MsDevmodeValueMapper const&) = delete;
  MsDevmodeValueMapper& operator=(MsDevmodeValueMapper const&) = delete;

  virtual int GetMsFeatureEnumValue(int feature);
  virtual int GetMsFeatureIntValue(int feature);
  /// Sets the paper (tenths of a millimetre) and merges the public DEVMODE into the private one.
  virtual void SetMsPaperSize(int type, int size, int width, int length, CXString const& formName);
  /// ExceptionInvalidPaperSizeData for size 0 with a missing side or a size with one side only;
  /// ExceptionInvalidFormName for a name of 32 characters or more.
  virtual void SetMsPaperSizeFeaturesCurrentValues(int type, int size, int width, int length, CXString formName,
                                                   bool merge);
  /// The strategy's setting, with the colour modes of features 9 and 34 kept together.
  virtual void SetMsFeatureEnumValue(int feature, int value);
  virtual void SetMsFeatureIntValue(int feature, int value);
  virtual void SetApplicationFeatureServices(ApplicationFeatureServicesBase* services);
  virtual bool SetDevmode(DEVMODEW* devmode, int first, int second);
  virtual void Dump() const {}
  /// Writes the model's settings into the DEVMODE: kind 0 or 3 all, 1 public, 2 private ones.
  virtual void SetMsDmSettingsFromDataModel(FeatureServices& model, int kind, bool useDefaults);

  MsDevmodeBase* GetMsDevmode() const { return m_pStrategy; }
  XDevmode* GetXDevmode() const { return m_pDevmode; }
  ApplicationFeatureServicesBase* GetApplicationFeatureServices() const { return m_pServices; }
  DEVMODEW* GetPublicDevmode() const { return m_pStrategy ? m_pStrategy->GetDevmode() : nullptr; }

  /// The entries the mapping covers: exposed, and not handled on their own (a second public
  /// entry of a feature that has no field).
  static bool CountsForMapping(MsDevmodeFeatureEntry const& entry);

 protected:
  MsDevmodeBase* m_pStrategy;
  XDevmode* m_pDevmode;
  ApplicationFeatureServicesBase* m_pServices;
};

class MsFeatureManager : public MsDevmodeValueMapper, public DataSource, public IObserver {
 public:
  /// With a core helper the helper strategy, else the DEVMODE's bytes; without services the
  /// manager makes its own over the DEVMODE and printer.
  static std::unique_ptr<MsFeatureManager> Create(HANDLE printer, XDevmode* devmode, IPrintCoreHelper* helper,
                                                  ApplicationFeatureServicesBase* services);
  /// Takes a strategy of the caller's choice (owned).
  MsFeatureManager(HANDLE printer, std::unique_ptr<MsDevmodeBase> strategy, XDevmode* devmode,
                   ApplicationFeatureServicesBase* services);
  ~MsFeatureManager() override;

  bool MergePublicDmIntoPrivateDm();
  /// True for DMBIN_FORMSOURCE; a bin the services do not know becomes it (false).
  bool ValidateDefaultSource();
  /// One pair for every applying entry but 6 for one copy outside controller family 8432.
  /// Orientation, scale, copies and the TrueType option are in it: a merge kept under this list
  /// answers only a request that asked for the same of them.
  std::vector<Setting> CollectMsDmSettings(ProductData* product);
  std::uint32_t GetMsDmSettingsHash(ProductData* product);
  bool CopyMsDmSettingsFrom(MsDevmodeValueMapper& other, ProductData* product);
  /// The client's data added to the private DEVMODE before a merge: the public DEVMODE merged
  /// in; with an attribute state, the user's preferences of the controller family applied to its
  /// document properties, the user's name (property 4), the first network's address (property
  /// 22) and the capabilities' list (when given); the state is kept only while it fits.
  void AddClientDataToPrivateDm(MSDeviceCapabilities const* capabilities, ProductData* product, HANDLE printer,
                                WorkflowBase* options);
  /// The model's current settings from the DEVMODE.
  virtual void SetCurrentMsPublicAndPrivateDmSettingsInDataModel(FeatureServices& model);
  /// The model's settings into the DEVMODE, as the workflow asks after a change: the public
  /// fields and the private part's attribute state (secrets sealed); counted.
  virtual void WriteDevmode(FeatureServices& model);
  int GetDevmodeWrites() const { return m_devmodeWrites; }
  HANDLE GetPrinter() const { return m_hPrinter; }

  // DataSource
  void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) override;
  void SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(SourceDataIntegratorInterfaces& integrator) override;
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) override;
  void UpdateCurrentSettings(FeatureServices& services) override;
  void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) override;
  void Dump() const override {}
  using IObserver::Dump;
  // IObserver
  void ProcessNotification(INotification const& notification, unsigned int priority) override;

  /// The copies range the model gives feature 43 made safe: a minimum below 1 becomes 1, a
  /// maximum outside 1 to 9999 becomes 9999; a failed read is 1 to 9999.
  static std::pair<int, int> CopiesRange(std::optional<std::pair<int, int>> read);

  /// How the DEVMODE's paper is looked for among the page sizes.
  enum class PaperLookup { ById, ByDimensions, ByFormName, ByFormNameUnscored };
  static PaperLookup ChoosePaperLookup(DWORD fields, int size);
  /// The candidate that scores highest above 0 (the first of equals): 1 for the MS id, 1 for the
  /// width and then 1 more for the length (whole millimetres), 1 for the form name when it counts.
  struct Candidate {
    int msId;
    double widthMm;
    double lengthMm;
    CXString formName;
  };
  static std::optional<std::size_t> BestCandidate(std::vector<Candidate> const& candidates, int size, int width,
                                                  int length, CXString const& formName, bool formCounts);

 private:
  void WriteTray(FeatureServices& model);
  /// The paper when no page size scored: the model's current paper when its custom size has
  /// the DEVMODE's dimensions, else the best match of them.
  PageSize UnscoredPaper(FeatureServices& model, int width, int length);
  /// The application's size, option and dimensions, of the page size; with the page forced
  /// onto an open effective size, the effective collection follows.
  void SetPaperInModel(FeatureServices& model, PageSize const& chosen);
  /// Booklet printing against the negative image, when the model has the negative image.
  void AddNegativeImageConstraint(SourceDataIntegratorInterfaces& integrator);
  /// Gives the copies feature the model's copies range made safe, and scale its fixed range.
  void ApplyCopiesRange();
  /// One change of a notification: the copies range while integrating, the tray once after.
  void ProcessFeatureChange(FeatureChangeNotification const& change);

  HANDLE m_hPrinter;
  std::unique_ptr<MsDevmodeBase> m_pOwnedStrategy;
  std::unique_ptr<ApplicationFeatureServices> m_pOwnServices;
  SourceDataIntegratorInterfaces* m_pIntegrated = nullptr;
  FeatureServices* m_pCurrent = nullptr;
  DataModelObserverInterfaces* m_pObservers = nullptr;
  bool m_bTrayObserved = false;
  int m_devmodeWrites = 0;
};
