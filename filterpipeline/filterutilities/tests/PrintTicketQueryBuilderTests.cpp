// The query builder: the XPath text of every member, the union of AddOption, the members that
// refuse a missing framework prefix, names holding quotes, copies and GetQuery's hand-out.
#include "PrintTicketQueryBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CXString.h"
#include "TalmoComException.h"
#include "tlmwin/ccombstr.h"

namespace {

using Step = std::function<void(PrintTicketQueryBuilder&)>;

// The query comes back as a BSTR that the local CComBSTR frees, so the text is copied out before
// returning. An empty query arrives as a null BSTR and reads here as an empty string, so it can be
// compared with u"".
std::u16string QueryOf(PrintTicketQueryBuilder const& builder) {
  CComBSTR query;
  builder.GetQuery(&query);
  return std::u16string(query.View());
}

// The HRESULT a step raises; S_OK when it raises nothing.
HRESULT RaisedBy(PrintTicketQueryBuilder& builder, Step const& step) {
  // Any other exception type passes through and fails the calling test, so a result of S_OK means
  // that the step really ran to its end.
  try {
    step(builder);
  } catch (TalmoComException const& e) {
    // The builder reports its refusals by HRESULT alone, so the message is expected to be empty
    // for every exception caught here.
    EXPECT_EQ(e.GetExceptionMesage().GetLength(), 0);
    return static_cast<HRESULT>(e.GetHresult());
  }
  return S_OK;
}

// A prefix carries its own colon, because the builder puts prefix and name together as they are:
// "psk:" and "JobID" give "psk:JobID". kNone is a null BSTR and stands for having no prefix.
const CComBSTR kPsf(u"psf:");
const CComBSTR kPsk(u"psk:");
const CComBSTR kNone;

}  // namespace

TEST(PrintTicketQueryBuilder, EachMemberAppendsItsStep) {
  // The steps are type-erased callables, which lets members with different parameter lists share
  // one table. Expected texts are written out whole, so the spaces around "=" and the choice of
  // quote are pinned too.
  struct Case {
    const char* member;
    Step step;
    std::u16string expected;
  } cases[] = {
      {"AddFeature", [](auto& b) { b.AddFeature(kPsk, CComBSTR(u"PageMediaSize")); },
       u"//psf:Feature[@name = \"psk:PageMediaSize\"]"},
      {"AddFeature without prefix", [](auto& b) { b.AddFeature(kNone, CComBSTR(u"JobCopiesAllDocuments")); },
       u"//psf:Feature[@name = \"JobCopiesAllDocuments\"]"},
      {"AddProperty", [](auto& b) { b.AddProperty(kPsk, CComBSTR(u"JobID")); }, u"//psf:Property[@name = \"psk:JobID\"]"},
      {"AddChildProperty", [](auto& b) { b.AddChildProperty(kPsk, CComBSTR(u"JobID")); },
       u"/psf:Property[@name = \"psk:JobID\"]"},
      {"AddChildPropertyValue", [](auto& b) { b.AddChildPropertyValue(kPsk, CComBSTR(u"DisplayName")); },
       u"/psf:Property[@name = \"psk:DisplayName\"]/psf:Value"},
      {"AddScoredProperty", [](auto& b) { b.AddScoredProperty(kPsk, CComBSTR(u"MediaSizeWidth")); },
       u"//psf:ScoredProperty[@name = \"psk:MediaSizeWidth\"]"},
      {"AddParameterRef", [](auto& b) { b.AddParameterRef(kPsk, CComBSTR(u"JobCopies")); },
       u"//psf:ParameterRef[@name = \"psk:JobCopies\"]"},
      {"AddParameterDef", [](auto& b) { b.AddParameterDef(kPsk, CComBSTR(u"JobCopies")); },
       u"//psf:ParameterDef[@name = \"psk:JobCopies\"]"},
      {"AddParameterInit", [](auto& b) { b.AddParameterInit(kPsk, CComBSTR(u"JobCopies")); },
       u"//psf:ParameterInit[@name = \"psk:JobCopies\"]"},
      {"AddChildOptionName", [](auto& b) { b.AddChildOptionName(kPsk, CComBSTR(u"A4")); },
       u"/psf:Option[@name = \"psk:A4\"]"},
      {"AddValue", [](auto& b) { b.AddValue(); }, u"/psf:Value"},
      {"AddOption after AddFeature",
       [](auto& b) {
         // AddOption works on the text gathered so far and uses it twice. With Q for the feature
         // step, the result is "Q/psf:Option | Q/psf:ScoredProperty[...]/psf:Value", so it finds
         // an option whether its name is an attribute or the value of its OptionName property.
         b.AddFeature(kPsk, CComBSTR(u"PageMediaSize"));
         b.AddOption(kPsk);
       },
       u"//psf:Feature[@name = \"psk:PageMediaSize\"]/psf:Option | //psf:Feature[@name = \"psk:PageMediaSize\"]"
       u"/psf:ScoredProperty[@name = \"psk:OptionName\"]/psf:Value"},
      {"AddParameterInit then AddValue",
       [](auto& b) {
         // Order matters: AddValue appends only "/psf:Value", a child step that takes its meaning
         // from the step before it.
         b.AddParameterInit(kPsk, CComBSTR(u"JobCopies"));
         b.AddValue();
       },
       u"//psf:ParameterInit[@name = \"psk:JobCopies\"]/psf:Value"},
      // Names holding quotes are quoted with the other character, or joined with concat().
      {"a name with a double quote", [](auto& b) { b.AddFeature(kNone, CComBSTR(u"My \"Letter\"")); },
       u"//psf:Feature[@name = 'My \"Letter\"']"},
      {"a name with both quotes", [](auto& b) { b.AddFeature(kNone, CComBSTR(u"Bob's \"A4\"")); },
       u"//psf:Feature[@name = concat(\"Bob's \", '\"', \"A4\", '\"')]"},
      {"a name with a single quote", [](auto& b) { b.AddFeature(kNone, CComBSTR(u"Bob's")); },
       u"//psf:Feature[@name = \"Bob's\"]"},
  };
  // A new builder for each row keeps one row's text from leading into the next.
  for (auto& c : cases) {
    PrintTicketQueryBuilder builder(kPsf);
    c.step(builder);
    EXPECT_EQ(QueryOf(builder), c.expected) << c.member;
  }
  // Relative queries start from the initial text.
  PrintTicketQueryBuilder relative(kPsf, CComBSTR(u"."));
  // With "." in front, the child step searches below the context node. The same step on an empty
  // builder gives "/psf:Property...", which XPath reads from the document root.
  relative.AddChildPropertyValue(kPsk, CComBSTR(u"DisplayName"));
  EXPECT_EQ(QueryOf(relative), u"./psf:Property[@name = \"psk:DisplayName\"]/psf:Value");
}

