// Tests of the page setup read from a running office application through automation: a scripted
// automation object stands in for the application, a window of the test for the printing one.
#include <cstring>
#include <map>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "OfficePageSetup.h"
#include "tlmwin/system.h"
#include "tlmwin/ui.h"

namespace {

// An automation object whose properties are scripted: numbers, floats or further objects.
// It counts its references and records the members asked for in one shared log.
class ScriptedObject : public IAutomationDispatch {
 public:
  // The log is borrowed and may be shared by several objects, which puts their lookups into one
  // sequence. It must outlive them all.
  explicit ScriptedObject(std::vector<std::u16string>* log) : m_log(log) {}
  virtual ~ScriptedObject() = default;

  // The link takes no reference, so the count of the linked object shows only what callers
  // obtained and did not give back. The linked object must stay alive and at the same address
  // while it can be reached.
  void SetObject(std::u16string const& name, ScriptedObject* object) { m_objects[name] = object; }
  void SetLong(std::u16string const& name, LONG value) {
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = value;
    m_values[name] = v;
  }
  void SetFloat(std::u16string const& name, float value) {
    VARIANT v{};
    v.vt = VT_R4;
    // The bits of the float are copied, not its converted value, into the storage that the
    // variant's members share. VT_R4 tells the reader to take them as a float.
    std::memcpy(&v.lVal, &value, sizeof value);
    m_values[name] = v;
  }
  /// A member that answers a variant that is no object.
  void SetEmpty(std::u16string const& name) {
    // Invoke looks among the objects first, so an object left under this name would hide the empty
    // value. The name stays known: the lookup and the call both succeed, and only the type of the
    // result shows that there is no object.
    m_objects.erase(name);
    m_values[name] = VARIANT{};
  }
  // The count starts at 0, not at 1 as for a usual COM object, because the test owns the object
  // itself. After balanced use it is back at 0.
  ULONG References() const { return m_references; }
  /// Records every Release of this object in `releases`.
  void TrackReleases(std::vector<ScriptedObject const*>* releases) { m_releases = releases; }

