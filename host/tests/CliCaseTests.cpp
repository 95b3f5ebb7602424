// tlmhost as people and scripts meet it: each wrong or everyday use with its exit code, stdout
// and stderr; the help; a system root that is no folder; output that cannot be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::TlmhostRun;

// GoogleTest makes a new fixture object for each test, so each starts with a root of its own.
// Within one test the runs share that root, and what one command stores, the next one finds. No
// printer is added here; a test that needs one adds it.
class CliCases : public ::testing::Test {
 protected:
  // The tests of unwritable output pass a descriptor to serve as the command's stdout. The others
  // leave it at -1 and read what was printed from the result.
  TlmhostRun Tlmhost(std::vector<std::string> args, int stdoutFd = -1) {
    return tlm::testing::RunTlmhost(root_.Path(), std::move(args), stdoutFd);
  }
  // It lives as long as the fixture object, so files that a test puts under its path stay there
  // for all of that test's runs.
  tlm::testing::TempRoot root_;
};

// Without a line end, find gives npos and substr returns the whole text, so an empty stderr gives
// an empty string. A row that expects no error can therefore be compared in the same way as the
// others.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The quotes make empty arguments and blanks visible in a failure message: {"printer", "add", ""}
// is shown as tlmhost 'printer' 'add' ''.
std::string Shown(const std::vector<std::string>& args) {
  std::string shown = "tlmhost";
  for (const auto& arg : args) shown += " '" + arg + "'";
  return shown;
}