// A missing framework prefix is handled in two ways: the three property members return without a
// word, while the rest raise E_FAIL. A caller of the property members therefore gets no sign that
// nothing was added.
TEST(PrintTicketQueryBuilder, WithoutAFrameworkPrefixOnlyThePropertyStepsStaySilent) {
  struct Case {
    const char* member;
    Step step;
    HRESULT expected;
  } cases[] = {
      {"AddFeature", [](auto& b) { b.AddFeature(kPsk, CComBSTR(u"X")); }, E_FAIL},
      {"AddProperty", [](auto& b) { b.AddProperty(kPsk, CComBSTR(u"X")); }, S_OK},
      {"AddChildProperty", [](auto& b) { b.AddChildProperty(kPsk, CComBSTR(u"X")); }, S_OK},
      {"AddChildPropertyValue", [](auto& b) { b.AddChildPropertyValue(kPsk, CComBSTR(u"X")); }, S_OK},
      {"AddScoredProperty", [](auto& b) { b.AddScoredProperty(kPsk, CComBSTR(u"X")); }, E_FAIL},
      {"AddParameterRef", [](auto& b) { b.AddParameterRef(kPsk, CComBSTR(u"X")); }, E_FAIL},
      {"AddParameterDef", [](auto& b) { b.AddParameterDef(kPsk, CComBSTR(u"X")); }, E_FAIL},
      {"AddParameterInit", [](auto& b) { b.AddParameterInit(kPsk, CComBSTR(u"X")); }, E_FAIL},
      {"AddChildOptionName", [](auto& b) { b.AddChildOptionName(kPsk, CComBSTR(u"X")); }, E_FAIL},
      {"AddValue", [](auto& b) { b.AddValue(); }, E_FAIL},
      {"AddOption", [](auto& b) { b.AddOption(kPsk); }, E_FAIL},
  };
  for (auto& c : cases) {
    // Starting from "." rather than from nothing makes a changed text show, whether a step
    // appended to it or emptied it.
    PrintTicketQueryBuilder builder(kNone, CComBSTR(u"."));
    EXPECT_EQ(RaisedBy(builder, c.step), c.expected) << c.member;
    // This holds for the raising members as well: the prefix is checked before the text is
    // touched, so a refused step leaves no half-written query behind.
    EXPECT_EQ(QueryOf(builder), u".") << c.member;
  }
}

TEST(PrintTicketQueryBuilder, CopiesClearAndGetQueryHandOutIndependentTexts) {
  PrintTicketQueryBuilder builder(kPsf, CComBSTR(u"."));
  // Clear drops the text given to the constructor as well, yet keeps the framework prefix: the
  // AddFeature below still succeeds without a new one.
  builder.Clear();
  EXPECT_EQ(QueryOf(builder), u"");  // not "."
  BSTR out = SysAllocString(u"left over");  // freed by GetQuery (the sanitizer sees a leak otherwise)
  builder.GetQuery(&out);
  // An empty query is handed out as a null BSTR, not as an allocated string of length zero.
  EXPECT_EQ(out, nullptr);

  builder.AddFeature(kPsk, CComBSTR(u"A"));
  PrintTicketQueryBuilder copy(builder);
  // Only the copy grows; the two checks that follow would differ if both builders shared one
  // buffer.
  copy.AddValue();
  EXPECT_EQ(QueryOf(builder), u"//psf:Feature[@name = \"psk:A\"]");
  EXPECT_EQ(QueryOf(copy), u"//psf:Feature[@name = \"psk:A\"]/psf:Value");
  // Built without a prefix, this builder would raise E_FAIL from AddValue if assignment copied the
  // text alone.
  PrintTicketQueryBuilder assigned(kNone);
  assigned = copy;
  // Assigning a builder to itself must keep its text; an assignment that emptied the target first
  // would lose the feature step checked below.
  assigned = assigned;
  assigned.AddValue();  // the prefix came with the assignment
  // The first "/psf:Value" came with the copied text, the second from the call just made.
  EXPECT_EQ(QueryOf(assigned), u"//psf:Feature[@name = \"psk:A\"]/psf:Value/psf:Value");

  CComBSTR first, second;
  builder.GetQuery(&first);
  builder.GetQuery(&second);
  EXPECT_EQ(first.View(), second.View());
  // Each call allocates its own string. Both CComBSTR objects free what they hold, so a shared
  // pointer would be freed twice.
  EXPECT_NE(static_cast<BSTR>(first), static_cast<BSTR>(second));
  EXPECT_EQ(RaisedBy(builder, [](auto& b) { b.GetQuery(nullptr); }), E_POINTER);
}