  // Only the two interfaces that the walk needs are offered. Success adds a reference that the
  // caller has to release.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!IsEqualIID(riid, IID_IDispatch) && !IsEqualIID(riid, IID_IUnknown)) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IDispatch*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
  // The object is never deleted here, since it lives on the stack or in a vector of the test. The
  // release is noted before the count drops, so the order of releases can be checked across
  // several objects.
  ULONG STDMETHODCALLTYPE Release() override {
    if (m_releases) m_releases->push_back(this);
    return --m_references;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // The name is logged before it is checked, so a failed lookup is still the last entry of the
  // log. The id is the position in m_members counted from 1, and every lookup adds an entry:
  // asking twice for the same name gives two ids, both valid for Invoke.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (count != 1) return E_INVALIDARG;
    std::u16string name(names[0]);
    m_log->push_back(name);
    m_members.push_back(name);
    if (!m_objects.count(name) && !m_values.count(name)) return DISP_E_UNKNOWNNAME;
    *ids = static_cast<DISPID>(m_members.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                                   EXCEPINFO*, UINT*) override {
    // Only a property read without arguments is answered. A call that passes an argument therefore
    // fails here, after its name lookup has succeeded, which InvokeAutomationMemberReportsFailures
    // makes use of.
    if (flags != DISPATCH_PROPERTYGET || parameters->cArgs != 0 || !result) return E_INVALIDARG;
    // Ids start at 1, hence the subtraction. An id that was never handed out makes at() throw
    // instead of reading outside the vector.
    std::u16string const& name = m_members.at(static_cast<std::size_t>(id) - 1);
    if (auto it = m_objects.find(name); it != m_objects.end()) {
      result->vt = VT_DISPATCH;
      result->pdispVal = static_cast<IDispatch*>(it->second);
      // An object returned in a variant carries a reference of its own, which the caller must give
      // back. If it does not, the count stays above 0 and the checks for leaks fail.
      it->second->AddRef();
      return S_OK;
    }
    *result = m_values.at(name);
    return S_OK;
  }

 private:
  std::vector<std::u16string>* m_log;
  std::vector<std::u16string> m_members;
  std::map<std::u16string, ScriptedObject*> m_objects;
  std::map<std::u16string, VARIANT> m_values;
  ULONG m_references = 0;
  std::vector<ScriptedObject const*>* m_releases = nullptr;
};

// The activation messages that the printing application's main window received.
std::vector<std::pair<UINT, WPARAM>> g_messages;

// Only the two activation messages are kept, in order of arrival, and every message still gets its
// default handling. Both test windows share this procedure, so the log does not tell which one was
// addressed.
LRESULT CALLBACK RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ACTIVATE || message == WM_ACTIVATEAPP) g_messages.emplace_back(message, wParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

// The application's main window with its print dialog in the foreground.
class PrintingWindows {
 public:
  // The dialog is a child window of the main one, so GetParent leads from the foreground window to
  // the main window. The class is registered again by each instance and the result is not looked
  // at; Ready shows whether the windows were created.
  PrintingWindows() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = RecordingProcedure;
    windowClass.lpszClassName = u"OfficePageSetupTestWindow";
    RegisterClassExW(&windowClass);
    m_main = CreateWindowExW(0, u"OfficePageSetupTestWindow", u"main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
    m_dialog = CreateWindowExW(0, u"OfficePageSetupTestWindow", u"print", WS_CHILD, 0, 0, 10, 10, m_main, nullptr,
                               nullptr, nullptr);
    SetForegroundWindow(m_dialog);
    // Creating the windows and bringing one to the foreground can cause activation messages too.
    // They are dropped here, last, so that only those caused by the call under test are compared.
    g_messages.clear();
  }
  // Destroying the main window also destroys its child, the dialog.
  ~PrintingWindows() { DestroyWindow(m_main); }
  bool Ready() const { return m_main && m_dialog && GetParent(m_dialog) == m_main; }

 private:
  HWND m_main = nullptr;
  HWND m_dialog = nullptr;
};

// This is what one complete request sends: WM_ACTIVATE and WM_ACTIVATEAPP with 0 first, then
// WM_ACTIVATEAPP with 1. The same three messages are expected when the request fails half way or
// the application is not running.
std::vector<std::pair<UINT, WPARAM>> const kFramed = {{WM_ACTIVATE, 0}, {WM_ACTIVATEAPP, 0}, {WM_ACTIVATEAPP, 1}};

// A word processor with an open document: application, document, sections, first, page setup.
class WordProcessor {
 public:
  WordProcessor() {
    // The objects are linked by their addresses within this vector, so it must not grow or be
    // moved to other storage once the links are set. For the same reason a copy of a WordProcessor
    // would still point into the original.
    m_objects.reserve(5);
    for (int i = 0; i < 5; ++i) m_objects.emplace_back(&m_log);
    m_objects[0].SetObject(u"ActiveDocument", &m_objects[1]);
    m_objects[1].SetObject(u"Sections", &m_objects[2]);
    m_objects[2].SetObject(u"First", &m_objects[3]);
    m_objects[3].SetObject(u"PageSetup", &m_objects[4]);
    // Both sizes can be held exactly as float and as double, so the tests can compare for equality
    // after the conversion. The half in 792.5 would reveal a rounding to whole numbers.
    PageSetup().SetFloat(u"PageWidth", 612.0f);
    PageSetup().SetFloat(u"PageHeight", 792.5f);
    PageSetup().SetLong(u"Orientation", 0);
    PageSetup().SetLong(u"PaperSize", 2);
  }
  // The entry must be withdrawn while the objects still exist, as the destructor's body runs
  // before the members are destroyed. Otherwise the hook would keep a pointer to a destroyed
  // application object.
  ~WordProcessor() { tlm::platform::SetOfficeAutomation(u"Word.Application", nullptr); }
  // The hook holds one reference to the application object while it is supplied, which is the one
  // that Leaked subtracts.
  void Run() { tlm::platform::SetOfficeAutomation(u"Word.Application", &m_objects[0]); }
  ScriptedObject& Application() { return m_objects[0]; }
  ScriptedObject const* Object(std::size_t index) const { return &m_objects[index]; }
  void TrackReleases(std::vector<ScriptedObject const*>* releases) {
    for (ScriptedObject& object : m_objects) object.TrackReleases(releases);
  }
  ScriptedObject& PageSetup() { return m_objects[4]; }
  std::vector<std::u16string> const& Log() const { return m_log; }
  /// References still held by anyone but the test's running-object entry.
  ULONG Leaked() const {
    // The application's count includes the reference of the running-object entry, so one is taken
    // off. The test for 0 keeps the unsigned count from wrapping when Run was never called.
    ULONG references = m_objects[0].References() > 0 ? m_objects[0].References() - 1 : 0;
    for (std::size_t i = 1; i < m_objects.size(); ++i) references += m_objects[i].References();
    return references;
  }

 private:
  std::vector<std::u16string> m_log;
  std::vector<ScriptedObject> m_objects;
};

// The value -7 is one that no scripted page setup supplies, so a field still holding it was not
// written. For portrait, only a change to true can be seen.
struct WordAnswer {
  bool ok = false;
  std::int32_t paperSize = -7;
  double width = -7;
  double height = -7;
  bool portrait = false;
};

WordAnswer AskWord() {
  WordAnswer answer;
  answer.ok = GetWordPageSizeAndOrientation(&answer.paperSize, &answer.width, &answer.height, &answer.portrait);
  return answer;
}

// No WordProcessor is created, so the program id is unknown. The request still sends its three
// messages, and the four outputs keep their starting values.
TEST(OfficePageSetup, WordNotRunningAnswersFalseAndTouchesNothing) {
  PrintingWindows windows;
  ASSERT_TRUE(windows.Ready());
  WordAnswer answer = AskWord();
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.paperSize, -7);
  EXPECT_EQ(answer.width, -7);
  EXPECT_EQ(answer.height, -7);
  EXPECT_FALSE(answer.portrait);
  EXPECT_EQ(g_messages, kFramed);
}

TEST(OfficePageSetup, WordDocumentGivesItsPageSetup) {
  PrintingWindows windows;
  WordProcessor word;
  word.Run();
  WordAnswer answer = AskWord();
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.paperSize, 2);
  EXPECT_EQ(answer.width, 612.0);
  EXPECT_EQ(answer.height, 792.5);
  EXPECT_TRUE(answer.portrait);
  // Each member is asked for once, and the paper size comes last. The test of a failure half way
  // relies on this order: when the paper size is missing, the other three values have already been
  // written.
  std::vector<std::u16string> walk = {u"ActiveDocument", u"Sections", u"First", u"PageSetup", u"PageWidth",
                                      u"PageHeight", u"Orientation", u"PaperSize"};
  EXPECT_EQ(word.Log(), walk);
  EXPECT_EQ(word.Leaked(), 0u);
  EXPECT_EQ(g_messages, kFramed);