TEST_F(CliCases, EachUseAnswersItsExitCodeStdoutAndStderr) {
  // The printer has to be there before the table runs: its first row adds the same name again and
  // expects to be refused, and the rows on printer data and jobs work on it.
  ASSERT_EQ(Tlmhost({"printer", "add", "Office"}).exitCode, 0);
  // The path in missing is never created, as the rows using it expect "No such file or directory".
  // The folder itself serves as a path that exists but is no regular file.
  fs::path dir = root_.Path(), job = dir / "job.prn", missing = dir / "missing.prn";
  // The file holds four bytes, which is the size the job listing is checked for below. The
  // temporary stream closes it at the end of the statement, before any command opens it.
  std::ofstream(job) << "data";

  struct Case {
    // One element is one argument, without the program name. The UTF-8 messages count in the same
    // way from 1: in {"printer", "add", "Off\xFFice"} the bad text is argument 3. A hex escape in
    // a literal takes in all hex digits after it, so a name that goes on with a digit or a letter
    // from a to f needs its literal split there.
    std::vector<std::string> args;
    // Wrong use gives 2, and a request that is understood but refused or failed gives 1. An empty
    // printer name is thus 1, but an empty --driver value is 2. The reg rows differ: they give 1
    // for invalid syntax too.
    int exitCode;
    // Compared whole, line ends included, except for the one row that lists jobs.
    std::string out;
    std::string err;  // the first line of stderr
  };
  // The message does not repeat the refused name, so one text serves all the rows with a bad
  // printer name.
  const std::string badName =
      "tlmhost printer: cannot add printer: a printer name may not be empty or hold a control or invisible format character, a comma or a "
      "backslash";
  // It starts with a blank because it is appended to the system's sentence, which ends in a full
  // stop.
  const std::string noPrinter = " No printer of that name is installed; `tlmhost printer list` lists them.";
  const std::string missingKey = "ERROR: The system was unable to find the specified registry key or value.";
  // Unlike the text for printers, this one names neither comma nor backslash, so those two
  // characters do not belong in rows that expect it.
  const std::string badForm = "tlmhost form: cannot add form: a form name may not be empty or hold a control or invisible format character";
  // This text says nothing about an empty name, so a row with an empty port name would not belong
  // to it.
  const std::string badPort =
      "tlmhost port: cannot add port: a port name may not hold a control or invisible format character, a comma or a backslash";
  // The slash is an addition compared with ports and printers, which is why only the drivers have
  // a row for "a/b".
  const std::string badDriver = "tlmhost driver: cannot add driver: a driver name may not hold a control or invisible format character, a "
                                "slash, a backslash or a comma";
  // One text covers value names and key names alike. The row with --key "K\nx" has a good value
  // name and is refused for its key alone.
  const std::string badData =
      "tlmhost printer: cannot write printer data: a value or key name may not hold a control or invisible format character";
  // The rows run from top to bottom in one root, and many need what earlier ones left. The printer
  // list row shows "default" only because a row above it made Office the default. Cli and Tq_cli
  // are each added, deleted, and then deleted again in vain. Job 1 must be submitted before it is
  // listed and cancelled. The rows with 256, 221 and 261 characters are each one over the limit
  // their message names: 255, 220 and 260. Put a new row where it does not disturb those after it.
  const Case cases[] = {
      // printer add: options, names and ports it refuses, and errors in the system's words
      {{"printer", "add", "Office"}, 1, "", "tlmhost printer: cannot add printer 'Office': The printer already exists."},
      {{"printer", "add", "X", "--driver", ""}, 2, "", "tlmhost printer: --driver needs a driver name"},
      {{"printer", "add", "X", "--model", ""}, 2, "", "tlmhost printer: --model needs a model name"},
      {{"printer", "add", "X", "--port", "LPT1:", "--port", "FILE:"}, 2, "", "tlmhost printer: --port is given twice"},
      {{"printer", "add", "X", "--driver", "A", "--model", "B"}, 2, "",
       "tlmhost printer: --driver and --model exclude each other"},
      {{"printer", "add", "X", "--colour", "red"}, 2, "", "tlmhost printer: unknown option --colour"},
      {{"printer", "add", "Tab\tName"}, 1, "", badName},
      {{"printer", "add", "a,b"}, 1, "", badName},
      {{"printer", "add", "a\\b"}, 1, "", badName},
      {{"printer", "add", ""}, 1, "", badName},
      // C1 controls and the bidirectional controls, as C0 ones
      {{"printer", "add", "Next\xC2\x85Line"}, 1, "", badName},
      {{"printer", "add", "abc\xE2\x80\xAEgnp.exe"}, 1, "", badName},
      {{"printer", "add", "iso\xE2\x81\xA6late"}, 1, "", badName},
      // every other bidirectional control and every invisible format character: "Office" and
      // "Office" with one of them could not be told apart
      {{"printer", "add", "Office\xE2\x80\x8E"}, 1, "", badName},      // left-to-right mark
      {{"printer", "add", "Off\xE2\x80\x8Fice"}, 1, "", badName},      // right-to-left mark
      {{"printer", "add", "Off\xD8\x9Cice"}, 1, "", badName},           // Arabic letter mark
      {{"printer", "add", "Off\xE2\x80\x8Bice"}, 1, "", badName},      // zero-width space
      {{"printer", "add", "Off\xE2\x80\x8Dice"}, 1, "", badName},      // zero-width joiner
      {{"printer", "add", "\xEF\xBB\xBFOffice"}, 1, "", badName},      // a leading byte-order mark
      {{"printer", "add", "Off\xE2\x81\xA0ice"}, 1, "", badName},      // word joiner
      {{"printer", "add", "Off\xC2\xADice"}, 1, "", badName},           // soft hyphen
      {{"printer", "add", "Office\xF3\xA0\x80\x81"}, 1, "", badName},  // a language tag
      {{"form", "add", "A4\xE2\x80\x8B", "10", "10"}, 1, "", badForm},
      // text that is not UTF-8 is refused, naming the argument, before it can become U+FFFD
      {{"printer", "add", "Off\xFFice"}, 2, "", "tlmhost: argument 3 ('Off\\xFFice') is not valid UTF-8"},
      {{"form", "add", "\xC0\xAF", "10", "10"}, 2, "", "tlmhost: argument 3 ('\\xC0\\xAF') is not valid UTF-8"},
      {{"reg", "add", "HKCU\\Software\\Cli", "/v", "\xED\xA0\x80"}, 1, "",
       "ERROR: argument 5 ('\\xED\\xA0\\x80') is not valid UTF-8."},
      {{"printer", "add", "X", "--port", "bad port!"}, 1, "",
       "tlmhost printer: cannot add printer 'X': 'bad port!' is no port, host name or address"},
      {{"printer", "add", "X", "--port", "-lead.example"}, 1, "",
       "tlmhost printer: cannot add printer 'X': '-lead.example' is no port, host name or address"},
      {{"printer", "add", "X", "--port", "300.1.2.3"}, 1, "",
       "tlmhost printer: cannot add printer 'X': '300.1.2.3' is no port, host name or address"},
      {{"printer", "add", "X", "--port", "a..b"}, 1, "",
       "tlmhost printer: cannot add printer 'X': 'a..b' is no port, host name or address"},
      {{"printer", "add", "X", "--driver", "Nope"}, 1, "",
       "tlmhost printer: cannot add printer 'X': The printer driver is unknown."},
      {{"printer", "delete", "Missing"}, 1, "",
       "tlmhost printer: cannot open printer 'Missing': The printer name is invalid." + noPrinter},
      {{"printer", "frobnicate"}, 2, "", "usage: tlmhost printer add NAME [--port PORT] [--driver DRIVER | --model "
                                         "MODEL] | list | delete NAME | default [NAME]"},
      // printer default: shown, set, shown again
      {{"printer", "default"}, 1, "", "tlmhost printer: there is no default printer"},
      {{"printer", "default", "Missing"}, 1, "",
       "tlmhost printer: cannot make printer 'Missing' the default: The printer name is invalid." + noPrinter},
      {{"printer", "default", "Office"}, 0, "default printer Office\n", ""},
      {{"printer", "default"}, 0, "Office\n", ""},
      {{"printer", "default", "--", "Office"}, 0, "default printer Office\n", ""},
      {{"printer", "default", ""}, 1, "", "tlmhost printer: cannot make a printer the default: the printer name is empty"},
      // "--" ends the options of every command
      {{"printer", "delete", "--", "-x"}, 1, "",
       "tlmhost printer: cannot open printer '-x': The printer name is invalid." + noPrinter},
      {{"form", "add", "--", "-F", "10", "10"}, 0, "added form -F\n", ""},
      {{"form", "delete", "--", "-F"}, 0, "deleted form -F\n", ""},
      {{"port", "delete", "--", "-p"}, 1, "", "tlmhost port: cannot delete port '-p': The specified port is unknown."},
      {{"driver", "delete", "--", "-d"}, 1, "", "tlmhost driver: cannot delete driver '-d': The printer driver is unknown."},
      {{"job", "list", "--", "-j"}, 1, "",
       "tlmhost job: cannot open printer '-j': The printer name is invalid." + noPrinter},
      {{"job", "cancel", "--", "Office", "abc"}, 2, "", "tlmhost job: 'abc' is no job number"},
      {{"printer", "list"}, 0, "Office\tLPT1:\tTalmo Universal Driver\tdefault\n", ""},
      // printer data
      {{"printer", "data", "set", "Office", "n", "12z", "--type", "REG_DWORD"}, 1, "",
       "tlmhost printer: cannot write 'n': Invalid data for REG_DWORD: \"12z\" is not a number."},
      {{"printer", "data", "set", "Office", "n", "1", "--type", "REG_WHAT"}, 2, "",
       "tlmhost printer: unknown type 'REG_WHAT'"},
      {{"printer", "data", "set", "Office", "--type", "REG_SZ", "--", "dash", "--5"}, 0, "", ""},
      {{"printer", "data", "get", "Office", "dash"}, 0, "--5\n", ""},
      {{"printer", "data", "get", "Office", "missing"}, 1, "",
       "tlmhost printer: cannot read 'missing': The system cannot find the file specified."},
      // names of forms, ports, drivers and printer data that would split a record or reach the
      // terminal as a control are refused, as printer names are
      {{"form", "add", "Tab\tForm", "10", "10"}, 1, "", badForm},
      {{"form", "add", "Line\nForm", "10", "10"}, 1, "", badForm},
      {{"form", "add", "Esc\x1b[31m", "10", "10"}, 1, "", badForm},
      {{"form", "add", "Csi\xC2\x9B", "10", "10"}, 1, "", badForm},
      {{"form", "add", "abc\xE2\x80\xAEgnp", "10", "10"}, 1, "", badForm},
      {{"form", "add", "", "10", "10"}, 1, "", badForm},
      {{"port", "add", "Tq\tx", "--host", "10.4.4.4"}, 1, "", badPort},
      {{"port", "add", "Tq\r\nx", "--host", "10.4.4.4"}, 1, "", badPort},
      {{"port", "add", "Tq\x1b]0;x\x07", "--host", "10.4.4.4"}, 1, "", badPort},
      {{"port", "add", "Tq\xE2\x81\xA6x", "--host", "10.4.4.4"}, 1, "", badPort},
      {{"port", "add", "Tq,x", "--host", "10.4.4.4"}, 1, "", badPort},
      {{"port", "add", "Tq\\x", "--host", "10.4.4.4"}, 1, "", badPort},
      {{"driver", "add", "Drv\tx"}, 1, "", badDriver},
      {{"driver", "add", "Drv\nx"}, 1, "", badDriver},
      {{"driver", "add", "Drv\x1b[2J"}, 1, "", badDriver},
      {{"driver", "add", "Drv\xC2\x85x"}, 1, "", badDriver},
      {{"driver", "add", "Drv\xE2\x80\xAEx"}, 1, "", badDriver},
      {{"driver", "add", "a/b"}, 1, "", badDriver},
      {{"driver", "add", "a\\b"}, 1, "", badDriver},
      {{"driver", "add", "a,b"}, 1, "", badDriver},
      {{"printer", "data", "set", "Office", "t\tn", "x"}, 1, "", badData},
      {{"printer", "data", "set", "Office", "n\r\n", "x"}, 1, "", badData},
      {{"printer", "data", "set", "Office", "e\x1b[31m", "x"}, 1, "", badData},
      {{"printer", "data", "set", "Office", "c\xC2\x9B", "x"}, 1, "", badData},
      {{"printer", "data", "set", "Office", "b\xE2\x81\xA7", "x"}, 1, "", badData},
      {{"printer", "data", "set", "Office", "n", "x", "--key", "K\nx"}, 1, "", badData},
      // a name a failure repeats reaches the terminal with its controls escaped
      {{"form", "delete", "F\x1b]0;t\x07"}, 1, "",
       "tlmhost form: cannot delete form 'F\\x1B]0;t\\x07': The specified form name is invalid. No form of that name "
       "exists; `tlmhost form list` lists the forms."},
      {{"printer", "data", "list", "Off\nice"}, 1, "",
       "tlmhost printer: cannot open printer 'Off\\nice': The printer name is invalid." + noPrinter},
      // drivers, forms, ports
      {{"driver", "delete", "Nope"}, 1, "", "tlmhost driver: cannot delete driver 'Nope': The printer driver is unknown."},
      {{"driver", "add", "talmo UNIVERSAL driver"}, 1, "",
       "tlmhost driver: cannot add driver 'talmo UNIVERSAL driver': The specified printer driver is already installed."},
      {{"driver", "delete", "Talmo Universal Driver"}, 1, "",
       "tlmhost driver: cannot delete driver 'Talmo Universal Driver': The specified printer driver is currently in use."},
      {{"form", "add", "Cli", "100", "200"}, 0, "added form Cli\n", ""},
      {{"form", "delete", "Cli"}, 0, "deleted form Cli\n", ""},
      {{"form", "delete", "Cli"}, 1, "",
       "tlmhost form: cannot delete form 'Cli': The specified form name is invalid. No form of that name exists; "
       "`tlmhost form list` lists the forms."},
      // the system's bare texts, with what was wrong and what to do
      {{"form", "add", "A4", "10", "10"}, 1, "",
       "tlmhost form: cannot add form 'A4': The file exists. A form of that name is there already (built-in forms "
       "cannot be changed); `tlmhost form list` lists the forms."},
      {{"form", "add", "Dup", "10", "10"}, 0, "added form Dup\n", ""},
      {{"form", "add", "DUP", "20", "20"}, 1, "",
       "tlmhost form: cannot add form 'DUP': The file exists. A form of that name is there already (built-in forms "
       "cannot be changed); `tlmhost form list` lists the forms."},
      {{"form", "delete", "Letter"}, 1, "",
       "tlmhost form: cannot delete form 'Letter': The parameter is incorrect. It is a built-in form, which cannot be "
       "deleted or changed; only user forms can (`tlmhost form list` shows each form's kind)."},
      {{"form", "add", std::string(256, 'f'), "10", "10"}, 1, "",
       "tlmhost form: cannot add form '" + std::string(256, 'f') +
           "': The specified form name is invalid. A form name has at most 255 characters."},
      {{"printer", "add", std::string(221, 'p')}, 1, "",
       "tlmhost printer: cannot add printer '" + std::string(221, 'p') +
           "': The printer name is invalid. A printer name has at most 220 characters."},
      {{"driver", "add", std::string(261, 'd')}, 1, "",
       "tlmhost driver: cannot add driver '" + std::string(261, 'd') +
           "': The parameter is incorrect. A driver name has at most 260 characters."},
      {{"port", "add", "Tq_cli", "--host", "10.4.4.4"}, 0, "added port Tq_cli\n", ""},
      {{"port", "add", "Tq_cli2", "--host", "10.4.4.4", "--port", "0"}, 2, "",
       "tlmhost port: --port needs a number from 1 to 65535"},
      {{"port", "delete", "Tq_cli"}, 0, "deleted port Tq_cli\n", ""},
      {{"port", "delete", "Tq_cli"}, 1, "", "tlmhost port: cannot delete port 'Tq_cli': The specified port is unknown."},
      {{"port", "delete", "LPT1:"}, 1, "", "tlmhost port: cannot delete port 'LPT1:': The requested resource is in use."},
      // jobs
      {{"job", "submit", "Office", job.string()}, 0, "submitted job 1 to Office\n", ""},
      {{"job", "list", "Office"}, 0, "", ""},  // stdout checked below
      {{"job", "cancel", "Office", "1"}, 0, "cancelled job 1\n", ""},
      {{"job", "cancel", "Office", "1"}, 1, "",
       "tlmhost job: cannot cancel job 1 of 'Office': The parameter is incorrect. The printer has no job of that "
       "number; `tlmhost job list PRINTER` lists its jobs."},
      {{"job", "cancel", "Office", "999"}, 1, "",
       "tlmhost job: cannot cancel job 999 of 'Office': The parameter is incorrect. The printer has no job of that "
       "number; `tlmhost job list PRINTER` lists its jobs."},
      {{"job", "cancel", "Office", "abc"}, 2, "", "tlmhost job: 'abc' is no job number"},
      {{"job", "submit", "Office", missing.string()}, 1, "",
       "tlmhost job: cannot submit " + missing.string() + ": No such file or directory"},
      {{"job", "submit", "Office", dir.string()}, 1, "", "tlmhost job: cannot submit " + dir.string() + ": is a folder"},
      {{"job", "submit", "Missing", job.string()}, 1, "",
       "tlmhost job: cannot open printer 'Missing': The printer name is invalid." + noPrinter},
      // reg: reg.exe's texts, switches it does not know, usage on request
      {{"reg", "query", "HKLM\\SOFTWARE\\Nope"}, 1, "", missingKey},
      {{"reg", "query", "/?"}, 0, "usage: tlmhost reg query KEY [/v NAME | /ve] [/s]\n", ""},
      {{"reg", "export", "-?"}, 0, "usage: tlmhost reg export KEY FILE [/y]\n", ""},
      {{"reg", "/?"}, 0, "usage: tlmhost reg query|add|delete|export|import KEY|FILE [options] (reg OPERATION /? for more)\n",
       ""},
      {{"reg", "add", "HKCU\\Software\\Cli", "/v", "a", "/d", "b", "/f", "/reg:64"}, 0,
       "The operation completed successfully.\n", ""},
      {{"reg", "query", "HKCU\\Software\\Cli", "/reg:32"}, 0, "\nHKEY_CURRENT_USER\\Software\\Cli\n    a    REG_SZ    b\n\n",
       ""},
      {{"reg", "export", "HKCU\\Software\\Cli", (dir / "x.reg").string(), "/f"}, 1, "", "ERROR: Invalid syntax."},
      {{"reg", "export", "HKCU\\Software\\Cli", "/f"}, 1, "", "ERROR: Invalid syntax."},
      {{"reg", "export", "HKCU\\Software\\Cli", "/dev/null", "/y"}, 1, "", "ERROR: Unable to write /dev/null: is a device."},
      {{"reg", "export", "HKCU\\Software\\Cli", dir.string(), "/y"}, 1, "",
       "ERROR: Unable to write " + dir.string() + ": is a folder."},
      {{"reg", "import", missing.string()}, 1, "",
       "ERROR: Error opening the file " + missing.string() + ": No such file or directory."},
      {{"reg", "frobnicate"}, 1, "", "ERROR: Invalid syntax."},
      // model jotf: its wrong uses, refused before any model is built
      {{"model", "jotf"}, 2, "",
       "usage: tlmhost model jotf PRINTER [--pjl] [--unformatted] [--import FILE] [--from-state FILE]"},
      {{"model", "jotf", "Office", "--import", ""}, 2, "", "tlmhost model jotf: a FILE must not be empty"},
      {{"model", "jotf", "Office", "--import", "t.xml", "--pjl"}, 2, "",
       "tlmhost model jotf: --pjl and --unformatted shape an export, not an import"},
      {{"model", "jotf", "Office", "--import", "a", "--import", "b"}, 2, "", "tlmhost model jotf: --import is given twice"},
      {{"model", "jotf", "Office", "--colour"}, 2, "", "tlmhost model jotf: unknown option --colour"},
      {{"model", "jotf", "Office", "--", "--pjl"}, 2, "",
       "usage: tlmhost model jotf PRINTER [--pjl] [--unformatted] [--import FILE] [--from-state FILE]"},
      // the command line itself
      {{"frobnicate"}, 2, "", "tlmhost: unknown command 'frobnicate' (see tlmhost --help)"},
      {{"root", "extra"}, 2, "", "usage: tlmhost root"},
      {{"install", "--from", ""}, 2, "", "tlmhost install: --from needs a folder"},
      {{"install", "--from", "a", "--from", "b"}, 2, "", "tlmhost install: --from is given twice"},
  };
  // The checks in this loop are EXPECTs, so a wrong row does not stop the rest. As rows build on
  // each other, the first failure reported is the one to look at; later ones may only follow from
  // it.
  for (const Case& c : cases) {
    TlmhostRun run = Tlmhost(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << Shown(c.args) << "\n" << run.err;
    // This listing holds the name of the user running the test, which no fixed text can match. The
    // row is recognised by its arguments, so changing them in the table without changing them here
    // would compare it with an empty string.
    if (c.args == std::vector<std::string>{"job", "list", "Office"}) {
      // id, document, user (whoever runs the test), status, size
      EXPECT_EQ(run.out.rfind("1\tjob.prn\t", 0), 0u) << run.out;
      // The last two columns are the status and the size, and 4 is the length of "data". Together
      // with the check of the start, only the user's name in between is left open.
      EXPECT_NE(run.out.find("\tqueued\t4\n"), std::string::npos) << run.out;
    } else {
      EXPECT_EQ(run.out, c.out) << Shown(c.args);
    }
    // Just the first line is compared, so a usage text or further help printed below the message
    // does not matter here.
    EXPECT_EQ(FirstLine(run.err), c.err) << Shown(c.args);
  }
  // A refused switch is never a path: nothing was written for it.
  EXPECT_FALSE(fs::exists(dir / "x.reg"));
  // One row gives "/f" in the place of the file to export to. Taken as a path, it would name a
  // file directly under the root folder of the test machine, outside the temporary root.
  EXPECT_FALSE(fs::exists("/f"));
  // A refused printer add left no port or printer behind.
  TlmhostRun ports = Tlmhost({"port", "list"});
  // The refused rows failed for a bad port or an unknown driver, among other reasons, and none of
  // them may leave a port that was created on the way.
  EXPECT_EQ(ports.out.find("IP_"), std::string::npos) << ports.out;
  // This is the same text as in the table's own list row, so the rows after that one have not
  // changed the printers either.
  EXPECT_EQ(Tlmhost({"printer", "list"}).out, "Office\tLPT1:\tTalmo Universal Driver\tdefault\n");
  // Nor a form, port, driver or printer data value.
  EXPECT_EQ(Tlmhost({"form", "list"}).out.find("Form"), std::string::npos);
  // Tq_cli was accepted but a later row deletes it again. The check depends on that row, because
  // otherwise the port would be found here.
  EXPECT_EQ(Tlmhost({"port", "list"}).out.find("Tq"), std::string::npos);
  EXPECT_EQ(Tlmhost({"driver", "list"}).out.find("Drv"), std::string::npos);
  // The rows with refused names give x as the data, and the data is the last column, so a stored
  // one would end in a tab, x and a line end. The accepted value, dash, holds "--5" and does not
  // match.
  EXPECT_EQ(Tlmhost({"printer", "data", "list", "Office"}).out.find("\tx\n"), std::string::npos);
}

// The first part uses names that can be given to tlmhost directly, in the registry and as a file
// to print. The second part plants records through reg, since the commands for printers, ports,
// forms and drivers refuse such names and could not create them.
TEST_F(CliCases, ListingsEscapeControlsInNamesAndData) {
  // No raw tab, line end, ESC or BEL of a name or data reaches the listing (or the terminal).
  ASSERT_EQ(Tlmhost({"reg", "add", "HKCU\\Software\\Bell\x07", "/v", "t\tn\r\n", "/d", "x\x1b[31my\x07\xC2\x9B\xE2\x80\xAE"})
                .exitCode,
            0);
  // The queried key comes first and its subkey below it, with the BEL in the subkey's name written
  // as the four characters \x07.
  EXPECT_EQ(Tlmhost({"reg", "query", "HKCU\\Software"}).out, "\nHKEY_CURRENT_USER\\Software\n"
                                                            "HKEY_CURRENT_USER\\Software\\Bell\\x07\n");
  EXPECT_EQ(Tlmhost({"reg", "query", "HKCU\\Software\\Bell\x07"}).out,
            "\nHKEY_CURRENT_USER\\Software\\Bell\\x07\n    t\\tn\\r\\n    REG_SZ    x\\x1B[31my\\x07\\u009B\\u202E\n\n");
  // The recursive listing is searched for the raw byte as well, as it prints the key's name and
  // its data in one run.
  EXPECT_EQ(Tlmhost({"reg", "query", "HKCU\\Software", "/s"}).out.find('\x07'), std::string::npos);

  ASSERT_EQ(Tlmhost({"printer", "add", "Office"}).exitCode, 0);
  // On Linux a backslash is an ordinary character in a file name. The job list doubles it, so a
  // real backslash followed by a t cannot be mistaken for an escaped tab.
  fs::path job = root_.Path() / "a\tb\x1b]0;title\x07\\.prn";
  std::ofstream(job) << "data";
  ASSERT_EQ(Tlmhost({"job", "submit", "Office", job.string()}).exitCode, 0);
  TlmhostRun list = Tlmhost({"job", "list", "Office"});
  // The document column holds the file's name without its folder. Only the start is compared
  // because the user's name follows.
  EXPECT_EQ(list.out.rfind("1\ta\\tb\\x1B]0;title\\x07\\\\.prn\t", 0), 0u) << list.out;

  // Records that tlmhost would refuse, written by other means (the registry), list escaped: a
  // printer, a local port, a form, a driver and a printer data value with controls in their names.
  const std::string print = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\";
  // The names mix what would split a record, tab and line feed, with ESC, which starts a terminal
  // sequence. The printer record refers to the port and the driver by these same strings, so its
  // own row shows all three escaped.
  const std::string printer = "Evil\tP\x1b[2J", port = "Evil\tPort\n", driver = "Drv\tx\x1b[2J";
  // In the REG_MULTI_SZ row, \\0 in the source is a backslash and a zero, the separator between
  // strings on the reg command line. It gives two strings, a, tab, b and c with U+202E after it,
  // and printer data writes the separator between them in the same form.
  const std::vector<std::vector<std::string>> writes = {
      {"reg", "add", print + "Printers\\" + printer, "/v", "Name", "/d", printer, "/f"},
      {"reg", "add", print + "Printers\\" + printer, "/v", "Port", "/d", port, "/f"},
      {"reg", "add", print + "Printers\\" + printer, "/v", "Printer Driver", "/d", driver, "/f"},
      {"reg", "add", "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Ports", "/v", port, "/d", "", "/f"},
      {"reg", "add", print + "Forms", "/v", "Form\r\n\xC2\x9B", "/t", "REG_BINARY", "/d",
       "1027000010270000000000000000000010270000102700006300000000000000", "/f"},
      {"reg", "add", print + "Environments\\Windows x64\\Drivers\\Version-3\\" + driver, "/v", "Version", "/t",
       "REG_DWORD", "/d", "3", "/f"},
      {"reg", "add", print + "Environments\\Windows x64\\Drivers\\Version-3\\" + driver, "/v", "Driver", "/d",
       "drv\tpath.dll", "/f"},
      {"reg", "add", print + "Printers\\Office\\PrinterDriverData", "/v", "t\tn\r\n", "/d", "x\x1b[31m\ny", "/f"},
      {"reg", "add", print + "Printers\\Office\\PrinterDriverData", "/v", "m", "/t", "REG_MULTI_SZ", "/d",
       "a\tb\\0c\xE2\x80\xAE", "/f"},
  };
  // ASSERT ends the test at the first record that cannot be written, as the listings below expect
  // all of them.
  for (const auto& args : writes) ASSERT_EQ(Tlmhost(args).exitCode, 0) << Shown(args);
  // Neither row ends in "default", since no command in this test has chosen a default printer. The
  // three columns are still separated by real tabs; only those inside a name are escaped.
  EXPECT_EQ(Tlmhost({"printer", "list"}).out,
            "Evil\\tP\\x1B[2J\tEvil\\tPort\\n\tDrv\\tx\\x1B[2J\n"
            "Office\tLPT1:\tTalmo Universal Driver\n");
  // The line ends around the text make it match one full row. A line feed printed raw from the
  // port's name would split the row and fail the match.
  EXPECT_NE(Tlmhost({"port", "list"}).out.find("\nEvil\\tPort\\n\tLocal Port\n"), std::string::npos);
  EXPECT_NE(Tlmhost({"form", "list"}).out.find("\nForm\\r\\n\\u009B\t10.0 x 10.0 mm\tuser\n"), std::string::npos);
  // The backslashes of the path stay single here, unlike in the job list's document column. In
  // "drv\tpath.dll" the \t therefore stands for the tab from the record, next to real path
  // separators.
  EXPECT_EQ(Tlmhost({"driver", "list"}).out,
            "Drv\\tx\\x1B[2J\tC:\\Windows\\System32\\spool\\DRIVERS\\x64\\3\\drv\\tpath.dll\n"
            "Talmo Universal Driver\tC:\\Windows\\System32\\spool\\DRIVERS\\x64\\3\\unidrv.dll\n");
  // The values come in the order they were written, with t before m, so the two reg rows above may
  // not change places without changing this text.
  EXPECT_EQ(Tlmhost({"printer", "data", "list", "Office"}).out,
            "t\\tn\\r\\n\tREG_SZ\tx\\x1B[31m\\ny\nm\tREG_MULTI_SZ\ta\\tb\\0c\\u202E\n");
  // Reading a single value escapes its data in the same way as the listing does.
  EXPECT_EQ(Tlmhost({"printer", "data", "get", "Office", "m"}).out, "a\\tb\\0c\\u202E\n");
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"printer", "list"},
           {"port", "list"},
           {"form", "list"},
           {"driver", "list"},
           {"printer", "data", "list", "Office"}}) {
    std::string out = Tlmhost(args).out;
    // Tab and line feed are left out of this search because the listings use them to separate
    // columns and rows. ESC and carriage return have no such use, so one of them anywhere means
    // that a name or data came through raw.
    EXPECT_EQ(out.find_first_of("\x1b\r"), std::string::npos) << Shown(args);
    // U+009B is the one-character form of ESC followed by "[" and would steer some terminals by
    // itself. In UTF-8 it is two bytes, which a search for single control bytes would miss.
    EXPECT_EQ(out.find("\xC2\x9B"), std::string::npos) << Shown(args);
  }
}

