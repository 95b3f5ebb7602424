// The commands of tlmhost: each takes its arguments and writes to the given streams.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tlm::host {

using Args = std::vector<std::string>;

/// One command of tlmhost. `Run` answers the process exit code: 0 done, 1 failed, 2 wrong use.
struct Command {
  const char* name;     ///< one word, or more for a command within another ("dict strings")
  const char* usage;    ///< the synopsis, a line per form
  const char* details;  ///< what it does, its switches and the columns of its lists
  bool usesRoot;        ///< works on the system root (every command but the demo and dict)
  int (*Run)(const Args& args, std::ostream& out, std::ostream& err);
  /// The process ends as soon as the command has run and its output is out, without the exit
  /// handlers and static destructors of the libraries it loaded (the HTTP client's TLS and
  /// Kerberos libraries among them): for commands that keep nothing those would have to finish.
  bool endsAtOnce = false;
};

/// Every command, in the order `--help` lists them.
const std::vector<Command>& Commands();

int RunRoot(const Args& args, std::ostream& out, std::ostream& err);
int RunDemo(const Args& args, std::ostream& out, std::ostream& err);
int RunDevmodeShow(const Args& args, std::ostream& out, std::ostream& err);
int RunReg(const Args& args, std::ostream& out, std::ostream& err);
int RunPrinter(const Args& args, std::ostream& out, std::ostream& err);
int RunDriver(const Args& args, std::ostream& out, std::ostream& err);
int RunForm(const Args& args, std::ostream& out, std::ostream& err);
int RunPort(const Args& args, std::ostream& out, std::ostream& err);
int RunJob(const Args& args, std::ostream& out, std::ostream& err);
int RunDict(const Args& args, std::ostream& out, std::ostream& err);
int RunWatermark(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace tlm::host