  // A landscape document: the sizes as the page setup gives them.
  word.PageSetup().SetLong(u"Orientation", 1);
  // Width and height are exchanged in the script together with the orientation. The expected 792
  // by 612 shows that the sizes are passed on and not turned back to portrait.
  word.PageSetup().SetFloat(u"PageWidth", 792.0f);
  word.PageSetup().SetFloat(u"PageHeight", 612.0f);
  answer = AskWord();
  EXPECT_TRUE(answer.ok);
  EXPECT_FALSE(answer.portrait);
  EXPECT_EQ(answer.width, 792.0);
  EXPECT_EQ(answer.height, 612.0);
}

TEST(OfficePageSetup, WordFailureHalfWayKeepsTheValuesReadSoFar) {
  PrintingWindows windows;
  WordProcessor word;
  word.Run();
  // No open document: false at "ActiveDocument".
  word.Application().SetEmpty(u"ActiveDocument");
  // ActiveDocument answers with success but an empty variant, so the request has to notice the
  // wrong type of the result. It stops there, before any output is written.
  WordAnswer answer = AskWord();
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(word.Log().back(), u"ActiveDocument");
  EXPECT_EQ(answer.width, -7);
  EXPECT_EQ(word.Leaked(), 0u);
  EXPECT_EQ(g_messages, kFramed);

  // A page setup without a paper size: width, height and orientation are written.
  answer = WordAnswer{};
  {
    // WordProcessor always scripts a paper size, so this case builds its own chain of five objects
    // and leaves PaperSize out.
    std::vector<std::u16string> log;
    ScriptedObject application(&log), document(&log), sections(&log), first(&log), pageSetup(&log);
    application.SetObject(u"ActiveDocument", &document);
    document.SetObject(u"Sections", &sections);
    sections.SetObject(u"First", &first);
    first.SetObject(u"PageSetup", &pageSetup);
    pageSetup.SetFloat(u"PageWidth", 595.0f);
    pageSetup.SetFloat(u"PageHeight", 842.0f);
    pageSetup.SetLong(u"Orientation", 0);
    // The program id is matched without regard to case, so this takes the place of the entry that
    // `word` made under "Word.Application".
    tlm::platform::SetOfficeAutomation(u"word.application", &application);
    answer.ok = GetWordPageSizeAndOrientation(&answer.paperSize, &answer.width, &answer.height, &answer.portrait);
    // The entry is withdrawn before the references are added up, because it holds one itself, and
    // before the end of the block, where the application object is destroyed.
    tlm::platform::SetOfficeAutomation(u"Word.Application", nullptr);
    EXPECT_EQ(log.back(), u"PaperSize");
    EXPECT_EQ(application.References() + document.References() + sections.References() + first.References() +
                  pageSetup.References(),
              0u);
  }
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.width, 595.0);
  EXPECT_EQ(answer.height, 842.0);
  EXPECT_TRUE(answer.portrait);
  EXPECT_EQ(answer.paperSize, -7);
}

