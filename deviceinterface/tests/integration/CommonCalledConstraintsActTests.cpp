// The envelope size-type and job-ticket rows acting in a real data model with the real engine
// and media handler, over a device with an envelope size and two sheet sizes: each envelope row's
// trigger holds for the envelope size only, an Olvarin envelope job keeps out of the media types
// its row forbids unless it is saved, and the secure and saved jobs' password rows follow the
// secure choice, the job type and the save context, and the graphics colour features follow the
// text ones while the driver's language has a value; the XPS driver clears a Cavrel device's media
// type, and its repeated rows act like one copy; the passwords the job-ticket rows name are
// secrets the listings hide.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../../../datamodel/datamodeldll/handlers/tests/media/MediaModel.h"
#include "BooleanFeatureRef.h"
#include "ConstraintRows.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "DeviceInterfaceTestAccess.h"
#include "DeviceModel.h"
#include "FeatureId.h"
#include "IConditionMkII.h"
#include "OptionCapability.h"
#include "OptionFeatureRef.h"
#include "SavedStateSecrets.h"
#include "TriggerStates.h"

namespace {

using namespace devicemodel;
using Access = DeviceInterfaceTestAccess;

constexpr LONG kEnvelopeSize = 6441;  // na-number-10-envelope
constexpr LONG kJobType = 36, kSecureSaved = 38, kMediaType = 175, kSizeOption = 168, kMediaCol = 210,
               kEffectiveCol = 477;
constexpr LONG kNormalPrint = 7890, kSave = 7895, kTransparency = 6801, kEnvelope = 6806, kCardstock = 6822;
// The secure and saved jobs' password features: the job's password encryption, and the save
// context and password encryption of the saved job's information.
constexpr LONG kSecurePrint = 7891, kPersonalSaved = 7898, kSavedPrint = 7900;
constexpr LONG kJobPasswordEncryption = 639, kSaveDisposition = 202, kSaveInfo = 203, kSaveContext = 635,
               kSavePasswordEncryption = 641;
constexpr LONG kJobPassword = 638, kSavePassword = 640;
constexpr LONG kPublic = 8785, kPrivate = 8786, kMailbox = 8787, kSimpleEncryption = 8795;
// The driver's language, and the text and graphics features that rows 32 to 36 keep equal:
// the RGB, CMYK, spot and gray colour corrections of undefined source and the rendering intent.
constexpr LONG kDriverPdl = 231, kPdlPclXl = 7360, kPdlXps = 7364;
/// What rows 26 to 32 of the XPS driver's rules clear: a feature, in a collection or at the job
/// level, with a value the device offers for it.
struct XpsCleared {
  LONG collection, feature, value;
};
constexpr XpsCleared kXpsCleared[] = {{0, 717, 9621},   {0, 687, 9541}, {697, 699, 9546}, {0, 718, 9626},
                                      {857, 692, 9566}, {0, 117, 6002}, {0, 93, 5641}};
FeatureIdWithContext XpsPath(XpsCleared const& cleared) {
  return cleared.collection ? media_tests::Path({cleared.collection, cleared.feature})
                            : media_tests::Path({cleared.feature});
}
constexpr std::pair<LONG, LONG> kTextAndGraphics[] = {{125, 124}, {131, 130}, {295, 294}, {136, 137}, {128, 127}};
/// Two values each feature offers: srgb and automatic for the corrections, saturation and
/// perceptual for the intents.
std::vector<ValueId> CorrectionValues(LONG feature) {
  if (feature == 136 || feature == 137) return {V(6200), V(6203)};
  return {V(6012), V(6019)};
}

/// A data model whose device offers an envelope and two sheet sizes, the media types in the
/// effective media and the job types (of the stored-job types, `storedJob` alone), and whose
/// device interface (of `mapping`) adds its rows with `member` to the real engine.
class ActingModel {
 public:
  ActingModel(std::string const& mapping, std::vector<Access::RowSetMember> const& members, LONG storedJob = kSave) {
    media_tests::Device media;
    media.sizes = {media_tests::kLetter, media_tests::kA4, kEnvelopeSize};
    media.extra = [storedJob](ICapabilitiesIntegrator& caps) {
      FeatureIdWithContext const effective = media_tests::Path({kEffectiveCol, kMediaCol});
      caps.AddSupportedFeatures(effective, {F(kMediaType)}, true);
      caps.SetSupportedValues(media_tests::Path({kEffectiveCol, kMediaCol, kMediaType}),
                              {V(kTransparency), V(kEnvelope), V(kCardstock)}, false);
      caps.AddSupportedFeatures(FeatureIdWithContext(),
                                {F(kJobType), F(kSecureSaved), F(kJobPasswordEncryption), F(kSaveDisposition)}, true);
      DeclareJobTypeFeatures(caps, {kSecurePrint, storedJob});
      caps.SetSupportedValues(media_tests::Path({kJobPasswordEncryption}), {V(5001), V(kSimpleEncryption)}, false);
      caps.AddSupportedFeatures(media_tests::Path({kSaveDisposition}), {F(kSaveInfo)}, true);
      caps.AddSupportedFeatures(media_tests::Path({kSaveDisposition, kSaveInfo}),
                                {F(kSaveContext), F(kSavePasswordEncryption)}, true);
      caps.SetSupportedValues(media_tests::Path({kSaveDisposition, kSaveInfo, kSaveContext}),
                              {V(kPublic), V(kPrivate), V(kMailbox)}, false);
      caps.SetSupportedValues(media_tests::Path({kSaveDisposition, kSaveInfo, kSavePasswordEncryption}),
                              {V(5001), V(kSimpleEncryption)}, false);
      // The driver's language and the text and graphics colour corrections of rows 32 to 36.
      caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kDriverPdl)}, true);
      caps.SetSupportedValues(media_tests::Path({kDriverPdl}), {V(5001), V(kPdlPclXl), V(kPdlXps)}, false);
      // The features the XPS driver's rows 26 to 32 clear, and their repeats 36 to 42.
      for (XpsCleared const& cleared : kXpsCleared) {
        FeatureIdWithContext parent;
        if (cleared.collection) {
          caps.AddSupportedFeatures(FeatureIdWithContext(), {F(cleared.collection)}, true);
          parent = media_tests::Path({cleared.collection});
        }
        caps.AddSupportedFeatures(parent, {F(cleared.feature)}, true);
        caps.SetSupportedValues(XpsPath(cleared), {V(cleared.value)}, false);
      }
      for (auto const& [text, graphics] : kTextAndGraphics) {
        caps.AddSupportedFeatures(FeatureIdWithContext(), {F(text), F(graphics)}, true);
        for (LONG feature : {text, graphics})
          caps.SetSupportedValues(media_tests::Path({feature}), CorrectionValues(feature), false);
      }
    };
    media.integrate = [this, members](SourceDataIntegratorInterfaces& integrator) {
      integrator.GetDefaultSettings().GetOptionFeature(F(kJobType)).SetValue(V(kNormalPrint), true, false);
      for (XpsCleared const& cleared : kXpsCleared)
        integrator.GetDefaultSettings().GetOptionFeature(XpsPath(cleared)).SetValue(V(cleared.value), true, false);
      Access::BeginIntegration(*m_device, integrator);
      for (Access::RowSetMember member : members) (m_device.get()->*member)(integrator.GetConstraintsIntegrator());
    };
    m_model = std::make_unique<media_tests::MediaModel>(media);
    m_printer = std::make_unique<FixturePrinter>("Model: Fixture Model\n" + mapping, u"pclxl");
    m_product = std::make_unique<ProductData>(m_printer->Handle(), u"Fixture Model",
                                              ProductData::MODEL_TYPE_MODEL_NAME, CXString());
    m_device = std::make_unique<DeviceInterface>(m_printer->Name().c_str(), u"", m_printer->Handle(),
                                                 DeviceInterface::BIDI_NONE, 0, m_product.get(), nullptr, u"", u"");
    m_model->Populate();
  }

  OptionFeatureRef Option(FeatureIdWithContext const& path) { return m_model->Model().GetOptionFeature(path); }
  BooleanFeatureRef Boolean(FeatureIdWithContext const& path) { return m_model->Model().GetBooleanFeature(path); }
  LONG Value(FeatureIdWithContext const& path) { return Option(path).GetValue().GetValueEnum(); }
  /// Whether the value is among those the model offers for the feature now.
  bool Offers(FeatureIdWithContext const& path, LONG value) {
    std::unique_ptr<OptionCapability const> const caps = Option(path).GetOptionCapabilities();
    return caps && caps->ValueIsSupported(V(value));
  }
  void Set(FeatureIdWithContext const& path, LONG value) { Option(path).SetValue(V(value), true, false); }
  static FeatureIdWithContext EffectiveSize() { return media_tests::Path({kEffectiveCol, kMediaCol, kSizeOption}); }
  static FeatureIdWithContext EffectiveType() { return media_tests::Path({kEffectiveCol, kMediaCol, kMediaType}); }

  /// Whether the trigger of each row of the model's own constraints holds now in some context
  /// of the row (a row over a context set is a constraint per context), by origin.
  std::map<std::string, bool> Triggers() {
    return TriggersByOrigin(*m_model->Model().GetConstraintEngineMkII());
  }
  /// How many of the engine's constraints each origin made.
  std::map<std::string, int> ConstraintsByOrigin() {
    std::map<std::string, int> count;
    for (ConstraintMkII* constraint : m_model->Model().GetConstraintEngineMkII()->GetConstraints())
      ++count[tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(constraint->GetDebugOriginLocationString()))];
    return count;
  }

 private:
  std::unique_ptr<media_tests::MediaModel> m_model;
  std::unique_ptr<FixturePrinter> m_printer;
  std::unique_ptr<ProductData> m_product;
  std::unique_ptr<DeviceInterface> m_device;
};

