// CommandLine: the switches of tlmfaxbook: -f (the book), and with it -t (file commands
// locked), -^ (read-only), -n (printer) and -h (help index page); from separate arguments, or
// from one argument in the joined form "-f "<path>" -t "1"" read by plain text search.
#pragma once

#include <string>
#include <vector>

#include "CXString.h"

struct CommandLine {
  CXString path;
  bool fileCommandsLocked = false;
  bool readOnlyStart = false;
  CXString printerName;
  CXString helpFile;

  /// The value of a switch in a joined command line: the text between the first two double
  /// quotes after the switch's first occurrence, without surrounding white space; empty when
  /// the switch or either quote is missing.
  static CXString GetCommandLineSwitchValue(CXString const& commandLine, CXString const& switchText);
  /// The switches of a joined command line.
  static CommandLine FromJoined(CXString const& commandLine);
  /// The switches of the arguments after the program name: one argument is the joined form;
  /// otherwise each switch is followed by its value (a repeated switch keeps its first value;
  /// an unknown argument or a switch without a value is an error, with `error` saying which).
  /// A value of -f or -h beginning with '/' is a Linux path, taken in its Windows form.
  static bool FromArguments(std::vector<std::string> const& arguments, CommandLine& out, std::string& error);
  /// Whether FromArguments can read the arguments (`error` says why not), touching nothing: the
  /// Windows form of a Linux path needs the system root, which FromArguments makes when missing,
  /// so a program checks first and reads its switches only once it knows it will run.
  static bool CheckArguments(std::vector<std::string> const& arguments, std::string& error);
};