TEST(OfficePageSetup, PresentationOrientationFollowsItsSlides) {
  PrintingWindows windows;
  std::vector<std::u16string> log;
  ScriptedObject application(&log), presentation(&log), pageSetup(&log);
  application.SetObject(u"ActivePresentation", &presentation);
  presentation.SetObject(u"PageSetup", &pageSetup);
  tlm::platform::SetOfficeAutomation(u"PowerPoint.Application", &application);
  struct Case {
    LONG slideOrientation;
    bool portrait;
  };
  // Only slide orientation 2 counts as portrait. The value 3 is there to show that an unexpected
  // number gives landscape, just as 1 does.
  for (Case c : {Case{2, true}, Case{1, false}, Case{3, false}}) {
    pageSetup.SetLong(u"SlideOrientation", c.slideOrientation);
    // The variable starts with the opposite of the expected answer, so a call that returns true
    // without writing it is found out.
    bool portrait = !c.portrait;
    EXPECT_TRUE(GetPowerPointOrientation(&portrait));
    EXPECT_EQ(portrait, c.portrait) << c.slideOrientation;
  }
  // The three rounds each walk the whole path again, so nothing is remembered between requests and
  // a change in the application is seen by the next one.
  EXPECT_EQ(log, (std::vector<std::u16string>{u"ActivePresentation", u"PageSetup", u"SlideOrientation",
                                               u"ActivePresentation", u"PageSetup", u"SlideOrientation",
                                               u"ActivePresentation", u"PageSetup", u"SlideOrientation"}));
  // The entry's own reference has to go before the sum can be 0. The same step leaves no
  // presentation program running for the check that follows.
  tlm::platform::SetOfficeAutomation(u"PowerPoint.Application", nullptr);
  EXPECT_EQ(application.References() + presentation.References() + pageSetup.References(), 0u);

  // With no application supplied the answer is false and the variable stays as it was; it starts
  // as true so that a reset to false would be noticed.
  bool portrait = true;
  EXPECT_FALSE(GetPowerPointOrientation(&portrait));
  EXPECT_TRUE(portrait);
}

// Each pointer is left out once while the others are valid. No application is running, so false
// alone would prove little: it is the empty message log that shows the pointers are checked before
// anything is sent.
TEST(OfficePageSetup, MissingPointerAnswersFalseBeforeAnyMessage) {
  PrintingWindows windows;
  std::int32_t paperSize = 0;
  double width = 0, height = 0;
  bool portrait = false;
  EXPECT_FALSE(GetWordPageSizeAndOrientation(nullptr, &width, &height, &portrait));
  EXPECT_FALSE(GetWordPageSizeAndOrientation(&paperSize, nullptr, &height, &portrait));
  EXPECT_FALSE(GetWordPageSizeAndOrientation(&paperSize, &width, nullptr, &portrait));
  EXPECT_FALSE(GetWordPageSizeAndOrientation(&paperSize, &width, &height, nullptr));
  EXPECT_FALSE(GetPowerPointOrientation(nullptr));
  EXPECT_TRUE(g_messages.empty());
}

