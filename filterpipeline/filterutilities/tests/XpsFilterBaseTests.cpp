// The XPS filter base: the part loop over zipped fixture packages (parts held back until the
// first page, in job order; parts of another kind passed on uncounted; a stop from the pipeline;
// a held part's failure), the pipeline's objects taken at initialisation and the property bag read.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "XpsFilterBase.h"
#include "XpsPipelineFixture.h"

namespace {

using namespace ticketdoc_test;

/// A filter that records each handler it reaches (X, S, D, P, F for finalise) and passes on.
class TracingFilter final : public XpsFilterBase {
 public:
  std::string trace;
  char failOn = 0;           ///< the handler that answers E_FAIL instead
  bool stopAtFirstPage = false;
  HRESULT pageAnswerAfterStop = S_OK;

  ULONG Documents() const { return m_documentCount; }
  ULONG Pages() const { return m_pageCount; }

 protected:
  HRESULT OnXpsDocument(IXpsDocument* part) override { return Trace('X', XpsFilterBase::OnXpsDocument(part)); }
  HRESULT OnFixedDocumentSequence(IFixedDocumentSequence* part) override {
    return Trace('S', XpsFilterBase::OnFixedDocumentSequence(part));
  }
  HRESULT OnFixedDocument(IFixedDocument* part) override { return Trace('D', XpsFilterBase::OnFixedDocument(part)); }
  HRESULT OnFixedPage(IFixedPage* part) override {
    const HRESULT hr = Trace('P', XpsFilterBase::OnFixedPage(part));
    if (!stopAtFirstPage) return hr;
    ShutdownOperation();
    return pageAnswerAfterStop;
  }
  HRESULT OnFinalize() override { return Trace('F', XpsFilterBase::OnFinalize()); }