// Each of B1 to B5 and U1 holds while the effective media's size is the envelope, and for no
// sheet size; B1 only while the job is not saved.
TEST(CommonCalledConstraintsAct, EachEnvelopeRowHoldsForTheEnvelopeSizeOnly) {
  struct Case {
    char const* origin;
    std::string mapping;
    Access::RowSetMember (*member)();
  } const cases[] = {
      {"EnvelopeSizeType#B1", "CONTROLLERFAMILY: G\nFAMPATH: QKBC\n", &Access::EnvelopeBidirectional},
      {"EnvelopeSizeType#B2", "CONTROLLERFAMILY: G\nFAMPATH: QKBD\n", &Access::EnvelopeBidirectional},
      {"EnvelopeSizeType#B3", "CONTROLLERFAMILY: G\nFAMPATH: QKBG\n", &Access::EnvelopeBidirectional},
      {"EnvelopeSizeType#B4", "CONTROLLERFAMILY: E\nFAMPATH: Z105\n", &Access::EnvelopeBidirectional},
      {"EnvelopeSizeType#B5", "CONTROLLERFAMILY: E\nFAMPATH: QKAE\n", &Access::EnvelopeBidirectional},
      {"EnvelopeSizeType#U1", "CONTROLLERFAMILY: E\nFAMPATH: QKAF\n", &Access::EnvelopeUnidirectional},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.origin);
    ActingModel model(c.mapping, {c.member()});
    for (LONG size : {media_tests::kLetter, kEnvelopeSize, media_tests::kA4}) {
      model.Set(ActingModel::EffectiveSize(), size);
      ASSERT_EQ(model.Value(ActingModel::EffectiveSize()), size);
      std::map<std::string, bool> const holds = model.Triggers();
      ASSERT_EQ(holds.count(c.origin), 1u);
      EXPECT_EQ(holds.at(c.origin), size == kEnvelopeSize) << size;
    }
  }
}

