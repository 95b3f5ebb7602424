// Application: which program is printing (its path, file name, version and description), the
// programs the driver treats apart, and which shell dialog opened the driver's settings.
#pragma once

#include "CXString.h"

/// Questions on the printing program; no state of its own.
class Application {
 public:
  /// The shell dialog that opened the driver's settings.
  enum ExplorerContext {
    EXPLORER_PRINTING_DEFAULTS = 0,
    EXPLORER_PRINTING_PREFERENCES = 1,
    NOT_FROM_EXPLORER = 2,
    EXPLORER_WIZARD = 3,
  };

  Application();
  virtual ~Application();

  /// The current process's executable path in lower case, up to its first ".exe" (the whole
  /// path when it holds none).
  CXString GetCallingApplicationPathAndFilename();
  /// The path of the program that prints, looking through "splwow64.exe" and "rundll32.exe".
  CXString GetCallingApplicationOrDllPathAndFilename();
  /// The file name of GetCallingApplicationOrDllPathAndFilename.
  CXString GetCallingApplicationFilename();
  /// The displayable file version of that program; empty without a version resource.
  CXString GetCallingApplicationOrDllVersionString();
  /// The file name without extension or blanks: the key of the settings kept per application.
  CXString GetCallingApplicationFilenameWithoutExtensionOrSpaces();
  /// The file name and the trimmed version for the job ticket; false after a failure (traced).
  static bool GetApplicationNameAndVersionForJotf(CXString& name, CXString& version);
  /// The program's description from its version resource; raises ExceptionApplicationFailure.
  CXString GetCallingApplicationDescription(CXString const& path);
  CXString GetCallingApplicationDescription();

  static bool IsCallingApplicationTheBoundsCheckerTestApp();
  /// "acrobat.exe", "acrord32.exe" or "acrord64.exe", without case.
  static bool IsApplicationFromAdobeAcrobatFamily(CXString const& fileName);
  /// "winword.exe", without case.
  static bool IsApplicationMicrosoftWord(CXString const& fileName);
  /// Whether "photowiz.dll" is loaded in the process.
  static bool IsCallingApplicationUsingPhotoWizDll();
  /// A name holding ".tmp" and "\obd" (without case).
  bool IsMsBinderTempSpoolFile(CXString const& fileName);
  /// Which shell dialog is in the foreground.
  static ExplorerContext GetExplorerDefaultsContext();
};