 private:
  HRESULT Trace(char handler, HRESULT hr) {
    trace += handler;
    return failOn == handler ? E_FAIL : hr;
  }
};

/// The filter made as the pipeline makes it (count 1), released at the end of the test.
struct Made {
  TracingFilter* filter = new TracingFilter();
  ~Made() { filter->Release(); }
};

using PartLoopTest = PipelineTest;

TEST_F(PartLoopTest, HeldPartsReachTheHandlersWithTheFirstPageInJobOrder) {
  const XpsPackage input = Package("shared");
  Made made;
  ASSERT_EQ(Run(made.filter, input), S_OK);
  // The document, sequence and first fixed document wait for the first page; the second fixed
  // document, coming after pages, is handed on at once.
  EXPECT_EQ(made.filter->trace, "XSDPPDPF");
  EXPECT_EQ(log.calls, "XSDPPDPC");
  EXPECT_EQ(made.filter->Documents(), 4u);  // the XPS document, the sequence and two fixed documents
  EXPECT_EQ(made.filter->Pages(), 3u);
}

TEST_F(PartLoopTest, APartOfAnotherKindIsSentOnUncounted) {
  const XpsPackage input = Package("shared");
  Made made;
  ASSERT_EQ(Run(made.filter, input, 4), S_OK);  // after the document, sequence, fixed document and first page
  EXPECT_EQ(log.calls, "XSDPUPDPC");
  EXPECT_EQ(made.filter->Documents(), 4u);
  EXPECT_EQ(made.filter->Pages(), 3u);
}

TEST_F(PartLoopTest, AStopDuringTheLoopFinalisesThenClosesTheWriter) {
  const XpsPackage input = Package("shared");
  struct Case {
    HRESULT pageAnswer;
  } const cases[] = {{S_OK}, {E_FAIL}};  // a failure once stopped is no failure of the filter
  for (auto const& c : cases) {
    Made made;
    made.filter->stopAtFirstPage = true;
    made.filter->pageAnswerAfterStop = c.pageAnswer;
    log = {};
    EXPECT_EQ(Run(made.filter, input), S_OK) << std::hex << c.pageAnswer;  // no shutdown was requested
    EXPECT_EQ(made.filter->trace, c.pageAnswer == S_OK ? "XSDPF" : "XSDP");
    EXPECT_EQ(log.calls, "XSDPC");
  }
}

TEST_F(PartLoopTest, AHeldPartsFailureEndsTheLoop) {
  const XpsPackage input = Package("shared");
  for (char handler : {'X', 'S', 'D'}) {
    Made made;
    made.filter->failOn = handler;
    log = {};
    EXPECT_EQ(Run(made.filter, input), E_FAIL) << handler;
    // Nothing after the failing handler is handed on, and the page is not sent.
    EXPECT_EQ(made.filter->trace.back(), handler);
    EXPECT_EQ(log.calls.find('P'), std::string::npos) << handler;
    EXPECT_EQ(log.calls.back(), 'C') << handler;
  }
}

// ---- The pipeline's objects and the property bag, with fakes that count.

class FakeBag final : public Counted<IPrintPipelinePropertyBag> {
 public:
  FakeBag() : Counted(IID_IPrintPipelinePropertyBag) {}
  ~FakeBag() override {
    for (auto& [name, value] : values) VariantClear(&value);
  }
  HRESULT STDMETHODCALLTYPE AddProperty(const WCHAR*, const VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetProperty(const WCHAR* name, VARIANT* value) override {
    ++asked[name];
    auto found = values.find(name);
    if (found == values.end()) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    return VariantCopy(value, &found->second);
  }
  BOOL STDMETHODCALLTYPE DeleteProperty(const WCHAR*) override { return FALSE; }
  void Set(std::u16string const& name, VARTYPE type, LONGLONG number) {
    VARIANT value;
    VariantInit(&value);
    value.vt = type;
    if (type == VT_BSTR)
      value.bstrVal = SysAllocString(u"text");
    else if (type == VT_UI4)
      value.ulVal = static_cast<ULONG>(number);
    else
      value.llVal = number;
    values[name] = value;
  }
  std::map<std::u16string, VARIANT> values;
  std::map<std::u16string, int> asked;
};

class FakeControl final : public Counted<IPrintPipelineManagerControl> {
 public:
  FakeControl() : Counted(IID_IPrintPipelineManagerControl) {}
  HRESULT STDMETHODCALLTYPE RequestShutdown(HRESULT reason, IUnknown*) override {
    shutdowns.push_back(reason);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE FilterFinished() override {
    ++finished;
    return S_OK;
  }
  std::vector<HRESULT> shutdowns;
  int finished = 0;
};

class FakeCommunicator final : public Counted<IInterFilterCommunicator> {
 public:
  FakeCommunicator() : Counted(IID_IInterFilterCommunicator) {}
  HRESULT STDMETHODCALLTYPE RequestReader(void**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RequestWriter(void**) override { return E_NOTIMPL; }
};

template <class T>
ULONG CountOf(T* object) {
  object->AddRef();
  return object->Release();
}

struct FilterObjectsTest : testing::Test {
  ComRef<FakeBag> bag;
  ComRef<FakeControl> control;
  ComRef<FakeCommunicator> communicator;
  Made made;
  void SetUp() override {
    *bag.Out() = new FakeBag();
    *control.Out() = new FakeControl();
    *communicator.Out() = new FakeCommunicator();
  }
};

TEST_F(FilterObjectsTest, ANullArgumentAnswersEPointerAndKeepsNothing) {
  EXPECT_EQ(made.filter->InitializeFilter(nullptr, bag.Get(), control.Get()), E_POINTER);
  EXPECT_EQ(CountOf(bag.Get()), 1u);
  EXPECT_EQ(CountOf(control.Get()), 1u);
  void* handle = nullptr;
  EXPECT_EQ(made.filter->GetPrinterHandleFromPropertyBag(&handle), E_POINTER);  // no bag was kept
  EXPECT_TRUE(control->shutdowns.empty());                                       // no control was held

  ASSERT_EQ(made.filter->InitializeFilter(communicator.Get(), bag.Get(), control.Get()), S_OK);
  EXPECT_EQ(CountOf(bag.Get()), 2u);
  // Taking the same objects again takes no second reference; a null one is told to the held control.
  ASSERT_EQ(made.filter->InitializeFilter(communicator.Get(), bag.Get(), control.Get()), S_OK);
  EXPECT_EQ(CountOf(bag.Get()), 2u);
  EXPECT_EQ(made.filter->InitializeFilter(communicator.Get(), bag.Get(), nullptr), E_POINTER);
  EXPECT_EQ(control->shutdowns, std::vector<HRESULT>{E_POINTER});
}

TEST_F(FilterObjectsTest, ThePipelineHearsOfTheEndOnce) {
  ASSERT_EQ(made.filter->InitializeFilter(communicator.Get(), bag.Get(), control.Get()), S_OK);
  EXPECT_EQ(made.filter->ShutdownOperation(), S_OK);
  EXPECT_EQ(made.filter->ShutdownOperation(), S_OK);
  EXPECT_EQ(control->finished, 1);
}

TEST_F(FilterObjectsTest, APropertyIsReadAgainUntilAReadSucceeds) {
  ASSERT_EQ(made.filter->InitializeFilter(communicator.Get(), bag.Get(), control.Get()), S_OK);
  void* const none = reinterpret_cast<void*>(static_cast<intptr_t>(-1));
  void* handle = nullptr;
  ULONG job = 0;
  // Missing, then of another kind than the one read: both count as missing and are asked again.
  EXPECT_EQ(made.filter->GetPrinterHandleFromPropertyBag(&handle), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
  EXPECT_EQ(handle, none);
  EXPECT_EQ(made.filter->GetJobIdFromPropertyBag(&job), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
  EXPECT_EQ(job, 0xFFFFFFFFu);
  bag->Set(u"PrinterHandle", VT_BSTR, 0);
  bag->Set(u"PrintJobId", VT_I8, 7);
  EXPECT_EQ(made.filter->GetPrinterHandleFromPropertyBag(&handle), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
  EXPECT_EQ(handle, none);
  EXPECT_EQ(made.filter->GetJobIdFromPropertyBag(&job), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
  EXPECT_EQ(job, 0xFFFFFFFFu);
  EXPECT_EQ(bag->asked[u"PrinterHandle"], 2);

  VariantClear(&bag->values[u"PrinterHandle"]);
  bag->Set(u"PrinterHandle", VT_I8, 0x1234);
  bag->Set(u"PrintJobId", VT_UI4, 42);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(made.filter->GetPrinterHandleFromPropertyBag(&handle), S_OK);
    EXPECT_EQ(handle, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(made.filter->GetJobIdFromPropertyBag(&job), S_OK);
    EXPECT_EQ(job, 42u);
  }
  EXPECT_EQ(bag->asked[u"PrinterHandle"], 3);  // a successful read is never repeated
  EXPECT_EQ(bag->asked[u"PrintJobId"], 3);
}

TEST(FilterBaseObject, AnswersItsInterfaceAndIUnknownOnly) {
  Made made;
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(made.filter->QueryInterface(IID_IPrintPipelineFilter, &out), S_OK);
  EXPECT_EQ(out, static_cast<IPrintPipelineFilter*>(made.filter));
  made.filter->Release();
  EXPECT_EQ(made.filter->QueryInterface(IID_IXpsDocument, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(made.filter->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

}  // namespace