// An Olvarin QKBC envelope job prints on an envelope type: a normal job may not keep the
// transparency with the envelope size; a saved job may.
TEST(CommonCalledConstraintsAct, AnOlvarinEnvelopeJobIsRestrictedUnlessItIsSaved) {
  for (LONG jobType : {kNormalPrint, kSave}) {
    SCOPED_TRACE(jobType);
    ActingModel model("CONTROLLERFAMILY: G\nFAMPATH: QKBC\n", {Access::EnvelopeBidirectional()});
    model.Set(media_tests::Path({kJobType}), jobType);
    model.Set(ActingModel::EffectiveType(), kTransparency);
    model.Set(ActingModel::EffectiveSize(), kEnvelopeSize);
    bool const forbidden = model.Value(media_tests::Path({kJobType})) == kNormalPrint &&
                           model.Value(ActingModel::EffectiveSize()) == kEnvelopeSize &&
                           model.Value(ActingModel::EffectiveType()) == kTransparency;
    EXPECT_FALSE(forbidden);
    if (jobType == kSave) {
      EXPECT_EQ(model.Value(ActingModel::EffectiveType()), kTransparency);
      EXPECT_EQ(model.Value(ActingModel::EffectiveSize()), kEnvelopeSize);
    }
  }
}

// Rows 21 and 22 of the job-ticket rules: for a saved job the secure choice decides between
// clearing the save password and encrypting it; the normal-print rows stay off.
TEST(CommonCalledConstraintsAct, ASavedJobsPasswordRowsFollowTheSecureChoice) {
  for (bool secure : {false, true}) {
    SCOPED_TRACE(secure);
    ActingModel model("CONTROLLERFAMILY: G\nFAMPATH: QKBD\nZVTK_SUPPORT: 1.0\n", {Access::Zvtk()});
    model.Set(media_tests::Path({kJobType}), kSave);
    model.Boolean(media_tests::Path({kSecureSaved})).SetValue(secure);
    ASSERT_EQ(model.Value(media_tests::Path({kJobType})), kSave);
    std::map<std::string, bool> const holds = model.Triggers();
    EXPECT_TRUE(holds.at("CommonZVTK#19"));
    EXPECT_TRUE(holds.at("CommonZVTK#20"));
    EXPECT_EQ(holds.at("CommonZVTK#21"), !secure);
    EXPECT_EQ(holds.at("CommonZVTK#22"), secure);
    EXPECT_FALSE(holds.at("CommonZVTK#3"));
    EXPECT_FALSE(holds.at("CommonZVTK#27"));  // a saved job keeps its password
  }
}

