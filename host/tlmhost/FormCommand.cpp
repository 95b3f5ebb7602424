// tlmhost form: list the forms database, add and delete user forms.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "ShownText.h"
#include "SpoolerClient.h"

namespace tlm::host {
namespace {

// Lists, adds and deletes the print server's forms through a handle opened with an empty printer
// name. Sizes are typed and shown in millimetres but held in thousandths, and ParseMillimetres and
// Millimetres convert between the two. RunForm picks the action, and failures leave as exceptions
// through RunSpoolerCommand.
constexpr char kUsage[] = "form list | add NAME WIDTH_MM HEIGHT_MM | delete NAME";

// Millimetres as thousandths of a millimetre; false for a number that is not a positive size.
bool ParseMillimetres(const std::string& text, LONG& out) {
  // `end` must reach the end of the text, so "210mm" is refused.
  char* end = nullptr;
  double mm = std::strtod(text.c_str(), &end);
  // Written as !(mm > 0) so that NaN is refused along with zero and negative numbers. The upper
  // bound refuses infinity and keeps the product at 100,000,000 or less, which a LONG holds.
  if (text.empty() || *end || !(mm > 0) || mm > 100000) return false;
  // Rounded, not cut off, since a product such as 215.9 * 1000 may land just below the whole
  // number.
  out = static_cast<LONG>(std::lround(mm * 1000));
  // A tiny size such as 0.0004 passes the test above but rounds to 0, and is refused here.
  return out > 0;
}

std::string Millimetres(LONG thousandths) {
  char text[32];
  // One decimal is shown, so 215900 reads 215.9 and finer parts of a size are rounded away in the
  // listing.
  std::snprintf(text, sizeof text, "%.1f", thousandths / 1000.0);
  return text;
}

int List(std::ostream& out) {
  PrinterHandle server(u"", 0);
  // Holds the names that the records point to, so it must outlive the loop below.
  std::vector<BYTE> buffer;
  auto forms = ListAll<FORM_INFO_1W>(buffer, "cannot list the forms",
      [&](LPBYTE b, DWORD n, LPDWORD need, LPDWORD ret) {
    return EnumFormsW(server.Get(), 1, b, n, need, ret) != FALSE;
  });
  for (const auto& f : forms) {
    out << ShownText(U8(f.pName)) << "\t" << Millimetres(f.Size.cx) << " x " << Millimetres(f.Size.cy) << " mm\t"
        << (f.Flags == FORM_BUILTIN ? "builtin" : f.Flags == FORM_PRINTER ? "printer" : "user") << "\n";
  }
  return 0;
}

int Add(const Args& args, std::ostream& out) {
  // The count includes the word "add" itself, which is args[0]; name, width and height follow.
  if (args.size() != 4) throw SpoolerUsage{kUsage};
  // A form name is a record of the listing and of the registry: no control may split or hide it.
  if (args[1].empty() || HoldsControl(args[1]))
    throw SpoolerFailure{"cannot add form: a form name may not be empty or hold a control or invisible format character", 0};
  LONG cx = 0, cy = 0;
  if (!ParseMillimetres(args[2], cx) || !ParseMillimetres(args[3], cy))
    throw SpoolerFailure{"cannot add form '" + args[1] + "': the size must be two positive numbers of millimetres", 0};
  std::u16string name = U16(args[1]);
  // The printable area is the whole sheet: 210 by 297 gives the size 210000 x 297000 and a
  // rectangle from 0, 0 to 210000, 297000.
  FORM_INFO_1W form{FORM_USER, name.data(), {cx, cy}, {0, 0, cx, cy}};
  // Changing the forms asks for administer access, which List does not; the handle is opened only
  // once the input has passed its checks.
  PrinterHandle server(u"", SERVER_ACCESS_ADMINISTER);
  if (!AddFormW(server.Get(), 1, reinterpret_cast<LPBYTE>(&form)))
    FailWithLastError("cannot add form '" + args[1] + "'",
                      {{ERROR_FILE_EXISTS, "A form of that name is there already (built-in forms cannot be changed); "
                                           "`tlmhost form list` lists the forms."},
                       {ERROR_INVALID_FORM_NAME, "A form name has at most 255 characters."}});
  out << "added form " << args[1] << "\n";
  return 0;
}

int Delete(const Args& args, std::ostream& out) {
  if (args.size() != 2) throw SpoolerUsage{kUsage};
  std::u16string name = U16(args[1]);
  PrinterHandle server(u"", SERVER_ACCESS_ADMINISTER);
  if (!DeleteFormW(server.Get(), name.data()))
    FailWithLastError("cannot delete form '" + args[1] + "'",
                      {{ERROR_INVALID_PARAMETER, "It is a built-in form, which cannot be deleted or changed; only "
                                                 "user forms can (`tlmhost form list` shows each form's kind)."},
                       {ERROR_INVALID_FORM_NAME, "No form of that name exists; `tlmhost form list` lists the forms."}});
  out << "deleted form " << ShownText(args[1], false) << "\n";
  return 0;
}

}  // namespace

int RunForm(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("form", err, [&]() -> int {
    // "list" takes no further argument; with one it falls through to the usage error.
    if (args.size() == 1 && args[0] == "list") return List(out);
    if (!args.empty() && args[0] == "add") return Add(WithoutOptionsEnd(args), out);
    if (!args.empty() && args[0] == "delete") return Delete(WithoutOptionsEnd(args), out);
    throw SpoolerUsage{kUsage};
  });
}

}  // namespace tlm::host
