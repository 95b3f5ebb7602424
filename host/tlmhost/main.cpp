// tlmhost: plays the Windows printing system for the driver package on this machine.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "Command.h"
#include "CommandModules.h"
#include "Install.h"
#include "ShownText.h"
#include "TicketCommand.h"
#include "tlmwin/SystemRoot.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace tlm::host {


// Holds the command table of tlmhost and the program entry that runs one command from it. main
// checks the arguments for valid UTF-8, answers the global help and version requests, then picks
// the entry whose words match the longest start of the arguments. That search, the help printers
// and GroupCommands all read the one table returned here. A command writes its result into a
// buffer and its errors to stderr; Finish passes the buffer on to stdout only for certain exit
// codes. EndAtOnce leaves without the exit handlers, so it has to come after Finish.
const std::vector<Command>& Commands() {
  // Built at the first call and kept for the life of the process. Nothing can add to it, so the
  // pointers that main and GroupCommands take into it stay valid. An entry gives the name, the
  // usage forms, the details, whether the system root must be usable, and the function to run;
  // dict and demo are the entries that do without the root. The http entry alone carries a last
  // value, which makes main end the process at once. The words of a name are parted by one space,
  // which GroupCommands relies on.
  static const std::vector<Command> commands = {
      {"root", "root", "show where the system root is (creating it)", true, RunRoot},
      {"install", "install [--from FOLDER]",
       "install the built driver package (one driver per model, with its cabinets and text\n"
       "libraries) into the system root; FOLDER defaults to ../share/tlm/driver beside tlmhost.\n"
       "The installed-model list is written once every driver is in, merged with earlier installs;\n"
       "a failed install changes nothing.",
       true, RunInstall},
      {"reg",
       "reg query KEY [/v NAME | /ve] [/s]\n"
       "reg add KEY [/v NAME | /ve] [/t TYPE] [/d DATA] [/f]\n"
       "reg delete KEY [/v NAME | /ve | /va] [/f]\n"
       "reg export KEY FILE [/y]\n"
       "reg import FILE",
       "read and change the emulated registry as reg.exe does. KEY starts with HKLM, HKCU, HKCR,\n"
       "HKU or HKCC (or their long names). /v NAME: the value NAME; /ve: the default value;\n"
       "/va: every value; /s: the whole tree; /t: REG_SZ (the default), REG_EXPAND_SZ,\n"
       "REG_MULTI_SZ (texts separated by \\0), REG_DWORD, REG_DWORD_BIG_ENDIAN, REG_QWORD\n"
       "(decimal, or hex after 0x), REG_BINARY or another type (pairs of hex digits), without\n"
       "case; /d: the data; /f: no question before overwriting or deleting; /y: overwrite FILE.\n"
       "FILE is a path of this machine, or a Windows path with a drive letter (C:\\...), in the\n"
       "registry editor's format (UTF-16); a symbolic link is written through to its target.\n"
       "/reg:32 and /reg:64 are accepted and change nothing; reg OPERATION /? shows its usage;\n"
       "a slash and a word (/f, /x) is always a switch, and one the operation does not know is\n"
       "\"Invalid syntax\", never a FILE. An import checks the whole file before it changes anything\n"
       "and writes it in one transaction: a refused or killed import leaves nothing of it.\n"
       "Without a terminal a question is answered no.",
       true, RunReg},
      {"printer",
       "printer add NAME [--port PORT] [--driver DRIVER | --model MODEL]\n"
       "printer list | delete NAME | default [NAME]\n"
       "printer data get|delete PRINTER VALUE [--key KEY]\n"
       "printer data set PRINTER VALUE DATA [--type TYPE] [--key KEY]\n"
       "printer data list PRINTER [--key KEY]\n"
       "printer event initialize|delete|cache-refresh|cache-delete|add-connection|delete-connection|attributes-changed\n"
       "  |user-install PRINTER [--no-ui]",
       "add, list and delete printers, and set or show the default printer. NAME may not hold a\n"
       "control or invisible format character, a comma or a backslash. PORT is an existing port, or a host name or\n"
       "address, for which a standard TCP/IP port IP_<address> (raw, 9100) is made; without\n"
       "--port the printer prints to LPT1:. Without --driver the printer gets \"Talmo Universal\n"
       "Driver\", added as a driver record without files when missing; with --model it gets the\n"
       "installed driver of that model and the model identity the installer stores (tlmhost\n"
       "install first). A failed add changes nothing.\n"
       "list columns: name, port, driver, and \"default\" on the default printer.\n"
       "printer data: the printer data below KEY (default PrinterDriverData); TYPE and DATA as\n"
       "for reg add (default REG_SZ). get shows numbers in decimal, binary as hex digits and\n"
       "REG_MULTI_SZ with \\0 between its texts; list columns: value, type, data.\n"
       "printer event: sends the printer's driver one printer event through its user-interface module,\n"
       "as the spooler does; --no-ui asks it to show nothing. A driver that fails the event fails the command.\n"
       "user-install is the driver's own event of a user's install of the printer (a terminal-server\n"
       "session's): the driver keeps the user's defaults of the printer (UserDefaults in the user's key).",
       true, RunPrinter},
      {"printer workflow", "printer workflow PRINTER [--sources] [--policies]",
       "bind PRINTER's workflow as the plug-in does and show the library it chose: a line \"library\",\n"
       "the choice (0 none, 1 tlmflow.dll, 2 tlmwfwuKq.dll, 3 tlmwfuvKq.dll, or the stored value that\n"
       "loads nothing), the file name or (none), and loaded or not loaded. --sources: a line \"source\"\n"
       "for each data source the plug-in hands the workflow, in its order: kind and class. --policies:\n"
       "a line \"policy\" for each record of the configuration policy for the printer's model and\n"
       "queue: context, feature, value kind, value, enforcement.",
       true, RunPrinterWorkflowInModule},
      {"printer trays", "printer trays list|clear PRINTER\nprinter trays map PRINTER BIN=TRAY[:NAME]... --name MAPPING",
       "the printer's mapped trays (its printer data \"TrayMappings\" and \"TrayMappingCRC\"), which assign\n"
       "bin numbers of other drivers to its input trays. list: a line \"mapping\" with the mapping's name,\n"
       "then a line \"tray\" per mapped tray: bin, input-tray keyword, display name (nothing without\n"
       "mapped trays). clear: no mapped trays. map: replaces them with the given ones under MAPPING,\n"
       "BIN a number from 1 to 65535, TRAY an input-tray keyword (tray-1, bypass-tray ...), NAME at most\n"
       "23 characters kept. Writing needs the right to administer the printer.",
       true, RunPrinterTraysInModule},
      {"printer halftone", "printer halftone PRINTER",
       "the halftone matrix a monochrome watermark job on PRINTER's HP-GL/2 or PCL XL driver carries, from\n"
       "its DEVMODE (the kept one, else the driver's default): a line \"size\" with the matrix's X and Y\n"
       "(0 0 for none), \"bytes\" with its length, \"source\" (family table, settings file, override,\n"
       "default or none) and \"key\" with the settings-file cache key (empty without a settings file).\n"
       "The printer data \"TestHalftone_Enable\" 1 or 2 overrides the choice and writes\n"
       "\"TestHalftoneOutput_Actual_Data_Used\".",
       true, RunPrinterHalftoneInModule},
      {"user passcodes", "user passcodes [--printer PRINTER]",
       "the job passcodes remembered for the current user, a line an entry: index, name, the printers\n"
       "that use it (comma-separated, or -), and when the secure-print passcode was last stored (UTC,\n"
       "on the entry the last store wrote; else -). The passcodes are never shown. --printer: only the\n"
       "entry PRINTER uses.",
       true, RunUserPasscodesInModule},
      {"desktop install", "desktop install",
       "tell the user's own desktop to open phonebook files (*.tpb) with the installed phonebook\n"
       "editor: a desktop entry and a MIME package below $XDG_DATA_HOME (else ~/.local/share), the\n"
       "entry made the type's default there unless the user chose another. Its Exec names the\n"
       "editor tlmhost install put into the driver folder, at its real path. No other command\n"
       "writes into the user's home outside the system root: printers tell only the system root's\n"
       "own desktop.",
       true, RunDesktopInstallInModule},
      {"driver", "driver add NAME [--file F]...\ndriver list | delete NAME | upgrade NAME",
       "add a driver record, copying its files (the first .gpd or .ppd file is its data file),\n"
       "list the drivers, or delete one that no printer uses (with its files no other driver uses).\n"
       "upgrade: tells each printer of the driver that its driver was upgraded, a line \"upgraded printer\"\n"
       "each.\n"
       "list columns: name, driver path.",
       true, RunDriver},
      {"app settings",
       "app settings get PRINTER NAME... [--session KIND] [--read-only]\n"
       "app settings set PRINTER NAME=VALUE... [--apply] [--session KIND] [--read-only]\n"
       "app settings defaults PRINTER [--session KIND] [--read-only]",
       "read and change PRINTER's driver settings as the maker's applications do, through the\n"
       "driver's settings interface, in one session: KIND preferences (this user's printing\n"
       "preferences, the default), defaults (the printer's printing defaults, which an administrator\n"
       "stores) or properties (the printer's own settings). --read-only opens a session that changes\n"
       "nothing. NAME is an attribute name (copies, media-col/media-type) or a helper\n"
       "(stapling.helper, output-color.helper), read and set as a keyword or text; NAME:int as an\n"
       "integer, NAME:bool as true or false. get: a line a name: name, value, specified or\n"
       "unspecified. set changes the session's settings, and with --apply stores them; defaults\n"
       "restores the session's defaults and stores them. A refused call names the driver's answer.",
       true, RunAppSettingsInModule},
      {"form", "form list | add NAME WIDTH_MM HEIGHT_MM | delete NAME",
       "list the forms database, add a user form or delete one.\n"
       "list columns: name, size (\"W x H mm\"), kind (builtin, printer or user).",
       true, RunForm},
      {"port", "port list | add NAME --host HOST [--port N] | delete NAME",
       "list the ports, add a standard TCP/IP port (raw, port N, default 9100) or delete a port\n"
       "that no printer uses.\nlist columns: name, monitor.",
       true, RunPort},
      {"job",
       "job list PRINTER | submit PRINTER FILE | print PRINTER [--pages N] [--document NAME] [--devmode FILE] "
       "[--answers FILE] [--fax NUMBER[,NUMBER...]] [--xps [--ticket FILE]] | cancel PRINTER ID | items PRINTER ID | show PRINTER ID",
       "list a printer's jobs, print FILE to PRINTER as a raw job (the job's number is shown),\n"
       "print N pages (default 1, at most 9999) through a device context of PRINTER as an application\n"
       "does (the driver sees every document event; the DEVMODE of FILE, else the printer's; the\n"
       "driver's dialogs answered from the --answers FILE, a line a dialog, tab-separated: passcode,\n"
       "accounting or warning, then ID=TEXT typed into control ID, click=ID, ok or cancel; else on\n"
       "the terminal; a dialog nobody answers is cancelled; --fax sends it as a fax job to the\n"
       "numbers, as the driver's fax dialog does: the recipients in the fax data file, the fax job\n"
       "type in the DEVMODE; --xps: through the XPS print path instead, with the print ticket of the\n"
       "--ticket FILE, when given, as the application's),\n"
       "cancel a job, show the data items the job's device context handed to the rendering side, or\n"
       "show the job's spooled stream read back.\n"
       "list columns: id, document, user, status (queued, spooling, paused, printed, error), size in\n"
       "bytes. items columns: item id, size in bytes, value (a 32-bit number, a text, or the bytes in\n"
       "hexadecimal; \"(hidden)\" for a secret, whose value is never kept). show lines, tab-separated:\n"
       "job, status, bytes, language (pclxl, postscript, pcl, unknown or empty), pjl (a PJL command),\n"
       "ticket (a line of the job ticket), setup (a setting of the job's page-device request), page\n"
       "(its number, then NAME=VALUE for each setting the page asks for), pages (their number), and\n"
       "damage (where the stream stops making sense) for a stream that is not whole.",
       true, RunJob},
      {"dict", "dict features|values|capabilities",
       "write the feature, value or capability dictionary as this build makes it, as TSV: a header\n"
       "line, then one line per entry in the order the dictionary adds them: the table it comes from\n"
       "and every column as the table files write it.",
       false, RunDictInModule},
      {"snmp", "snmp get|next|walk|set ADDRESS OID... [--community C] [--version auto|1|3]",
       "ask a device over SNMP as the driver does. --community: the version 1 community (default\n"
       "public); --version: auto probes version 1, then version 3 (SHA, then MD5). set takes OID TYPE\n"
       "VALUE triples, TYPE i (integer), s (text) or o (object id). Output: one binding a line, as\n"
       "snmpget -On prints it; the community is never printed.",
       true, RunSnmpInModule},
      {"net", "net interfaces", "list the IPv4 networks and the locations the driver sees.", true, RunNetInModule},
      {"http", "http get HOST PATH [--protocol http|https|auto] [--user U --password-file F] [--limit MS]",
       "download PATH from HOST's web server as the driver does (direct, no proxy); the body goes to\n"
       "stdout. --protocol: auto (default) tries the protocol that last worked for HOST, then the other;\n"
       "--password-file: a file whose first line is the password; --limit: milliseconds per attempt.\n"
       "Ports 80 and 443 follow the host profile's port map; [http] ca_file names the trusted CAs.",
       true, RunHttpInModule, true},
      {"wsd", "wsd elements HOST [--groups 2,1]",
       "ask HOST's WSD print service (port 3303) for printer-element groups (1 description, 2 status,\n"
       "3 configuration, 4 capabilities, 5 default ticket) in the order given; one field a line, its\n"
       "name and its value separated by a tab.",
       true, RunWsdInModule},
      {"device probe", "device probe ADDRESS [--community C]",
       "identify a device over SNMP as the driver does and show what it learned, a line each:\n"
       "address, model, system object id, system name, location, contact, subnet mask, then yes or\n"
       "no for printer, duplex, colour, postscript, pcl and pcl xl. The community is never printed.",
       true, RunDeviceProbeInModule},
      {"device detect", "device detect PRINTER",
       "build the data model of PRINTER as model settings does and identify the device at its TCP/IP\n"
       "port's address as the device interface does: address, connection, device string (the system\n"
       "object id), model string and the product data matching the device.",
       true, RunDeviceDetectInModule},
      {"device wsd", "device wsd PRINTER",
       "build the data model of PRINTER as model settings does and run the device interface's WSD\n"
       "helper against its TCP/IP port's address: address, clock difference (device minus computer,\n"
       "seconds), change counter of the restrictions (or none) and the restrictions document's size.",
       true, RunDeviceWsdInModule},
      {"device autoconfig", "device autoconfig PRINTER",
       "build the data model of PRINTER as model settings does and run the device interface's\n"
       "auto-configuration against its TCP/IP port's address (SNMP, the printer's read community):\n"
       "address, whether the device answered, each entry of the model's mapping file with what it\n"
       "learned (learned or variable, name, value) and what the data model then holds (model, name,\n"
       "value). The community is never printed.",
       true, RunDeviceAutoconfigInModule},
      {"device jobs", "device jobs PRINTER [--cancel N]",
       "build the data model of PRINTER as model settings does and download its device's jobs as the\n"
       "device interface does: active (number, device id, name, owner, state, submitted) and completed\n"
       "(id, name, owner, state, completed) lines; --cancel N then cancels active job number N.",
       true, RunDeviceJobsInModule},
      {"device info", "device info PRINTER",
       "build the device interface of PRINTER as the driver's workflow does (full bidi, the TCP/IP\n"
       "port's address and read community; no port where the printer has none): address, device state\n"
       "(identified, not identified, not determined), the device's model, the kind of status object\n"
       "(none, SNMP, VONT) and a line per download helper with its termination mode or \"not\n"
       "initialised\". The community is never printed.",
       true, RunDeviceInfoInModule},
      {"device status", "device status PRINTER [--family N] [--toner RULE] [--cycles N]",
       "build the data model of PRINTER as model settings does and run the device interface's status\n"
       "helper (over SNMP, or the VONT service where the product data names one) against its TCP/IP\n"
       "port's address, N cycles (1 to 100, default 1): address, connection, then a line per alert,\n"
       "colorant, tray, the saved-job disk and the directory-server settings. --family and --toner\n"
       "replace the product data's controller family and toner-order rule. The community is never\n"
       "printed; no status from the device is said on the error stream (exit 1).",
       true, RunDeviceStatusInModule},
      {"device papers", "device papers PRINTER",
       "build the data model of PRINTER as model settings does and fetch the custom paper types of\n"
       "the device at its TCP/IP port's address as the device interface does (Pendra devices of\n"
       "platform 3.5 or later): address, a name line per paper type, then the media types written,\n"
       "a line per place (media-col, tlmd-effective-col/media-col, input-trays-col/media-col).",
       true, RunDevicePapersInModule},
      {"device colormodes", "device colormodes PRINTER",
       "build the data model of PRINTER as model settings does and fetch the colour modes downloaded to\n"
       "the device at its TCP/IP port's address (Pendra devices whose colour correction offers\n"
       "tlmd-custom-vcd-1): address, a line per mode (slot, CMYK or RGB, name), then the colour\n"
       "correction values left.",
       true, RunDeviceColorModesInModule},
      {"device colorpin", "device colorpin PRINTER --user U [--password-file F]",
       "ask the device at PRINTER's TCP/IP port address whether login name U, with the colour-access\n"
       "PIN in the first line of F (the cleared PIN without F), may print in colour (Pendra devices of\n"
       "platforms 3.5 to 3.6): address, colour (permitted or not permitted) and the value feature 485\n"
       "shows. The PIN is never printed.",
       true, RunDeviceColorPinInModule},
      {"device storedjobs", "device storedjobs PRINTER --user U [--password-file F]",
       "fetch the stored jobs for print-with from the device at PRINTER's TCP/IP port address as login\n"
       "name U with the password in the first line of F (the placeholder password without F):\n"
       "address, then personal and shared lines with each job's id and name. The password is never\n"
       "printed.",
       true, RunDeviceStoredJobsInModule},
      {"discover", "discover [--sweep NET/MASK] [--broadcast] [--usb] [--walkup S] [--community C]",
       "find devices as the driver's discovery does: sweep NET/MASK (127.0.0.0/24), an SNMP broadcast\n"
       "on the computer's networks, the USB printers, and with --walkup listen S seconds for walk-up\n"
       "datagrams (ending early at a request). Waits for the searches to complete (at most 120 s).\n"
       "columns: found or walkup request, how (sweep, broadcast, usb, walkup), address (vid:pid for\n"
       "USB), model, system object id.",
       true, RunDiscoverInModule},
      {"dict strings", "dict strings PRINTER",
       "show the product string of every feature and value of the driver's dictionaries on PRINTER\n"
       "(a printer of an installed model), in the printer's language or else in English.\n"
       "columns: feature or value, its number, its name, its text (empty when it has none; tabs,\n"
       "line ends and backslashes escaped as \\t, \\n, \\r and \\\\).",
       true, RunDictStringsInModule},
      {"dict pagesizes", "dict pagesizes PRINTER [--custom]",
       "show the page-size dictionary for the product strings of PRINTER (a printer of an installed\n"
       "model), with --custom after loading the current user's custom paper sizes, a size a line in\n"
       "the order the dictionary adds them after a header line. columns: value, name, width and\n"
       "length in thousandths of a millimetre, units (in or mm), type, paper id, Adobe name, Print\n"
       "Schema name, predefined (yes or no), display string.",
       true, RunDictPageSizesInModule},
      {"devmode show", "devmode show PRINTER [--default | --global | --user] [--in FILE] [--out FILE]",
       "show the DEVMODE the driver of PRINTER gives through DocumentPropertiesW: its default (the\n"
       "printer's stored DEVMODE merged in when it has one), with --global the printer's global\n"
       "DEVMODE merged, with --user this user's, with --in the DEVMODE FILE merged (a DEVMODE of\n"
       "another driver is converted). a line a field: \"public\" and a public field, \"driver\" and\n"
       "the base driver's part (its options by keyword), \"plugin\" and the plug-in's part (header,\n"
       "crc, count, valid, each property as id, length and hex bytes), \"attribute\" and the\n"
       "attributes of its data-model state. --out writes the DEVMODE's bytes to FILE.",
       true, RunDevmodeShowInModule},
      {"devmode settings", "devmode settings PRINTER [PATH=VALUE...] [--from-state FILE] [--default]",
       "map the DEVMODE of PRINTER (this user's kept one, else the printer's own, else the driver's\n"
       "default) into its data model through the driver's feature manager and list the settings as\n"
       "model settings does. With assignments (as model set takes them) the changed settings go back\n"
       "into the DEVMODE, which is kept as this user's own (with --default as the printer's, which\n"
       "needs an administrator), and the settings that changed in the DEVMODE as the driver kept it\n"
       "are listed; model settings and model set then start from that DEVMODE. --from-state takes\n"
       "the settings of the state FILE (as a model command saved it with --save-state: covers and\n"
       "page exceptions among them) into the model first, before the assignments, and keeps them\n"
       "the same way. A value of the change that the driver's own constraints took back as it kept\n"
       "the DEVMODE (a fax job on a printer without its fax unit) is named on stderr with the value\n"
       "kept (exit 3), and so are page exceptions and inserts of the state that the DEVMODE did not\n"
       "keep (more than its part holds).",
       true, RunDevmodeSettingsInModule},
      {"devmode caches", "devmode caches PRINTER [--clear]",
       "this user's DEVMODE caches of PRINTER, a line an entry: level (1: by the application's input\n"
       "DEVMODE, 2: by the settings before and after a merge), entry name, slot of the slot file (- for\n"
       "none), hash (the input's for level 1, the record's for level 2), hits, time of the last use in\n"
       "seconds since 1970. --clear empties both levels.",
       true, RunDevmodeCachesInModule},
      {"watermark",
       "watermark list | show ID | delete ID\n"
       "watermark add-text TEXT [--density N] [--angle DEG] [--font NAME] [--size PT] [--rgb R,G,B] [--timestamp KIND]\n"
       "watermark add-bitmap FILE [--scale N] [--density N]\n"
       "watermark render PRINTER ID OUT [--devmode FILE]\n"
       "watermark macro PRINTER ID OUT [--devmode FILE] [--flags N]",
       "the current user's watermarks in the watermark feature's file (made with its three predefined\n"
       "watermarks when missing). list columns: id, kind (text or bitmap), name. show: a line a key of\n"
       "the watermark's section, key and value. add-text adds a text watermark (defaults: density 25,\n"
       "angle 45 degrees, font Arial, size 72 points, colour 0,0,255; --timestamp KIND 0 to 7 draws the\n"
       "time of printing instead of TEXT) and shows its id. render writes to OUT what the drawing entry\n"
       "produces for the language of PRINTER's driver (PostScript, PCL XL, else HP-GL/2 in PCL) with the\n"
       "printer's DEVMODE, or the DEVMODE FILE. add-bitmap adds a BMP, JPEG, PNG or GIF\n"
       "picture as a bitmap watermark. macro makes the job-start macro of the watermark on a device context of\n"
       "PRINTER (watermark flags N, default the orientation and PostScript flags) and writes the block\n"
       "to OUT: a 32-byte header (size, flags, offset and length of the invocation, removal and\n"
       "definition) and the parts; it lists the parts and what the context's rendering side was sent.",
       true, RunWatermarkInModule},
      {"watermark job", "watermark job PRINTER [--devmode FILE]",
       "play the start of a document on a device context of PRINTER as the document events do: the\n"
       "watermark marker item written first, then the watermark feature's job-start work for the\n"
       "DEVMODE (this user's kept one, else the driver's default, or the DEVMODE FILE). lists what the\n"
       "context's rendering side received: a line \"watermark\" with the job's watermark and language,\n"
       "its answer to the rotation query 0xF4357633, and per macro its size and flags, the offset and\n"
       "length of its invocation, removal and definition, and whether flag 0x40000 is set; \"no\n"
       "watermark for this job\" when nothing was sent.",
       true, RunWatermarkJobInModule},
      {"model settings", "model settings PRINTER [--capabilities] [--plugin] [--save-state FILE | --from-state FILE]",
       "build the data model of PRINTER (a printer of an installed model) over its product data and\n"
       "the model's host settings table, and list its current settings, or with --capabilities its\n"
       "capabilities. --plugin has the printer's workflow engine build the model as the plug-in\n"
       "does, from the plug-in's data sources and the host settings table. --save-state writes the model's state to FILE after building it; --from-state\n"
       "builds the model from a state FILE instead. columns: path, syntax, state (specified or\n"
       "unspecified), CPSS text (\"(hidden)\" for secrets), product string. a row of the host\n"
       "settings table (HostSettings.tsv: feature, capability, default) offers values:A,B,\n"
       "fixed:A (A alone, required: the job cannot move it, so a restriction of the device's\n"
       "constraint sets it triggers may take what its target rules out of the capabilities),\n"
       "range:LOW-HIGH or any; a malformed row is refused with its file and line. A model whose\n"
       "constraints did not settle (constraints at the run limit of 50 runs in one change, or\n"
       "notifications the data model gave up delivering to an observer it served again and again)\n"
       "is listed as it stands and named on stderr; no state is saved (exit 4).",
       true, RunModelSettingsInModule},
      {"model vcdl",
       "model vcdl PRINTER --contents driver|printer|printer-stocks|user-stocks|qnmf [--import FILE] [--no-populate] "
       "[--from-state FILE]",
       "build the data model of PRINTER as model settings does (or from a state FILE) and write its\n"
       "capabilities document for the contents of interest to standard output (passcodes shown as\n"
       "\"(hidden)\"). --import reads such a document from FILE into the model instead (a qnmf answer\n"
       "in one transaction) and lists the capabilities (driver, printer) or the current settings it\n"
       "filled; the capabilities are completed context by context unless --no-populate.",
       true, RunModelVcdlInModule},
      {"model jotf", "model jotf PRINTER [--pjl] [--unformatted] [--import FILE] [--from-state FILE]",
       "build the data model of PRINTER as model settings does (or from a state FILE) and write the\n"
       "job ticket of its current settings to standard output, formatted (one tab a level) unless\n"
       "--unformatted, as PJL comment lines with --pjl; passcodes are shown as \"(hidden)\". --import\n"
       "reads a job ticket from FILE into the current settings instead and lists them as model\n"
       "settings does.",
       true, RunModelJotfInModule},
      {"model custom-size",
       "model custom-size add PRINTER NAME WIDTH LENGTH [--inches]\n"
       "model custom-size modify PRINTER NAME NEW_NAME WIDTH LENGTH [--inches]\n"
       "model custom-size delete PRINTER NAME",
       "build the data model of PRINTER as model settings does and add, modify or delete a custom\n"
       "paper size of the current user as the driver's UI does (its custom-size events in the UI's\n"
       "order); sides in millimetres, or inches with --inches. dict pagesizes PRINTER --custom shows\n"
       "the result. a name has 1 to 31 characters, no backslash and no control character; names are\n"
       "compared without case, and a name the user has already is refused by add (modify changes\n"
       "that size) and as the new name of another size.",
       true, RunModelCustomSizeInModule},
      {"model set", "model set PRINTER PATH=VALUE... [--trace] [--from-state FILE] [--save-state FILE]",
       "build the data model of PRINTER as model settings does (with --from-state, then import the\n"
       "state FILE's settings into it, its constraints holding over them), apply the\n"
       "assignments as one user change (PATH: feature names joined by '/'; VALUE: a keyword, number,\n"
       "true/false or text) and list the settings the change left different, in the columns of model\n"
       "settings. A value the printer does not offer (outside the values or the range its capabilities\n"
       "list, as model settings --capabilities shows them) or with blanks around it is refused, and\n"
       "nothing changes. --trace first writes each step of the constraints: \"trace\", priority, step (change,\n"
       "gather, start, run, ran, set, unspecify, list, limit, end, and the first-generation engine's\n"
       "set, unspecify and limit), the constraint (\"Constraint #n\", followed by \"(set#label)\" for a row of\n"
       "the device constraint sets, or \"first-generation constraint #n\"),\n"
       "path and value (\"(hidden)\" for secrets). --save-state writes the model's state to FILE afterwards;\n"
       "with --from-state too, a change goes from one state to the next (FILE may be the state read,\n"
       "which is then replaced whole).\n"
       "A value of the change that the constraints do not let stand is named on stderr with the\n"
       "constraint that took it away as the trace names it (with its row of the device constraint sets, set#label)\n"
       "and the change is undone whole, what it set off included: no setting is listed, no state saved\n"
       "(exit 3). A change after which the engine gave up on constraints at its run limit (50 runs of\n"
       "one constraint), or the data model on delivering notifications, names them and is undone the\n"
       "same way (exit 4).",
       true, RunModelSetInModule},
      {"model states", "model states PRINTER [PATH] [--from-state FILE]",
       "build the data model of PRINTER as model settings does (with --from-state, then import the\n"
       "state FILE's settings into it, its constraints holding over them) and list the\n"
       "states the constraints of both engines give the job's settings (or the one at PATH): path, value\n"
       "(\"-\" for the setting itself, else each supported value of an option feature), disabled, cleared,\n"
       "hidden, information text, CBR text (\"(hidden)\" for secrets). Where a setting is disabled as a\n"
       "whole, so is each value but the one it holds.",
       true, RunModelStatesInModule},
      {"model special-pages",
       "model special-pages list PRINTER [--from-state FILE] [--save-state FILE]\n"
       "model special-pages exception add|remove PRINTER RANGES [PATH=VALUE...] "
       "[--max-exceptions N] [--max-inserts N] [--undo] [--from-state FILE] [--save-state FILE]\n"
       "model special-pages cover set|delete PRINTER front|back [PATH=VALUE...] "
       "[--undo] [--from-state FILE] [--save-state FILE]\n"
       "model special-pages option PRINTER VALUE [--undo] [--from-state FILE] [--save-state FILE]\n"
       "model special-pages insert add PRINTER PAGES [--count N] [PATH=VALUE...] "
       "[--max-exceptions N] [--max-inserts N] [--undo] [--from-state FILE] [--save-state FILE]\n"
       "model special-pages insert edit PRINTER ROWS [--pages PAGES] [--count N] [PATH=VALUE...] "
       "[--max-exceptions N] [--max-inserts N] [--undo] [--from-state FILE] [--save-state FILE]\n"
       "model special-pages promote|demote|delete PRINTER ROWS [--undo] [--from-state FILE] [--save-state FILE]\n"
       "model special-pages adjust PRINTER [--undo] [--from-state FILE] [--save-state FILE]",
       "build the data model of PRINTER as model set does (with --from-state, import the state FILE's\n"
       "settings into it), change its special pages as the driver's UI does and list the page-ordered\n"
       "overview: kind (front-cover, exception, insert, back-cover), pages (\"3-7\", \"-\" for a cover),\n"
       "paper (the media keyword, \"-\" for none), then \"cover-option\" and the cover option's value.\n"
       "exception add gives RANGES (\"1-3,5\", pages 0 to 4294967295) the settings PATH=VALUE (paths\n"
       "below the exception, values as model set takes them): an exception with equal settings takes\n"
       "them, every other exception loses them; exception remove takes RANGES out of every exception.\n"
       "cover set makes the cover and sets PATH=VALUE below it, cover delete removes it, option sets\n"
       "the cover option; covers and option follow each other. insert add places an insert of --count\n"
       "sheets (1 unless given) with the settings PATH=VALUE after each of PAGES (\"3,7\", 0 before the\n"
       "first page), behind the inserts there; insert edit gives the insert rows ROWS (overview rows, 1\n"
       "the first, as \"2,3\") the settings and count given, one row on --pages instead of its page;\n"
       "promote and demote move insert rows after one page up or down; delete deletes the rows of any\n"
       "kind; adjust makes the adjustments made before a job ticket is written. --max-exceptions and\n"
       "--max-inserts limit the page ranges and insert placements (exit 1 above them, nothing saved);\n"
       "--undo undoes the change in the same process and lists the overview again after an empty\n"
       "line. The overview lists an insert as its page, paper and sheets. --save-state writes the model's state\n"
       "to FILE afterwards (both switches at once allowed). A malformed range is wrong use (exit 2); an\n"
       "unknown printer or a value the printer does not offer fails as in model set (exit 1); either\n"
       "way nothing changes and no state is saved.",
       true, RunModelSpecialPagesInModule},
      {"model papers",
       "model papers list PRINTER [--printer | --user] [--ok] [--from-state FILE] [--save-state FILE]\n"
       "model papers add|edit PRINTER NAME [PATH=VALUE...] [--ok] [--from-state FILE] [--save-state FILE]\n"
       "model papers delete|copy-to-user PRINTER NAME... [--ok] [--from-state FILE] [--save-state FILE]\n"
       "model papers use PRINTER NAME job|cover-front|cover-back|insert [--ok] [--from-state FILE] [--save-state FILE]\n"
       "model papers refresh PRINTER [--ok] [--from-state FILE] [--save-state FILE]",
       "build the data model of PRINTER as model set does (with --from-state, import the state FILE's\n"
       "settings into it), work on its named papers as the driver's UI does and list the current list\n"
       "a line per paper: name, origin (printer, user), name-only or \"-\", the features the device does\n"
       "not support (\"(value)\" after one whose value it does not support; \"-\" for none), used or \"-\"\n"
       "(the job, a cover or an insert uses it). list --printer or --user makes that list the current one.\n"
       "add makes a user paper NAME with the settings PATH=VALUE (paths below the paper, values as model set\n"
       "takes them for the job), edit replaces the user paper NAME by a copy with those settings, delete\n"
       "removes user papers, copy-to-user copies printer papers into the user's, use copies the paper of\n"
       "the current list into the job, a cover or a new insert, refresh has the device interface fetch\n"
       "the device's stock library and imports it. --ok then confirms as the dialog's OK does, which\n"
       "writes the user's stock file when the user's papers changed. --save-state writes the model's state\n"
       "to FILE afterwards (both switches at once allowed). An unknown printer or paper, or a value the\n"
       "printer does not offer, is wrong use (exit 2): nothing changes, no state is saved.",
       true, RunModelPapersInModule},
      {"model saved",
       "model saved list PRINTER [--app NAME] [--from-state FILE] [--save-state FILE]\n"
       "model saved save|load|share|unshare|delete PRINTER NAME [--app NAME] [--from-state FILE] [--save-state FILE]\n"
       "model saved rename PRINTER OLD NEW [--app NAME] [--from-state FILE] [--save-state FILE]\n"
       "model saved defaults PRINTER user|admin|app [--app NAME] [--from-state FILE] [--save-state FILE]\n"
       "model saved default-all PRINTER [--app NAME] [--from-state FILE] [--save-state FILE]",
       "build the data model of PRINTER as model set does, with the saved-settings manager among its\n"
       "data sources and NAME (--app, a program's file name such as winword.exe) as the calling\n"
       "application, drive the saved settings as the driver's dialogs do and list them: the defaults\n"
       "context, a line per personal and per shared setting (selected or \"-\"), the stored defaults\n"
       "and the active default set. save keeps the current settings as the user's setting NAME, load\n"
       "loads a setting, share copies the user's setting to the printer, unshare moves a shared one\n"
       "back, delete and rename act on either; defaults keeps the current settings as the user's or the\n"
       "administrator's defaults of the printer (OK in that context) or as the application's, and\n"
       "default-all resets to the defaults the context has. A write the printer refuses (a user who\n"
       "may not change the printer) fails (exit 1) and nothing of it is listed or saved; an unknown\n"
       "printer or setting is wrong use (exit 2).",
       true, RunModelSavedInModule},
      {"model cbr", "model cbr PRINTER [--import FILE [--delta SECONDS] [--app NAME] [--at TIME]]",
       "build the data model of PRINTER as model settings does and write the restrictions document of\n"
       "its CBR settings; with --import, import the device's restrictions\n"
       "document FILE into it as the device interface would, the device clock SECONDS ahead of the\n"
       "computer's (--delta, default 0), with the program file NAME (say winword.exe) as the calling\n"
       "application (--app, default tlmhost itself), at the ISO 8601 instant TIME (--at, default\n"
       "now); list the constraint definitions its restrictions make (\"definition\", trigger ->\n"
       "target and options) and the restriction report a line per group (\"report\", feature,\n"
       "description).",
       true, RunModelCbrInModule},
      {"model constraints",
       "model constraints PRINTER [--device FACT=VALUE]... [--set SET] [--all-rows | --lanfax] [--queries]",
       "build the data model of PRINTER as model settings does and list the device constraint rows its\n"
       "device interface handed over, in order, a line each: set#label, trigger, target and options,\n"
       "every field shown, \"-\" where unset. --device replaces a fact the rows ask of the device:\n"
       "id=PRODUCTID, model=NAME, pdl=none|pclxl|pcl5|raster|ps|xps, colour=yes|no, mkii=yes|no,\n"
       "family=5001|8430|8431|8432|8433|8434, supported=FEATURE, unsupported=FEATURE (a feature at the\n"
       "job level, or a path a/b/c outermost first), autoconfig=yes|no (the product names an\n"
       "auto-configuration file), vont=TEXT (its \"VONT_SUPPORT\" information), product-data=yes|no\n"
       "(no: every product question answered as without product data); each fact once (supported\n"
       "and unsupported once per feature or path). --set lists one set's rows only. --all-rows\n"
       "lists every row of the row files, the guards set aside, table rows once per entry of each\n"
       "table. --lanfax lists instead what the LAN-fax feature's constraint step hands over after\n"
       "the model's integration (table entries as set#row.entry); --device advanced=yes|no gives it\n"
       "the plug-in's advanced-printing flag (default no). --queries adds a line per fact the\n"
       "guards asked (\"query\", fact, answer). Any other fact or value is wrong use (exit 2).",
       true, RunModelConstraintsInModule},
      {"model preferences", "model preferences list PRINTER\nmodel preferences set PRINTER NAME=VALUE... [--ok]",
       "the user's printing preferences in PRINTER's model as the plug-in builds it (model settings\n"
       "--plugin), a line each: the feature's path and value, for the units, the paper units, PostScript\n"
       "pass-through, the status refresh rate, the named-paper columns and lists and, for the Morvane\n"
       "family, the name preferences and names; then \"passcode-mode\" and the passcode feature mode (1\n"
       "none, 2 secure print, 3 saved job, 4 both alike, 5 both apart). set changes those features as\n"
       "the user interface does (NAME a path of feature names, VALUE as for model set); --ok then\n"
       "presses OK, which stores what changed for the user.",
       true, RunModelPreferencesInModule},
      {"ticket features", "ticket features FILE [--xpath QUERY]",
       "read the print ticket or print capabilities document FILE as the print-ticket provider does\n"
       "(prefixes learnt, the private keyword namespace given the prefix tlmk) without writing it, and\n"
       "list a line per feature: its name, its option (a capabilities document's first), then a cell\n"
       "per scored property: NAME=VALUE, NAME->REFERENCE=VALUE for a parameter reference and its\n"
       "initialiser, NAME->REFERENCE (unset) when none initialises it. --xpath: list the nodes that\n"
       "QUERY selects instead (the document's own framework prefix is bound): node name, then an\n"
       "element's name attribute or another node's text.",
       true, RunTicketFeaturesInModule},
      {"ticket normalize", "ticket normalize FILE OUT",
       "read FILE as ticket features does and write the document as the provider then holds it to OUT.",
       true, RunTicketNormalizeInModule},
      {"ticket snapshot", "ticket snapshot PRINTER OUT [--devmode FILE] [--jotf]",
       "write to OUT a minimal print ticket holding the DEVMODE the driver of PRINTER gives (or the\n"
       "DEVMODE FILE) as its \"PageDevmodeSnapshot\", and with --jotf the job ticket of the printer's\n"
       "current settings as \"JobTalmoJotfJobTicket\" (its passcodes left out).",
       true, RunTicketSnapshotInModule},
      {"ticket devmode", "ticket devmode FILE [--out DEVMODE]",
       "take the DEVMODE out of the print ticket FILE, checked as the print-ticket provider checks it\n"
       "(its sizes within the snapshot, the driver's private part), and list it as devmode show does.\n"
       "--out writes the DEVMODE's bytes to DEVMODE.",
       true, RunTicketDevmodeInModule},
      {"ticket attributes", "ticket attributes FILE [PATH=VALUE...] [--out OUT]",
       "list the settings the DEVMODE of the print ticket FILE carries, a line each: feature, syntax,\n"
       "state, value. with assignments (features of the job's top level, values as model set takes\n"
       "them) the change goes into the DEVMODE's attribute state and, through the data model of the\n"
       "printer the DEVMODE names (as devmode settings maps it), into its public fields, and the ticket\n"
       "is written to OUT (to FILE without --out); a change that no longer fits the DEVMODE writes\n"
       "nothing and fails. A value the driver's merge would not keep, or any value when the printer\n"
       "the DEVMODE names is not installed, is named on stderr and nothing is written (exit 3).",
       true, RunTicketAttributesInModule},
      {"ticket media-size", "ticket media-size PRINTER FILE OUT (--form NAME | --custom WIDTH LENGTH) [--ps]",
       "replace the PageMediaSize of the print ticket FILE as the print-ticket provider does, from the\n"
       "forms list the driver of PRINTER gives (asked as this user, filtered for tickets): the form\n"
       "NAME (compared without case), or with --custom the form of exactly WIDTH x LENGTH\n"
       "millimetres, else the custom size of that size; --ps writes a custom size in the PostScript\n"
       "form. The ticket is written whole to OUT; FILE is only read.",
       true, RunTicketMediaSizeInModule},
      {"xps tickets", "xps tickets PRINTER FILE.xps",
       "run the XPS package FILE.xps through the print pipeline with a reading stage for PRINTER and\n"
       "list, per job, document and page, what the filter's print-ticket reader answers: level, part,\n"
       "question (duplex, orientation, media size, scaling, pages per side, binding, output size),\n"
       "answer, and where it came from (the page, document, job or default ticket, the driver\n"
       "settings in a ticket's DEVMODE, or none: the default answer). The user's default ticket is\n"
       "an empty one.",
       true, RunXpsTicketsInModule},
      {"xps copy", "xps copy IN.xps OUT.xps [job|document|page:FEATURE=OPTION...]",
       "run the XPS package IN.xps through the print pipeline with a copying stage and write what it\n"
       "passes on to OUT.xps: every page copied with its resources (each written once), and each\n"
       "edit selecting OPTION for the Print Schema keyword FEATURE in the ticket of the job, of every\n"
       "document or of every page; an edited ticket becomes a new ticket part, named after the old\n"
       "one with the scope's suffix (_j, _d, _p), or a new part under /METADATA for a part without one.",
       true, RunXpsCopyInModule},
      {"demo", "demo [--keep]", "run the driver's main job on a fresh temporary root (kept with --keep)", false,
       RunDemoInModule},
  };
  // A reference and not a copy, since callers keep the addresses of single entries after this
  // returns.
  return commands;
}