// The secure and saved jobs' password rows over the job types, the secure choice and the save
// context: the triggers of rows 9, 18, 22 and 24 (a password encryption) and of rows 11, 16, 17,
// 21 and 25 to 27 (clearing what the job does not need) hold each only for its job type and
// context, the job type being one the device offers; a secure print gets its password encrypted,
// and a saved or personal saved job in the private context its save password.
TEST(CommonCalledConstraintsAct, TheSecureJobsPasswordRowsFollowTheJobTypeAndContext) {
  FeatureIdWithContext const saveContext = media_tests::Path({kSaveDisposition, kSaveInfo, kSaveContext});
  FeatureIdWithContext const saveEncryption = media_tests::Path({kSaveDisposition, kSaveInfo, kSavePasswordEncryption});
  struct Case {
    char const* name;
    LONG jobType;
    bool secure;
    LONG context;                    // 0: left as it is
    std::set<std::string> holding;   // of the rows below, those whose trigger holds
    LONG jobEncryption;              // the job's password encryption that follows
    LONG saveEncryption;             // the save password encryption that follows (0: not looked at)
  } const cases[] = {
      {"secure print", kSecurePrint, false, 0, {"9", "27"}, kSimpleEncryption, 0},
      {"save, not secure", kSave, false, 0, {"11", "21"}, 5001, 0},
      {"save, secure", kSave, true, 0, {"11", "22"}, 5001, 0},
      {"saved print, public", kSavedPrint, false, kPublic, {"11", "16", "17"}, 5001, 5001},
      {"saved print, private", kSavedPrint, false, kPrivate, {"11", "18"}, 5001, kSimpleEncryption},
      {"personal saved, private", kPersonalSaved, false, kPrivate, {"11", "24"}, 5001, kSimpleEncryption},
      {"personal saved, public", kPersonalSaved, false, kPublic, {"11", "25", "26"}, 5001, 5001},
      {"normal print", kNormalPrint, false, 0, {"11", "27"}, 5001, 0},
  };
  char const* const rows[] = {"9", "11", "16", "17", "18", "21", "22", "24", "25", "26", "27"};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    bool const stored = c.jobType == kSave || c.jobType == kSavedPrint || c.jobType == kPersonalSaved;
    ActingModel model("CONTROLLERFAMILY: G\nFAMPATH: QKBD\nZVTK_SUPPORT: 1.0\n", {Access::Zvtk()},
                      stored ? c.jobType : kSave);
    ASSERT_TRUE(model.Offers(media_tests::Path({kJobType}), c.jobType));
    model.Set(media_tests::Path({kJobType}), c.jobType);
    model.Boolean(media_tests::Path({kSecureSaved})).SetValue(c.secure);
    if (c.context != 0) model.Set(saveContext, c.context);
    ASSERT_EQ(model.Value(media_tests::Path({kJobType})), c.jobType);
    std::map<std::string, bool> const holds = model.Triggers();
    for (char const* row : rows) {
      std::string const origin = std::string("CommonZVTK#") + row;
      ASSERT_EQ(holds.count(origin), 1u) << origin;
      EXPECT_EQ(holds.at(origin), c.holding.count(row) == 1) << origin;
    }
    EXPECT_EQ(model.Value(media_tests::Path({kJobPasswordEncryption})), c.jobEncryption);
    if (c.saveEncryption != 0) {
      EXPECT_EQ(model.Value(saveEncryption), c.saveEncryption);
    }
  }
}