TEST(OfficePageSetup, InvokeAutomationMemberReportsFailures) {
  std::vector<std::u16string> log;
  ScriptedObject object(&log);
  object.SetLong(u"Value", 42);
  VARIANT result{};
  // A missing object gives E_FAIL without any call. In the next line the code comes from the
  // object's own name lookup and is passed on unchanged.
  EXPECT_EQ(InvokeAutomationMember(DISPATCH_PROPERTYGET, &result, nullptr, u"Value", 0), E_FAIL);
  EXPECT_EQ(InvokeAutomationMember(DISPATCH_PROPERTYGET, &result, &object, u"Missing", 0), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(InvokeAutomationMember(DISPATCH_PROPERTYGET, &result, &object, u"Value", 0), S_OK);
  EXPECT_EQ(result.lVal, 42);
  // The scripted object refuses arguments, so a call with one reaches it with the count given.
  VARIANT argument{};
  argument.vt = VT_I4;
  // The name lookup succeeds, so E_INVALIDARG can only come from the scripted Invoke, which saw a
  // count of arguments other than 0. This also shows that the result of Invoke reaches the caller.
  EXPECT_EQ(InvokeAutomationMember(DISPATCH_PROPERTYGET, &result, &object, u"Value", 1, argument), E_INVALIDARG);
}

TEST(OfficeAutomationHook, ProgramIdsAreKnownOnlyWhileSupplied) {
  std::vector<std::u16string> log;
  ScriptedObject application(&log);
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(u"Word.Application", &clsid), CO_E_CLASSSTRING);
  tlm::platform::SetOfficeAutomation(u"Word.Application", &application);
  // The hook takes its own reference when the object is supplied, and gives it back when the entry
  // is withdrawn at the end of the test.
  EXPECT_EQ(application.References(), 1u);
  ASSERT_EQ(CLSIDFromProgID(u"WORD.APPLICATION", &clsid), S_OK);
  IUnknown* running = nullptr;
  ASSERT_EQ(GetActiveObject(clsid, nullptr, &running), S_OK);
  EXPECT_EQ(running, static_cast<IUnknown*>(&application));
  // GetActiveObject hands out a reference of its own. If it were not released here, the count
  // would be 1 instead of 0 at the end.
  running->Release();
  CLSID other{};
  // A failed lookup also sets the output to null, so the pointer from the successful call above
  // does not stay behind in `running`.
  EXPECT_EQ(GetActiveObject(other, nullptr, &running), MK_E_UNAVAILABLE);
  EXPECT_EQ(running, nullptr);
  tlm::platform::SetOfficeAutomation(u"Word.Application", nullptr);
  EXPECT_EQ(application.References(), 0u);
  // The class id obtained earlier does not keep the entry alive: once the object is withdrawn, the
  // same id finds nothing.
  EXPECT_EQ(GetActiveObject(clsid, nullptr, &running), MK_E_UNAVAILABLE);
}

TEST(OfficePageSetup, ObjectsAreReleasedInTheReverseOrderOfGettingThem) {
  PrintingWindows windows;
  WordProcessor word;
  word.Run();
  std::vector<ScriptedObject const*> releases;
  // Tracking starts after Run, so the list holds only what the request itself releases.
  word.TrackReleases(&releases);
  EXPECT_TRUE(AskWord().ok);
  // Page setup, first section, sections, document, then the dispatch interface and the running
  // instance (both the application object).
  std::vector<ScriptedObject const*> const expected = {word.Object(4), word.Object(3), word.Object(2),
                                                       word.Object(1), word.Object(0), word.Object(0)};
  // The list compares addresses, so it checks the order as well as the number: six releases for
  // five objects, since the application object was obtained twice, once as the running instance
  // and once as its dispatch interface.
  EXPECT_EQ(releases, expected);
  // `releases` was declared after `word` and is destroyed before it. The destructor of `word`
  // withdraws the entry, which releases the application object once more, and that release must
  // not be written to a vector that is gone.
  word.TrackReleases(nullptr);
}

TEST(OfficePageSetup, ThreadKeepsItsApartmentAndGetsNoneLeftBehind) {
  // On a thread of its own, with its own windows, so that every message stays on that thread.
  struct Outcome {
    bool inOtherApartment = false;
    // Both results start as failures, so a step that is skipped in the worker cannot pass the
    // checks made after the join.
    HRESULT afterOtherApartment = E_FAIL;
    bool fresh = false;
    HRESULT afterFresh = E_FAIL;
    std::vector<std::pair<UINT, WPARAM>> messages;
  } outcome;
  std::thread worker([&outcome] {
    PrintingWindows windows;
    WordProcessor word;
    word.Run();
    // A thread already in the multi-threaded apartment keeps it: its own initialisation still counts.
    if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
      outcome.inOtherApartment = AskWord().ok;
      // S_FALSE means that COM was already initialised on this thread in the same mode. Had the
      // request undone the thread's own initialisation, this call would be the first again and
      // return S_OK.
      outcome.afterOtherApartment = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      // Every successful CoInitializeEx, S_FALSE included, needs its own CoUninitialize. The two
      // calls here match the two above and leave the thread in no apartment for the second part.
      CoUninitialize();
      CoUninitialize();
    }
    // A thread in no apartment is left in none.
    outcome.fresh = AskWord().ok;
    // S_OK means that this is the first initialisation on the thread, so the request has undone
    // its own. S_FALSE or a refusal because of another mode would show that an apartment was left
    // behind.
    outcome.afterFresh = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(outcome.afterFresh)) CoUninitialize();
    // The log is copied while the windows still exist, so messages sent during their destruction
    // are not part of it.
    outcome.messages = g_messages;
  });
  // The worker writes `outcome` and the global message log without a lock. The main thread reads
  // the results only after this join.
  worker.join();
  EXPECT_TRUE(outcome.inOtherApartment);
  EXPECT_EQ(outcome.afterOtherApartment, S_FALSE);
  EXPECT_TRUE(outcome.fresh);
  EXPECT_EQ(outcome.afterFresh, S_OK);
  // The worker makes two requests, one in each apartment state, so the three messages are expected
  // twice, six in all.
  std::vector<std::pair<UINT, WPARAM>> twice = kFramed;
  twice.insert(twice.end(), kFramed.begin(), kFramed.end());
  EXPECT_EQ(outcome.messages, twice);
}