TEST_F(CliCases, HelpListsSwitchesColumnsAndExitCodes) {
  TlmhostRun help = Tlmhost({"--help"});
  ASSERT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.err, "");
  // Pieces are searched for, not the whole help, so its layout and the wording in between can
  // change without touching this test.
  for (const char* text : {"tlmhost reg import FILE", "/reg:32 and /reg:64", "/ve: the default value",
                           "list columns: name, port, driver", "list columns: value, type, data",
                           "list columns: name, driver path", "list columns: name, size", "list columns: name, monitor",
                           "list columns: id, document, user, status", "tlmhost job list PRINTER | submit PRINTER FILE",
                           "tlmhost printer list | delete NAME | default [NAME]", "exit codes:", "  0  done",
                           "  1  failed", "  2  wrong use"})
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  // A command's own help: its usage and what it does, on stdout.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"model", "settings", "--help"}, {"model", "jotf", "--help"}, {"printer", "--help"}, {"reg", "-h"},
           {"job", "--help"}}) {
    TlmhostRun own = Tlmhost(args);
    EXPECT_EQ(own.exitCode, 0) << Shown(args);
    EXPECT_EQ(own.err, "") << Shown(args);
    // The model commands have a name of two words, so {"model", "jotf", "--help"} must start its
    // usage with "model jotf", while {"reg", "-h"} needs just "reg".
    std::string name = args[0] == "model" ? "model " + args[1] : args[0];
    EXPECT_EQ(own.out.rfind("usage: tlmhost " + name + " ", 0), 0u) << own.out;
  }
  // The seven blanks have the width of "usage: ", which lines up the further forms of the command
  // under the first.
  EXPECT_NE(Tlmhost({"printer", "--help"}).out.find("       tlmhost printer data list PRINTER [--key KEY]\n"),
            std::string::npos);
  // A subcommand's help: the command's usage on stdout, nothing done.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"printer", "add", "--help"},
           {"printer", "list", "--help"},
           {"printer", "data", "--help"},
           {"printer", "delete", "-h"},
           {"printer", "data", "list", "--help"},
           {"printer", "data", "set", "-h"}}) {
    TlmhostRun own = Tlmhost(args);
    EXPECT_EQ(own.exitCode, 0) << Shown(args);
    EXPECT_EQ(own.err, "") << Shown(args);
    // Help on any subcommand prints the usage of the whole printer command, which begins with
    // "printer add" even when data was asked about.
    EXPECT_EQ(own.out.rfind("usage: tlmhost printer add NAME ", 0), 0u) << Shown(args) << "\n" << own.out;
    // The leading line end makes sure that this form stands on a line of its own.
    EXPECT_NE(own.out.find("\n       tlmhost printer data list PRINTER [--key KEY]\n"), std::string::npos) << own.out;
  }
  // An empty list is the expected answer because this test adds no printer. Had "printer add
  // --help" taken the switch for a name, a row would show up here.
  EXPECT_EQ(Tlmhost({"printer", "list"}).out, "");  // no printer "--help" was added
  // Without a command the help goes to stderr, as wrong use.
  TlmhostRun bare = Tlmhost({});
  EXPECT_EQ(bare.exitCode, 2);
  EXPECT_EQ(bare.out, "");
  EXPECT_NE(bare.err.find("exit codes:"), std::string::npos);
}