// Rows 32 to 36 of the job-ticket rules: while the driver's language has a value, each graphics
// feature takes the value of its text feature; without one they go their own ways.
TEST(CommonCalledConstraintsAct, TheGraphicsColourFollowsTheTextWhileTheDriverLanguageHasAValue) {
  for (bool language : {true, false}) {
    SCOPED_TRACE(language);
    ActingModel model("CONTROLLERFAMILY: G\nFAMPATH: QKBD\nZVTK_SUPPORT: 1.0\n", {Access::Zvtk()});
    if (language) model.Set(media_tests::Path({kDriverPdl}), kPdlPclXl);
    for (auto const& [text, graphics] : kTextAndGraphics) {
      SCOPED_TRACE(text);
      LONG const second = CorrectionValues(text)[1].GetValueEnum();
      model.Set(media_tests::Path({graphics}), CorrectionValues(text)[0].GetValueEnum());
      model.Set(media_tests::Path({text}), second);
      EXPECT_EQ(model.Value(media_tests::Path({graphics})) == second, language);
    }
  }
}

// The XPS driver on a Cavrel device clears the effective media type (row 2); on an Olvarin device
// row 1 keeps a transparency, one of the types it lists, instead.
TEST(CommonCalledConstraintsAct, TheXpsDriverOnACavrelDeviceClearsTheMediaType) {
  struct Case {
    char const* mapping;
    LONG expected;
  } const cases[] = {
      {"CONTROLLERFAMILY: E\nFAMPATH: QKAE\n", 5001},
      {"CONTROLLERFAMILY: G\nFAMPATH: QKBD\n", kTransparency},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.mapping);
    ActingModel model(c.mapping, {Access::Xps()});
    model.Set(ActingModel::EffectiveType(), kTransparency);
    ASSERT_EQ(model.Value(ActingModel::EffectiveType()), kTransparency);
    model.Set(media_tests::Path({kDriverPdl}), kPdlXps);
    ASSERT_EQ(model.Value(media_tests::Path({kDriverPdl})), kPdlXps);
    EXPECT_EQ(model.Value(ActingModel::EffectiveType()), c.expected);
  }
}

// Rows 36 to 42 repeat rows 26 to 32: a Cavrel device gets both copies, a Sorvik device outside the
// long path only the repeats, and the two act alike at every step: the XPS driver clears each
// feature and takes its value out of the offer, a value asked for again meets the same answer, and
// after leaving the driver the value is taken again.
TEST(CommonCalledConstraintsAct, TheRepeatedXpsRowsActLikeOnce) {
  struct Case {
    char const* mapping;
    int copies;
  } const cases[] = {
      {"CONTROLLERFAMILY: E\nFAMPATH: QKAE\n", 2},
      {"CONTROLLERFAMILY: H\nFAMPATH: QKBZ\n", 1},
  };
  std::vector<std::vector<std::string>> traces;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.mapping);
    ActingModel model(c.mapping, {Access::Xps()});
    std::map<std::string, int> const made = model.ConstraintsByOrigin();
    for (int row = 26; row <= 32; ++row) {
      EXPECT_EQ(made.count("XpsDriver#" + std::to_string(row)), c.copies == 2 ? 1u : 0u) << row;
      EXPECT_EQ(made.count("XpsDriver#" + std::to_string(row + 10)), 1u) << row + 10;
    }
    std::vector<std::string>& trace = traces.emplace_back();
    auto note = [&](char const* step) {
      for (XpsCleared const& cleared : kXpsCleared)
        trace.push_back(std::string(step) + " " + std::to_string(cleared.feature) + "=" +
                        std::to_string(model.Value(XpsPath(cleared))) +
                        (model.Offers(XpsPath(cleared), cleared.value) ? " offered" : ""));
    };
    model.Set(media_tests::Path({kDriverPdl}), kPdlXps);
    note("xps");
    for (XpsCleared const& cleared : kXpsCleared) {
      SCOPED_TRACE(cleared.feature);
      EXPECT_EQ(model.Value(XpsPath(cleared)), 5001);
      EXPECT_FALSE(model.Offers(XpsPath(cleared), cleared.value));
      model.Set(XpsPath(cleared), cleared.value);
    }
    note("asked again");
    model.Set(media_tests::Path({kDriverPdl}), kPdlPclXl);
    ASSERT_EQ(model.Value(media_tests::Path({kDriverPdl})), kPdlPclXl);
    for (XpsCleared const& cleared : kXpsCleared) {
      model.Set(XpsPath(cleared), cleared.value);
      EXPECT_EQ(model.Value(XpsPath(cleared)), cleared.value) << cleared.feature;
    }
    note("left");
  }
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[0], traces[1]);
}