// An automation object that records what one call hands it.
class RecordingObject : public IAutomationDispatch {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // References are not counted: the constant 1 only satisfies the interface, and the object lives
  // on the stack of the test.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
    // What the lookup received is stored for the test to compare. The id answered below is 17 for
    // every name, and the test expects to meet it again in Invoke.
    nameLookup = {IsEqualIID(riid, IID_NULL), count, lcid, std::u16string(names[0])};
    *ids = 17;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override {
    call.id = id;
    call.nullIid = IsEqualIID(riid, IID_NULL);
    call.lcid = lcid;
    call.flags = flags;
    // The arguments are kept in the order in which they lie in the array and are read as LONG, so
    // the test must pass VT_I4 variants. The lists grow with each call, which is why an object
    // serves for one call only.
    for (UINT i = 0; i < parameters->cArgs; ++i) call.arguments.push_back(parameters->rgvarg[i].lVal);
    for (UINT i = 0; i < parameters->cNamedArgs; ++i) call.named.push_back(parameters->rgdispidNamedArgs[i]);
    call.noExtras = exception == nullptr && argumentError == nullptr;
    result->vt = VT_I4;
    result->lVal = 5;
    return S_FALSE;  // a success code of its own, to see that it is handed back unchanged
  }

  struct {
    bool nullIid = false;
    UINT count = 0;
    LCID lcid = 0;
    std::u16string name;
  } nameLookup;
  struct {
    DISPID id = 0;
    bool nullIid = false;
    LCID lcid = 0;
    WORD flags = 0;
    std::vector<LONG> arguments;
    std::vector<DISPID> named;
    bool noExtras = false;
  } call;
};

TEST(OfficePageSetup, InvokeAutomationMemberBuildsTheCall) {
  VARIANT first{}, second{};
  first.vt = second.vt = VT_I4;
  first.lVal = 1;
  second.lVal = 2;
  struct Case {
    WORD flags;
    std::vector<DISPID> named;
  };
  // The two cases differ in the named arguments: a property put has to name its new value with
  // DISPID_PROPERTYPUT, while a method call names none.
  for (Case const& c : {Case{DISPATCH_PROPERTYPUT, {DISPID_PROPERTYPUT}}, Case{DISPATCH_METHOD, {}}}) {
    RecordingObject object;
    VARIANT result{};
    EXPECT_EQ(InvokeAutomationMember(c.flags, &result, &object, u"Member", 2, first, second), S_FALSE);
    EXPECT_TRUE(object.nameLookup.nullIid);
    EXPECT_EQ(object.nameLookup.count, 1u);
    // The name is looked up with the user's default locale, but the call itself is made with the
    // system's default locale. The two checks keep these apart.
    EXPECT_EQ(object.nameLookup.lcid, static_cast<LCID>(LOCALE_USER_DEFAULT));
    EXPECT_EQ(object.nameLookup.name, u"Member");
    EXPECT_EQ(object.call.id, 17);
    EXPECT_TRUE(object.call.nullIid);
    EXPECT_EQ(object.call.lcid, static_cast<LCID>(LOCALE_SYSTEM_DEFAULT));
    EXPECT_EQ(object.call.flags, c.flags);
    EXPECT_EQ(object.call.arguments, (std::vector<LONG>{1, 2}));  // first argument first
    EXPECT_EQ(object.call.named, c.named);
    EXPECT_TRUE(object.call.noExtras);
    EXPECT_EQ(result.lVal, 5);
  }
}

}  // namespace
