// Tests of execution contexts: names of ids, locations and display texts, equality and order,
// the stack's texts, and the lifetimes' push and pop on return and while unwinding.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "BasicExecutionContext.h"
#include "ExceptionClasses.h"
#include "ExecutionContextLifetime.h"
#include "ExecutionContextStack.h"
#include "TalmoThrow.h"
#include "UtilitiesDllPerThreadStorage.h"
#include "tlmwin/kernel.h"

namespace {

std::u16string Str(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

BasicExecutionContext Context(int id, LPCWSTR file, LPCWSTR function, int line, bool embedded = false,
                              LPCWSTR message = u"") {
  return BasicExecutionContext(id, CXString(file), CXString(function), line, embedded, CXString(message));
}

std::unique_ptr<ExecutionContextBase> NewContext(int id, LPCWSTR function, int line, LPCWSTR message = u"") {
  return std::make_unique<BasicExecutionContext>(id, CXString(u"C:\\src\\Plugin.cpp"), CXString(function), line,
                                                 false, CXString(message));
}

TEST(ExecutionContextIds, NamesWithAndWithoutPrefix) {
  struct Case {
    int id;
    std::u16string withPrefix;
    std::u16string withoutPrefix;
    bool valid;
  } cases[] = {
      {31500, u"ECIE_NOT_SPECIFIED", u"NOT_SPECIFIED", true},
      {31510, u"ECIE_PRINTER_EVENT", u"PRINTER_EVENT", true},
      {ECIE_GENERATE_JOTF, u"ECIE_GENERATE_JOTF", u"GENERATE_JOTF", true},
      {31610, u"ECIE_THREAD_DLL_MANAGER", u"THREAD_DLL_MANAGER", true},
      {31646, u"ECIE_IMPORT_VCDL_IN_DO_VCDL_TESTING_OR_PROCESSING", u"IMPORT_VCDL_IN_DO_VCDL_TESTING_OR_PROCESSING", true},
      {31647, u"ECIE_NO_MORE_ENUMS", u"NO_MORE_ENUMS", false},
      {31499, u"", u"", false},
      {31648, u"", u"", false},
      {0, u"", u"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Str(ExecutionContextBase::GetDebugDisplayString(c.id, true, false)), c.withPrefix) << c.id;
    EXPECT_EQ(Str(ExecutionContextBase::GetDebugDisplayString(c.id, false, true)), c.withoutPrefix) << c.id;
    EXPECT_EQ(ExecutionContextBase::AssertValidContextIdType(c.id), c.valid) << c.id;
  }
  EXPECT_EQ(ECIE_THREAD_DLL_MANAGER, 31610);
  EXPECT_EQ(Str(Context(ECIE_OEMDM_MERGE, u"f", u"g", 1).GetContextDebugDisplayString(true)), u"ECIE_OEMDM_MERGE");
}

TEST(ExecutionContext, LocationsAndDisplayTexts) {
  EXPECT_EQ(Str(Context(31510, u"F", u"Run", 12).GetSingleLineLocationString()), u"F, Run line 12");
  EXPECT_EQ(Str(Context(31510, u"F", u"Printer::Open", 12).GetSingleLineLocationString()), u"Printer::Open line 12");

  struct Case {
    bool embedded;
    LPCWSTR message;
    bool includeMessage;
    std::u16string expected;
  } cases[] = {
      {false, u"", true, u"PRINTER_EVENT (Printer::Open line 12)"},
      {false, u"job 7", true, u"PRINTER_EVENT: job 7 (Printer::Open line 12)"},
      {false, u"job 7", false, u"PRINTER_EVENT (Printer::Open line 12)"},
      {true, u"", true, u"PRINTER_EVENT"},
      {true, u"opened at x", true, u"PRINTER_EVENT: opened at x"},
      {true, u"opened at x", false, u"PRINTER_EVENT"},
  };
  for (const Case& c : cases) {
    auto context = Context(31510, u"F", u"Printer::Open", 12, c.embedded, c.message);
    EXPECT_EQ(Str(context.GetDumpDisplayString(c.includeMessage)), c.expected);
  }
}

TEST(ExecutionContext, EqualityAndOrder) {
  auto base = Context(31510, u"B.cpp", u"A::F", 20, false, u"one");
  EXPECT_TRUE(base == Context(31510, u"B.cpp", u"A::F", 20, false, u"one"));
  EXPECT_FALSE(base == Context(31510, u"b.cpp", u"A::F", 20, false, u"one"));  // case counts

  // Differ only where the order does not look: neither equal nor less either way.
  for (const auto& other : {Context(31510, u"B.cpp", u"A::F", 20, false, u"two"),
                            Context(31510, u"B.cpp", u"A::G", 20, false, u"one"),
                            Context(31510, u"B.cpp", u"A::F", 20, true, u"one")}) {
    EXPECT_FALSE(base == other);
    EXPECT_FALSE(base < other);
    EXPECT_FALSE(other < base);
  }
  struct Case {
    BasicExecutionContext smaller;
    BasicExecutionContext larger;
  } cases[] = {
      {Context(31509, u"Z.cpp", u"f", 99), Context(31510, u"A.cpp", u"f", 1)},  // id first
      {Context(31510, u"A.cpp", u"f", 99), Context(31510, u"B.cpp", u"f", 1)},  // then file
      {Context(31510, u"AB", u"f", 99), Context(31510, u"ABC", u"f", 1)},       // a prefix first
      {Context(31510, u"A", u"f", 1), Context(31510, u"A", u"f", 2)},           // then line
      {Context(31510, u"\u00e9", u"f", 1), Context(31510, u"\uff21", u"f", 1)},  // units unsigned
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.smaller < c.larger);
    EXPECT_FALSE(c.larger < c.smaller);
    EXPECT_TRUE(c.smaller.LessThan(c.larger));
  }
}

// Another kind of context: never equal to a basic one, yet ordered with it.
class OtherContext : public BasicExecutionContext {
 public:
  using BasicExecutionContext::BasicExecutionContext;
};

TEST(ExecutionContext, IsEqualNeedsTheSameKindAndCloneCopiesEverything) {
  auto basic = Context(31510, u"F", u"A::B", 3, true, u"m");
  OtherContext other(31510, CXString(u"F"), CXString(u"A::B"), 3, true, CXString(u"m"));
  EXPECT_FALSE(basic.IsEqual(other));
  EXPECT_FALSE(basic.LessThan(other));
  OtherContext later(31511, CXString(u"F"), CXString(u"A::B"), 3, true, CXString(u"m"));
  EXPECT_TRUE(basic.LessThan(later));

  std::unique_ptr<ExecutionContextBase> clone = basic.Clone();
  EXPECT_TRUE(basic.IsEqual(*clone));
  EXPECT_TRUE(clone->IsEqual(basic));
  EXPECT_EQ(clone->GetLineNumWhereConstructed(), 3u);
  EXPECT_TRUE(clone->IsLocationEmbeddedInMsg());
  EXPECT_EQ(Str(clone->GetMessageW()), u"m");
}

TEST(ExecutionContextStack, EmptyStackTexts) {
  ExecutionContextStack stack;
  stack.PopContext(ExecutionContextStack::ContextPointer(nullptr, true));  // does nothing
  EXPECT_EQ(stack.GetDepth(), 0);
  EXPECT_EQ(Str(stack.GetMostRecentContextDisplayString(true)), u"<No Context>");
  EXPECT_EQ(Str(stack.GetMultiLineDisplayString(true)),
            Str(TalmoUtilities::SafeFormatString(u"Execution context (Thread=0x%04lx) (0 levels deep):\r\n",
                                                 static_cast<unsigned long>(GetCurrentThreadId()))));
}

// Three nested traced calls; the innermost reports what it sees, or throws.
struct Observed {
  std::u16string multiLine;
  std::u16string mostRecent;
};

void Innermost(Observed& seen, bool fail) {
  ExecutionContextLifetime lifetime(NewContext(ECIE_GENERATE_JOTF, u"Jotf::Generate", 30, u"ticket"));
  ExecutionContextStack& stack = UtilitiesDllPerThreadStorage::GetExecutionContextStack();
  seen.multiLine = Str(stack.GetMultiLineDisplayString(true));
  seen.mostRecent = Str(stack.GetMostRecentContextDisplayString(true));
  if (fail) TLM_THROW_EXCEPTION(ExceptionFeatureNotFound, u"Jotf::Generate", u"feature %d", 17);
}

void Middle(Observed& seen, bool fail, std::u16string& afterInner) {
  ExecutionContextLifetime lifetime(NewContext(ECIE_PROCESS_CONSTRAINTS, u"Engine::Run", 20));
  Innermost(seen, fail);
  afterInner = Str(UtilitiesDllPerThreadStorage::GetExecutionContextStack().GetMostRecentContextDisplayString(true));
}

void Outer(Observed& seen, bool fail, std::u16string& afterInner) {
  ExecutionContextLifetime lifetime(NewContext(ECIE_PRINTER_EVENT, u"Plugin::Event", 10));
  Middle(seen, fail, afterInner);
}

TEST(ExecutionContextLifetime, NestedCallsPushAndPopOnReturn) {
  ExecutionContextStack& stack = UtilitiesDllPerThreadStorage::GetExecutionContextStack();
  ASSERT_EQ(stack.GetDepth(), 0);
  Observed seen;
  std::u16string afterInner;
  Outer(seen, false, afterInner);

  std::u16string header = Str(TalmoUtilities::SafeFormatString(
      u"Execution context (Thread=0x%04lx) (3 levels deep):\r\n", static_cast<unsigned long>(GetCurrentThreadId())));
  EXPECT_EQ(seen.multiLine, header +
                                u"  PRINTER_EVENT (Plugin::Event line 10)\r\n"
                                u"    PROCESS_CONSTRAINTS (Engine::Run line 20)\r\n"
                                u"      GENERATE_JOTF: ticket (Jotf::Generate line 30)\r\n");
  EXPECT_EQ(seen.mostRecent, u"GENERATE_JOTF: ticket (Jotf::Generate line 30)");
  EXPECT_EQ(afterInner, u"PROCESS_CONSTRAINTS (Engine::Run line 20)");
  EXPECT_EQ(stack.GetDepth(), 0);
}

TEST(ExecutionContextLifetime, UnwindingPopsAndTheExceptionKeepsItsCopy) {
  ExecutionContextStack& stack = UtilitiesDllPerThreadStorage::GetExecutionContextStack();
  Observed seen;
  std::u16string afterInner;
  try {
    Outer(seen, true, afterInner);
    FAIL() << "no exception";
  } catch (ExceptionFeatureNotFound const& e) {
    EXPECT_EQ(stack.GetDepth(), 0);
    EXPECT_TRUE(afterInner.empty());
    EXPECT_EQ(e.GetExecutionContextStack().GetDepth(), 3);
    EXPECT_EQ(Str(e.GetExecutionContextStack().GetMultiLineDisplayString(true)), seen.multiLine);
    EXPECT_EQ(Str(e.GetExceptionMesage()), u"feature 17");
    EXPECT_EQ(Str(e.GetExceptionLocationFunctionName()), u"Jotf::Generate");
    EXPECT_EQ(Str(e.GetExceptionLocationFileName()), Str(CXString(u"" __FILE__)));
  }
}

TEST(ExecutionContextLifetime, OnAGivenStackAndRefusingAnEmptyContext) {
  ExecutionContextStack own;
  {
    ExecutionContextLifetime first(own, NewContext(ECIE_IMPORT_VCDL, u"Vcdl::Import", 1));
    ExecutionContextLifetime second(own, NewContext(ECIE_EXPORT_JOTF_FILE, u"Jotf::Export", 2));
    EXPECT_EQ(own.GetDepth(), 2);
    EXPECT_EQ(UtilitiesDllPerThreadStorage::GetExecutionContextStack().GetDepth(), 0);
  }
  EXPECT_EQ(own.GetDepth(), 0);
  EXPECT_THROW(ExecutionContextLifetime(own, nullptr), ExceptionAutoPtrNull);
  EXPECT_EQ(own.GetDepth(), 0);
}

TEST(ExecutionContextStack, CopiesShareTheContexts) {
  ExecutionContextStack original;
  ExecutionContextLifetime lifetime(original, NewContext(ECIE_IMPORT_VCDL, u"Vcdl::Import", 1));
  ExecutionContextStack copy(original);
  ExecutionContextStack assigned;
  assigned = original;
  original.PopContext(ExecutionContextStack::ContextPointer(nullptr, true));
  EXPECT_EQ(copy.GetMostRecentContextDisplayString(false), assigned.GetMostRecentContextDisplayString(false));
  EXPECT_EQ(Str(copy.GetMostRecentContextDisplayString(false)), u"IMPORT_VCDL (Vcdl::Import line 1)");
  EXPECT_EQ(original.GetDepth(), 0);  // the lifetime's pop then finds the stack empty
}

}  // namespace