// The job-ticket rows name two passwords, the job's and the saved job's, and set or clear their
// encryption. The listings of model settings and model states show every secret feature as
// "(hidden)" and no value of it: both passwords must be secrets, while each encryption is an
// option whose values are the names of methods, never a password.
TEST(CommonCalledConstraintsAct, ThePasswordRowsNameOnlySecretsAndEncryptionMethods) {
  std::set<LONG> passwords, encryptions;
  auto visit = [&](constraintrows::ConditionRecord const& condition) {
    for (LONG feature : condition.feature.path) {
      std::string const name =
          tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature))
                                                              .GetUniqueName()));
      if (name.size() >= 8 && name.compare(name.size() - 8, 8, "password") == 0) passwords.insert(feature);
      if (name.find("password-encryption") != std::string::npos) {
        encryptions.insert(feature);
        if (feature == condition.feature.path.back()) {
          EXPECT_EQ(condition.operand, constraintrows::OperandKind::Value) << name;
        }
      }
    }
  };
  for (constraintrows::RowRecord const& row : constraintrows::RowSet("CommonZVTK")) {
    for (auto const& condition : row.trigger) visit(condition);
    for (auto const& condition : row.target) visit(condition);
  }
  EXPECT_EQ(passwords, (std::set<LONG>{kJobPassword, kSavePassword}));
  EXPECT_EQ(encryptions, (std::set<LONG>{kJobPasswordEncryption, kSavePasswordEncryption}));
  for (LONG feature : passwords) EXPECT_TRUE(SavedStateSecrets::IsSecretFeature(feature)) << feature;
  for (LONG feature : encryptions) {
    EXPECT_FALSE(SavedStateSecrets::IsSecretFeature(feature)) << feature;
    EXPECT_EQ(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)).GetSyntax(), AttributeValue::AVTE_OPTION);
  }
}

// Rows 20 and 22 set members of the saved job's information: they act once that collection is
// in the job (here the user chose a save context first); a job without it has no member for
// them to set, and no other row sets or clears the save password encryption of a saved job.
TEST(CommonCalledConstraintsAct, ASecureSaveEncryptsTheSavePasswordOfTheJobsSaveInformation) {
  FeatureIdWithContext const saveContext = media_tests::Path({kSaveDisposition, kSaveInfo, kSaveContext});
  FeatureIdWithContext const saveEncryption = media_tests::Path({kSaveDisposition, kSaveInfo, kSavePasswordEncryption});
  struct Case {
    bool informationFirst, secure;
    LONG context, encryption;
  } const cases[] = {
      {true, true, kMailbox, kSimpleEncryption},
      {true, false, kMailbox, 5001},
      {false, true, 5001, 5001},  // no save information: nothing for rows 20 and 22 to set
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.informationFirst << " " << c.secure);
    ActingModel model("CONTROLLERFAMILY: G\nFAMPATH: QKBD\nZVTK_SUPPORT: 1.0\n", {Access::Zvtk()});
    model.Boolean(media_tests::Path({kSecureSaved})).SetValue(false);
    if (c.informationFirst) model.Set(saveContext, kPublic);
    ASSERT_EQ(model.Value(saveEncryption), 5001);
    model.Set(media_tests::Path({kJobType}), kSave);
    model.Boolean(media_tests::Path({kSecureSaved})).SetValue(c.secure);
    ASSERT_EQ(model.Value(media_tests::Path({kJobType})), kSave);
    EXPECT_EQ(model.Triggers().at("CommonZVTK#22"), c.secure);
    EXPECT_EQ(model.Value(saveContext), c.context);
    EXPECT_EQ(model.Value(saveEncryption), c.encryption);
  }
}

}  // namespace