namespace {

namespace fs = std::filesystem;

// Prints the whole help from the table that main searches, so an entry added to Commands() shows
// up here by itself, in table order. The caller chooses the stream: main passes its output buffer
// when help was asked for, which ends in exit code 0, and stderr when there was no argument at
// all, which ends in 2. The list of exit codes at the end is written by hand and has to follow any
// change in what the commands return.
void PrintHelp(std::ostream& out) {
  out << "usage: tlmhost COMMAND [ARGS]\n\n"
         "The stand-in for the Windows printing system that runs the driver package here.\n"
         "The system root is $TLM_ROOT, else $XDG_DATA_HOME/tlm, else ~/.local/share/tlm.\n"
         "Options other than reg's are --name VALUE, each given once (--file may repeat); after --\n"
         "every argument is taken as it stands. tlmhost COMMAND --help shows that command's usage.\n\n"
         "commands:\n";
  for (const auto& c : Commands()) {
    // Each of the two texts can hold several lines in one string, so both are read back line by
    // line to give every line its own indent. For reg, the five usage forms come out as five lines
    // that begin with "tlmhost reg" behind two spaces, followed by its details behind six.
    std::istringstream usage(c.usage), details(c.details);
    // The words of the command come from the usage text, not from the entry's name, so a new form
    // has to spell them out itself.
    for (std::string line; std::getline(usage, line);) out << "  tlmhost " << line << "\n";
    // A text without a line break gives a single line. One that ends in a line break gives no
    // empty line at the end, as getline finds nothing more to read there.
    for (std::string line; std::getline(details, line);) out << "      " << line << "\n";
  }
  // These two forms are not in the table, because main answers them before it searches for a
  // command, so they have to be listed by hand.
  out << "  tlmhost --help\n      show this text\n  tlmhost --version\n      show the version\n\n"
         "exit codes:\n"
         "  0  done\n"
         "  1  failed: the reason on stderr, nothing on stdout (reg also for wrong use, as reg.exe)\n"
         "  2  wrong use: the usage on stderr\n"
         "  3  model set: a value of the change did not stand; each such value and the constraint that\n"
         "     took it away on stderr, and the change undone; devmode settings: a value the driver did\n"
         "     not keep, each such value on stderr, the rest of the change kept; ticket attributes: a value\n"
         "     that would not stand, each on stderr, and nothing written\n"
         "  4  model set: the constraints did not settle: the engine gave up on the constraints named on\n"
         "     stderr at its run limit, and the change undone\n";
}

// The usage of one command, a line per form, then what it does.
void PrintCommandHelp(const Command& c, std::ostream& out) {
  std::istringstream usage(c.usage), details(c.details);
  // Both leads are seven characters wide, so that the forms line up under one another whichever
  // lead they get.
  const char* lead = "usage: ";
  // The lead changes in the loop's step, after a line has gone out, so only the first form is
  // marked "usage: ". For model preferences the list form gets the mark and the set form follows
  // behind seven spaces.
  for (std::string line; std::getline(usage, line); lead = "       ") out << lead << "tlmhost " << line << "\n";
  out << "\n";
  // Printed without an indent, with the line breaks of the table. PrintHelp indents the same text,
  // because there it has to stand apart from the usage lines of many commands.
  for (std::string line; std::getline(details, line);) out << line << "\n";
}

// The commands of a group: those whose name is `group` and further words ("model" for "model
// set"), in the order --help lists them; none when `group` is no such first word.
std::vector<const Command*> GroupCommands(const std::string& group) {
  // Holds pointers into the static table, which outlives this vector. Nobody has to free them, and
  // a caller may keep one after the vector is gone.
  std::vector<const Command*> commands;
  // The added space closes the first word, so "model" finds "model set" but would not find a name
  // that merely starts with the same letters. It also leaves out a command whose whole name is the
  // group word: "printer" finds "printer workflow", "printer trays" and "printer halftone", but
  // not "printer" itself.
  const std::string prefix = group + " ";
  // Searching backwards from position 0 can match only at the very start, which makes this a test
  // for the prefix. The loop variable has to be a reference to the table's entry: the address of a
  // copy would be dead after its round.
  for (const auto& c : Commands())
    if (std::string(c.name).rfind(prefix, 0) == 0) commands.push_back(&c);
  // An empty result is an answer of its own. main then treats the word as unknown, or, when it
  // shows a command's help, leaves out the list of further commands.
  return commands;
}

// A group's usage: every form of each of its commands, a line each.
void PrintGroupUsage(const std::vector<const Command*>& commands, std::ostream& out) {
  // Stands outside the loop over the commands, so that "usage: " is printed once for the whole
  // group and not once for each command.
  const char* lead = "usage: ";
  for (const Command* c : commands) {
    // Only the usage is read, not the details, which would make the answer to a mistyped command
    // very long. The group "xps" gives two lines: "usage: tlmhost xps tickets PRINTER FILE.xps",
    // then the form of xps copy behind seven spaces.
    std::istringstream usage(c->usage);
    for (std::string line; std::getline(usage, line); lead = "       ") out << lead << "tlmhost " << line << "\n";
  }
}

// Whether the system root can be used; says why not on `err`.
bool RootUsable(std::ostream& err) {
  // With an error code to fill, the filesystem calls below answer false when they cannot look at
  // the path, where the forms without one would throw. The code itself is not read: the answer
  // false is enough to decide.
  std::error_code ec;
  // An unset and an empty TLM_ROOT are treated alike: both skip this check, and the path then
  // comes from SystemRoot::Path() alone.
  if (const char* env = std::getenv("TLM_ROOT"); env && *env) {
    fs::path root(env);
    // Comes before SystemRoot::Path() is called, so that a wrong setting gets a message that names
    // the variable. Only something that exists and is no folder is refused. With TLM_ROOT naming a
    // text file the command stops here; with a path where nothing exists yet, it goes on to the
    // call below.
    if (fs::exists(root, ec) && !fs::is_directory(root, ec)) {
      err << "tlmhost: the system root " << root.string() << " (TLM_ROOT) is not a folder\n";
      return false;
    }
  }
  // main calls this function outside the try block that guards a command's Run, so an exception
  // that left it would end the process without a message. A std::exception from finding the root
  // is therefore turned into a line on stderr and the answer false here.
  try {
    fs::path root = tlm::platform::SystemRoot::Path();
    // Looks at the path the platform settled on, so it also covers a root that did not come from
    // TLM_ROOT, and one that is still absent after the call. A failed look counts as no folder.
    if (!fs::is_directory(root, ec)) {
      err << "tlmhost: the system root " << root.string() << " is not a folder\n";
      return false;
    }
  } catch (const std::exception& e) {
    err << "tlmhost: " << e.what() << "\n";
    return false;
  }
  // Usable means no more than that the path is a folder. Whether the command may write in it shows
  // only when the command tries.
  return true;
}

// Writes `text` to standard output whole; false with errno set when it cannot (a full disk, a
// closed pipe).
bool WriteOut(const std::string& text) {
  // Counts the bytes already taken by the system. An empty text skips the loop and succeeds
  // without a single write, so a command that has nothing to print does not fail here even when
  // stdout is closed.
  std::size_t done = 0;
  while (done < text.size()) {
    // write may take only a part of what it is offered, as a pipe often does, so each round starts
    // at the first byte not yet taken. Of 10 bytes with 4 taken, the next call offers the 6 that
    // start at offset 4. The call goes past the buffer of std::cout, so a failure shows here at
    // once and not at some later flush.
    ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    // A signal that arrives before any byte was taken is no failure. done has not moved, so the
    // same range is offered again.
    if (n < 0 && errno == EINTR) continue;
    // Zero is treated as a failure as well, since trying again after it could go on without end.
    if (n <= 0) return false;
    // n is positive at this point, so the change to an unsigned type keeps its value, and done
    // cannot pass the size of the text.
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Ends the process with `code` at once, once everything written is out. The leak check that
// the exit handlers would run comes first, so that a build with the sanitizers still reports leaks.
[[noreturn]] void EndAtOnce(int code) {
  // _exit neither flushes the streams nor runs destructors, so what the C++ and C streams still
  // hold has to go out by hand first. The command's own output is not among it: main calls Finish
  // before this, and WriteOut hands the bytes directly to the system.
  std::cout.flush();
  std::cerr.flush();
  // A null argument flushes every open C output stream, stdout included, and not just one of them.
  std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
  // With leaks found, and the sanitizer set to fail on them, this call ends the process itself
  // with the sanitizer's exit code. The _exit below is then not reached and `code` is lost.
  __lsan_do_leak_check();
#endif
  ::_exit(code);
}

// Hands a command's output over only when it succeeded, or when a change was made and undone
// (exit 3 or 4: model set's trace shows why); a failed write fails the command.
int Finish(int code, const std::string& out) {
  // The order of the condition matters. For a code other than 0, 3 and 4 it is decided before
  // WriteOut is called, so the output a failed command had gathered is dropped. For those three
  // codes the text is written, and the code is kept only when all of it went out. A model set that
  // ends in 3 with a trace prints the trace and returns 3; with a full disk the same run returns
  // 1.
  if ((code != 0 && code != 3 && code != 4) || WriteOut(out)) return code;
  std::cerr << "tlmhost: cannot write the output: " << std::strerror(errno) << "\n";
  // Replaces the command's own code, so that a caller who sees 0, 3 or 4 can count on having the
  // whole output. A part of the text may already be out by then and is not taken back.
  return 1;
}

}  // namespace
}  // namespace tlm::host

// Takes the arguments through a fixed series of checks: none at all, invalid text, global help,
// version, a command of the table, the first word of a group. Each step that applies returns, so
// later ones can build on it: after the first, args[0] exists, and after the second, every
// argument is valid UTF-8. Wrong use found here gives 2, except for reg's invalid text, which
// gives 1; otherwise the exit code is the command's own, unless its output cannot be written.
int main(int argc, char** argv) {
  using namespace tlm::host;
  // Leaves out the program's own name, so that args[0] is the first word of the command.
  Args args(argv + 1, argv + argc);
  if (args.empty()) {
    // Goes to stderr directly, without the buffer and Finish, because a call without a command is
    // wrong use and stdout has to stay empty for it.
    PrintHelp(std::cerr);
    return 2;
  }
  // Text that is not UTF-8 would become U+FFFD on its way to the system, so that two different
  // names meet as one: it is refused, with the argument named.
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Each argument is checked, not just the command's words, and this happens before help or the
    // table is looked at, so no command is run with such text. The first invalid argument ends the
    // program; later ones are not reported.
    if (!InvalidUtf8At(args[i])) continue;
    // reg answers in the manner of reg.exe: "ERROR: " in front, a full stop at the end, and exit
    // code 1 where every other command gets 2. The first word has to decide this, since no command
    // has been picked yet.
    bool reg = args[0] == "reg";
    // Positions are shown counting from 1 and without the program's name: in "tlmhost form delete
    // NAME" a bad NAME is argument 3. The text goes through ShownText, because its bytes are the
    // very ones that were just found invalid.
    std::cerr << (reg ? "ERROR: " : "tlmhost: ") << "argument " << i + 1 << " ('" << ShownText(args[i])
              << "') is not valid UTF-8" << (reg ? ".\n" : "\n");
    return reg ? 1 : 2;
  }
  // Collects what is meant for stdout until the exit code is known, so a command that fails half
  // way leaves nothing there. In return the whole output is held in memory, and none of it appears
  // while the command is still running.
  std::ostringstream out;
  // Only the first argument is compared, and before the table is searched, so an entry named
  // "help" could not be reached. Whatever follows is ignored: "help printer" shows the whole text,
  // while "printer --help" shows that command's.
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintHelp(out);
    return Finish(0, out.str());
  }
  // Answered, like the help, before RootUsable is asked, so that it works on a machine whose
  // system root cannot be used.
  if (args[0] == "--version") {
    out << "tlmhost " << TLM_VERSION << "\n";
    return Finish(0, out.str());
  }
  // A command's name is one word or more ("dict strings"); the longest that begins the
  // arguments is the command.
  const Command* command = nullptr;
  // The number of words in the longest name matched so far, with 0 for no match yet. After the
  // search it is also the index in args at which the command's own arguments begin.
  std::size_t words = 0;
  // Goes through the whole table and does not stop at the first match, because a longer name may
  // stand after a shorter one. For "printer trays list Office", "printer" matches with one word,
  // then "printer trays" with two, and that one is kept. For "printer list" only "printer"
  // matches, and it gets "list" as its first argument.
  for (const auto& c : Commands()) {
    std::istringstream name(c.name);
    std::size_t n = 0;
    bool matches = true;
    // The size is tested first, so a name with more words than there are arguments fails to match
    // and nothing is read beyond the end: "model" alone does not match "model set". When every
    // word matched, n is the number of words in the name. After a mismatch it has counted the
    // wrong word too, which does no harm, as n is then not used.
    for (std::string word; matches && name >> word; ++n) matches = n < args.size() && args[n] == word;
    // Asks for strictly more words, so of two entries that match with the same number the earlier
    // one would stay. The comparison also keeps out a name without any words, for which `matches`
    // would still be true.
    if (matches && n > words) {
      command = &c;
      words = n;
    }
  }
  if (command) {
    const Command& c = *command;
    // "COMMAND --help" (or -h) shows that command's usage and what it does.
    if (words < args.size() && (args[words] == "--help" || args[words] == "-h")) {
      // Reached only when the help word stands directly behind the command's name: "printer
      // --help" comes here, whereas in "printer list --help" it is handed to the command like any
      // other argument. As this lies ahead of RootUsable and Run, asking for help needs no system
      // root and does none of the command's work.
      PrintCommandHelp(c, out);
      // A command whose name also heads others ("printer" and "printer workflow") names them too.
      if (const std::vector<const Command*> further = GroupCommands(c.name); !further.empty()) {
        // For "printer" the forms of workflow, trays and halftone follow here; for "model set"
        // nothing does, since no name in the table goes on from it. PrintGroupUsage is not used
        // for them, because it would put a second "usage: " into the same help.
        out << "\nfurther " << c.name << " commands:\n";
        for (const Command* other : further) {
          std::istringstream usage(other->usage);
          for (std::string line; std::getline(usage, line);) out << "  tlmhost " << line << "\n";
        }
        out << "tlmhost " << c.name << " COMMAND --help shows that command's usage and what it does.\n";
      }
      // Help that was asked for counts as a success, so the code is 0 and the text goes to stdout;
      // only a failed write turns it into 1.
      return Finish(0, out.str());
    }
    // Comes after the help request and before Run, and only for an entry that needs the root. dict
    // and demo go on even when the root cannot be used. RootUsable has already said why on stderr,
    // and the buffer is still empty, so 1 is returned without Finish.
    if (c.usesRoot && !RootUsable(std::cerr)) return 1;
    // Starts out as a failure; a Run that returns replaces it with the command's own code.
    int code = 1;
    try {
      // The command gets only the arguments behind its name: for "ticket normalize a.xml b.xml",
      // words is 2 and the two file names are passed on. Its output goes into the buffer, but what
      // it writes to stderr appears straight away, whatever code it returns later. The cast is
      // there because an iterator is moved by a signed distance.
      code = c.Run(Args(args.begin() + static_cast<std::ptrdiff_t>(words), args.end()), out, std::cerr);
    } catch (const std::exception& e) {
      // The last place that catches a std::exception a command lets through. The message names the
      // command, and the code 1 set below makes Finish drop whatever the command had put into the
      // buffer before it failed.
      std::cerr << "tlmhost " << c.name << ": " << e.what() << "\n";
      code = 1;
    }
    // Has to come before EndAtOnce, which would otherwise end the process with the buffer
    // unwritten. The code can still change here from 0, 3 or 4 to 1 when writing fails, and this
    // later value is the one the process ends with.
    code = Finish(code, out.str());
    // Does not return when taken. The exit handlers, the destructors of static objects and those
    // of main's own locals are then skipped. For an entry without the flag, main returns in the
    // usual way and they run.
    if (c.endsAtOnce) EndAtOnce(code);
    return code;
  }
  // A group's first word alone ("model", "device") names no command: its commands' usage, on
  // stdout with --help, else on stderr as wrong use.
  if (const std::vector<const Command*> group = GroupCommands(args[0]); !group.empty()) {
    // A help word counts here only as the second argument. "model --help" is an answered question:
    // the forms go through the buffer to stdout and the code is 0. "model" alone prints the same
    // forms on stderr and returns 2.
    if (args.size() > 1 && (args[1] == "--help" || args[1] == "-h")) {
      PrintGroupUsage(group, out);
      out << "\ntlmhost " << args[0] << " COMMAND --help shows that command's usage and what it does.\n";
      return Finish(0, out.str());
    }
    // With the group's word alone there is no wrong word to name, so only the usage is printed.
    // For "model foo" a line saying that 'foo' is unknown comes first, then the forms of every
    // model command.
    if (args.size() > 1)
      std::cerr << "tlmhost " << args[0] << ": unknown command '" << ShownText(args[1]) << "'\n";
    // Written to stderr directly and not through Finish, which would drop a buffered text for code
    // 2.
    PrintGroupUsage(group, std::cerr);
    return 2;
  }
  // Reached when the first argument is neither a command nor the first word of one. Two words
  // given as a single quoted argument, as in "model set", end up here as well, because names are
  // compared one word to one argument.
  std::cerr << "tlmhost: unknown command '" << args[0] << "' (see tlmhost --help)\n";
  return 2;
}
