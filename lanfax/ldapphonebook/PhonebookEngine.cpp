// PhonebookEngine: loads tlmfpd02 by absolute path only (a bare name would let the search order
// pick a library from elsewhere) and binds the Unicode names (WPb*) and the ANSI names (Pb*).
#include "PhonebookEngine.h"

#include <string>

#include "tlmwin/kernel.h"

namespace {

// The entry points of one set in slot order, without their prefix.
constexpr char const* kSlotNames[11] = {
    "CreatePhonebook", "OpenPhonebook", "FreePBE",        "FindFirstOrNext",  "FindFirstOrNext2", "AddEntry",
    "GetEntry",        "AddToGroup",    "ModifyEntry",    "RemoveEntry",      "RemoveFromGroup"};

// A bound address as the function type of its slot.
template <typename T>
T As(FARPROC address) {
  return reinterpret_cast<T>(reinterpret_cast<void (*)()>(address));
}

// Binds one set; true when every slot but 2 and 3 (which the model never calls) was found.
template <typename Char>
bool Bind(HMODULE module, char const* prefix, PhonebookEntryPoints<Char>& table) {
  FARPROC found[11] = {};
  for (int i = 0; i < 11; ++i) {
    std::string full = std::string(prefix) + kSlotNames[i];
    found[i] = GetProcAddress(module, full.c_str());
  }
  using Table = PhonebookEntryPoints<Char>;
  table.create = As<decltype(Table::create)>(found[0]);
  table.open = As<decltype(Table::open)>(found[1]);
  table.freeRecord = As<decltype(Table::freeRecord)>(found[2]);
  table.findFirstOrNext = As<decltype(Table::findFirstOrNext)>(found[3]);
  table.findFirstOrNext2 = As<decltype(Table::findFirstOrNext2)>(found[4]);
  table.addEntry = As<decltype(Table::addEntry)>(found[5]);
  table.getEntry = As<decltype(Table::getEntry)>(found[6]);
  table.addToGroup = As<decltype(Table::addToGroup)>(found[7]);
  table.modifyEntry = As<decltype(Table::modifyEntry)>(found[8]);
  table.removeEntry = As<decltype(Table::removeEntry)>(found[9]);
  table.removeFromGroup = As<decltype(Table::removeFromGroup)>(found[10]);
  for (int i = 0; i < 11; ++i)
    if (i != 2 && i != 3 && !found[i]) return false;
  return true;
}

}  // namespace

PhonebookEngine::~PhonebookEngine() { Unload(); }

bool PhonebookEngine::IsAbsolutePath(CXString const& path) {
  LPCWSTR p = path;
  int length = path.GetLength();
  if (length >= 3 && p[1] == u':' && (p[2] == u'\\' || p[2] == u'/')) return true;
  if (length >= 3 && (p[0] == u'\\' && p[1] == u'\\')) return true;  // a share
  return length >= 2 && p[0] == u'/';
}

bool PhonebookEngine::Load(CXString const& path) {
  Unload();
  if (!IsAbsolutePath(path)) return false;
  m_hModule = LoadLibraryW(path);
  if (!m_hModule) return false;
  m_bUnicodeBound = Bind(m_hModule, "WPb", m_oUnicode);
  m_bAnsiBound = Bind(m_hModule, "Pb", m_oAnsi);
  if (!m_bUnicodeBound && !m_bAnsiBound) Unload();
  return IsLoaded();
}

void PhonebookEngine::Unload() {
  if (m_hModule) FreeLibrary(m_hModule);
  m_hModule = nullptr;
  m_oUnicode = {};
  m_oAnsi = {};
  m_bUnicodeBound = m_bAnsiBound = false;
}
