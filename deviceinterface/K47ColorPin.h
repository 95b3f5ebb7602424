// K47ColorPin: the background helper that asks a Pendra device whether the user, with the login
// name and colour-access PIN typed, may print in colour, and shows the answer in feature 485.
#pragma once

#include "ByteBuffer.h"
#include "CXString.h"
#include "ThreadedBidi.h"

class K47ColorPin : public ThreadedBidi {
 public:
  K47ColorPin();
  ~K47ColorPin() override;

  /// Whether the product data's device restricts colour by PIN; the helper is active from then on.
  bool ProceedWithBidi() override;
  /// Pendra controllers (8430) on platforms 3.5 to 3.6.
  static bool IsColorPinDevice(int controllerFamily, double platformVersion);
  /// While the helper is active: every change of the login name, the device address and the PIN.
  void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;
  /// Keeps the login name, address and PIN; the first four-character PIN starts the download, a
  /// later one downloads at once. Then the framework's own handling.
  void ProcessNotification(INotification const& notification, unsigned int priority) override;

  /// Reads a permissions answer: false when it lacks "<permissionSupport>" (or does not parse:
  /// the parser's exception); true otherwise, `permitted` changed only by an answer of version
  /// "0.1" whose "printer" has a "colorAccessPinSet".
  static bool ReadPermissions(ByteBuffer const& answer, bool& permitted);
  /// Asks the device at `address` for "permissions.xml" with `login` and `pin` as Basic
  /// credentials and reads the answer into `permitted`; false when the download failed or brought
  /// no answer. Ends early on `stopEvent` (when given).
  static bool RequestPermission(CXString const& address, CXString const& login, CXString const& pin,
                                HANDLE stopEvent, bool& permitted);

 protected:
  HANDLE RunDownloadThread() override;
  bool UpdateDataModelWithBidiInfo() override;
  bool UpdateDataModelWithCachedBidiInfo() override;
  bool ProvideCacheDataBytes(ByteBuffer& bytes) override;
  bool UnpackCachedDataBytes(ByteBuffer& bytes) override;

  bool IsWakeSignalled() const;

  /// Whether ProceedWithBidi said yes: the helper then registers for the settings it needs.
  bool m_active = false;

 private:
  bool DownloadPermissions();
  void HandleChange(LONG feature);
  /// Declares feature 485 once feature 55 is supported; true when it is declared.
  bool DeclareFeatures();
  void ShowColorAccess(LONG value);
  bool IsBlackAndWhiteOnly();
  bool OptionIs(LONG feature, LONG value);

  HANDLE m_hWakeEvent = nullptr;
  // Written on the model's thread, read by the download thread: under the helper's lock.
  CXString m_deviceAddress;
  CXString m_loginName;
  CXString m_pin;
  bool m_answerAvailable = false;
  bool m_colorPermitted = false;
  // Until a cache record was read, the cached permission is not shown: the model shows the PIN
  // dialog's state (8602), never a permission no one gave.
  bool m_cachedColorPermitted = true;
  bool m_cacheValid = false;
  bool m_featuresAdded = false;
  bool m_pinJustEntered = false;
};