TEST_F(CliCases, RootThatIsNoFolderIsRefusedByEveryCommand) {
  // A regular file is used and not a missing path, so that the root exists but is of the wrong
  // kind.
  fs::path file = root_.Path() / "not-a-folder";
  std::ofstream(file) << "x";
  const std::string expected = "tlmhost: the system root " + file.string() + " (TLM_ROOT) is not a folder\n";
  // The last argument, 1, replaces a value that is already set. The expected message names this
  // file, so the runs below have to work with this value and not with the folder of root_.
  setenv("TLM_ROOT", file.c_str(), 1);
  // The list mixes commands that only read with ones that write, such as install and printer add,
  // since the root has to be checked before either does its work.
  const std::vector<std::vector<std::string>> commands = {
      {"root"},          {"install"},     {"reg", "query", "HKCU"}, {"printer", "list"}, {"driver", "list"},
      {"form", "list"},  {"port", "list"}, {"job", "list", "X"},    {"printer", "add", "X"}};
  for (const auto& args : commands) {
    TlmhostRun run = Tlmhost(args);
    EXPECT_EQ(run.exitCode, 1) << Shown(args);
    EXPECT_EQ(run.out, "") << Shown(args);
    // The whole of stderr is compared, so reg too must give this text here and not one of its own
    // that starts with "ERROR:".
    EXPECT_EQ(run.err, expected) << Shown(args);
  }
  // The loop above uses EXPECT only, so a failing command cannot return from the test before the
  // variable is set back to the fixture's folder.
  setenv("TLM_ROOT", root_.Path().c_str(), 1);
}

TEST_F(CliCases, OutputThatCannotBeWrittenFailsTheCommand) {
  // On Linux, each write to /dev/full fails with ENOSPC, which imitates a full disk without
  // filling one. O_CLOEXEC keeps this descriptor from staying open in programs the test starts; a
  // copy made by dup2 for their stdout does not carry the flag.
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  // A short listing may fit into the output buffer, and then the error shows only when the buffer
  // is flushed at the end. The command has to check that last step too before it reports success.
  TlmhostRun onFullDisk = Tlmhost({"form", "list"}, full);
  close(full);
  EXPECT_EQ(onFullDisk.exitCode, 1);
  EXPECT_EQ(onFullDisk.err, "tlmhost: cannot write the output: No space left on device\n");

  // A pipe whose reader is gone: the default SIGPIPE ends the command; with SIGPIPE ignored
  // (as a parent may leave it) the write error fails it.
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
  // This is the only read end, and it must be closed before the run. With it open, the short
  // listing would simply fit into the pipe and the write would succeed.
  close(pipeFds[0]);
  // Only "not 0" is asked for, because here the signal may end the process before it can choose an
  // exit code or print a message.
  EXPECT_NE(Tlmhost({"form", "list"}, pipeFds[1]).exitCode, 0);
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  // An ignored signal stays ignored across exec, whereas a handler function would be reset to the
  // default. SIG_IGN is therefore what the started command inherits. The earlier setting is kept
  // in old.
  sigaction(SIGPIPE, &ignore, &old);
  TlmhostRun closed = Tlmhost({"form", "list"}, pipeFds[1]);
  // Put back right after the run and before the checks, so that the test process itself goes on
  // with its earlier handling of SIGPIPE.
  sigaction(SIGPIPE, &old, nullptr);
  // The write end had to stay open until now because both runs use it.
  close(pipeFds[1]);
  EXPECT_EQ(closed.exitCode, 1);
  // With the signal ignored, the write returns EPIPE, and the command lives long enough to name
  // the cause and end with 1, as it does for the full disk.
  EXPECT_EQ(closed.err, "tlmhost: cannot write the output: Broken pipe\n");
}

}  // namespace
