// The client's data added to the private DEVMODE before a merge: the public fields merged in, the
// remembered passcode sealed into the document properties, the user's name and the first
// network's address, the capabilities' list, and nothing for a DEVMODE without attribute state
// or a state that would no longer fit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "DataEncrypter.h"
#include "MSDeviceCapabilities.h"
#include "MsFeatureManager.h"
#include "NetworkInterfaces.h"
#include "PasscodeDatabase.h"
#include "PersistentAttributes.h"
#include "ProductData.h"
#include "SavedStateSecrets.h"
#include "TempRoot.h"
#include "User.h"
#include "XDevmode.h"

namespace {

constexpr std::uint64_t kPcl = 0x40;
constexpr LONG kJobType = 36, kJobPassword = 638, kSecurePrint = 7891;
constexpr char kPasscode[] = "864209";
// The base driver's own part in front of ours; the offset of ours is kept at its byte 114.
constexpr WORD kBaseDriverPart = 120;

// A DEVMODE with the plug-in's private part, and a second public DEVMODE the application changed.
struct ClientFixture {
  ClientFixture()
      : bytes(sizeof(DEVMODEW) + kBaseDriverPart + XDevmode::kOemDevmodeSize, 0), application(sizeof(DEVMODEW), 0) {
    Dm()->dmSize = sizeof(DEVMODEW);
    Dm()->dmDriverExtra = static_cast<WORD>(kBaseDriverPart + XDevmode::kOemDevmodeSize);
    Dm()->dmCopies = 1;
    std::memcpy(bytes.data() + sizeof(DEVMODEW) + 114, &kBaseDriverPart, 2);
    XDevmode::ClearOemDevmode(bytes.data() + sizeof(DEVMODEW) + kBaseDriverPart);
    xdevmode.AttachDevmode(Dm());
    auto* changed = reinterpret_cast<DEVMODEW*>(application.data());
    changed->dmSize = sizeof(DEVMODEW);
    changed->dmFields = DM_COPIES;
    changed->dmCopies = 7;
  }
  DEVMODEW* Dm() { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
  DEVMODEW* Application() { return reinterpret_cast<DEVMODEW*>(application.data()); }
  std::unique_ptr<MsFeatureManager> Manager() {
    return std::make_unique<MsFeatureManager>(
        nullptr,
        std::make_unique<MsDevmodeUsingReverseEngineering>(nullptr, Application(), MsDevmodeBase::DriverWords{kPcl, 0, 0}, 5),
        &xdevmode, nullptr);
  }
  /// Stores the name spaces as the attribute state, as the DEVMODE carries them.
  void SetState(AttributeBytesNameSpaces const& nameSpaces) {
    xdevmode.SetPropertyBagValue(XDevmode::kPropertyAttributeState,
                                 PersistentAttributes(nameSpaces).GetPersistentAttributesState());
    ASSERT_TRUE(xdevmode.WritePropertyBag());
  }
  /// The name spaces as a fresh reader of the DEVMODE's bytes finds them.
  AttributeBytesNameSpaces StoredState() {
    XDevmode reader(Dm());
    SharedPtr<ByteBuffer> state = reader.GetPropertyBagValue(XDevmode::kPropertyAttributeState);
    if (!state.Get()) return AttributeBytesNameSpaces();
    return PersistentAttributes(*state.Get(), false, nullptr).GetAttributeBytesNameSpaces();
  }
  CXString StoredText(WORD id) {
    XDevmode reader(Dm());
    CXString text;
    reader.GetStringPropertyValue(id, text);
    return text;
  }

  tlm::testing::TempRoot root;
  std::vector<BYTE> bytes, application;
  XDevmode xdevmode;
};

AttributeBytesRawList RawOf(AttributeBytesIndexedList const& list) {
  AttributeBytesRawList raw;
  raw.ImportFromIndexedList(list);
  return raw;
}

AttributeBytesIndexedList ListOf(AttributeBytesNameSpaces const& nameSpaces, AttributeBytesNameSpacesId const& id) {
  AttributeBytesRawList raw;
  AttributeBytesIndexedList list;
  if (!nameSpaces.Exists(id)) return list;
  nameSpaces.GetNameSpaceAttributes(id, raw);
  list.ImportFromRawList(raw);
  return list;
}

bool Holds(ByteBuffer const& bytes, std::string const& text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// Capabilities that keep one record of their own.
class RecordingCapabilities : public MSDeviceCapabilities {
 public:
  void FillDeviceCapabilitiesList(AttributeBytesIndexedList& list) const override {
    list.SetAttributeBytes(AttributeBytesFeatureId(4711), AttributeBytesStringValue(CXString(u"forms")));
  }
};

TEST(ClientDataTest, TheClientsDataReachesThePrivateDevmode) {
  ClientFixture f;
  User user(u"PrinterDriver");
  ASSERT_TRUE(user.StoreUserDataBytesInRegistry(u"UserPreferenceVerticalFeature", u"PasscodeDatabase", false,
                                                PasscodeDatabase::Write({{0, u"", DataEncrypter::EncryptString(u"864209")}}),
                                                true));
  ASSERT_TRUE(user.StoreUserDataLongInRegistry(u"UserPreferenceVerticalFeature", u"PasscodeManagement", false, 0, true));
  AttributeBytesIndexedList document;
  document.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(kJobType), AttributeBytesOptionValue(AttributeBytesValueId(kSecurePrint))));
  document.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(kJobPassword), AttributeBytesDataBlobValue(ByteBuffer())));
  AttributeBytesNameSpaces nameSpaces;
  nameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(), RawOf(document));
  f.SetState(nameSpaces);

  RecordingCapabilities capabilities;
  ProductData product;
  f.Manager()->AddClientDataToPrivateDm(&capabilities, &product, nullptr, nullptr);

  EXPECT_EQ(f.Dm()->dmCopies, 7) << "the public fields merged in";
  AttributeBytesNameSpaces const stored = f.StoredState();
  AttributeBytesIndexedList const documentAfter = ListOf(stored, PersistentAttributes::GetDataModelDocPropNameSpaceId());
  ByteBuffer sealed;
  documentAfter.GetDataBlobValue(AttributeBytesFeatureId(kJobPassword), sealed, nullptr);
  EXPECT_FALSE(sealed.empty());
  EXPECT_FALSE(Holds(sealed, kPasscode)) << "no passcode in the clear";
  AttributeBytesIndexedList opened;
  opened.ImportFromRawList(SavedStateSecrets::Unseal(RawOf(documentAfter)));
  ByteBuffer open;
  opened.GetDataBlobValue(AttributeBytesFeatureId(kJobPassword), open, nullptr);
  EXPECT_TRUE(Holds(open, kPasscode));
  EXPECT_EQ(ListOf(stored, PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId())
                .GetStringValue(AttributeBytesFeatureId(4711), nullptr),
            CXString(u"forms"));
  EXPECT_EQ(f.StoredText(XDevmode::kPropertyUserName), User::GetUserNameW());
  std::vector<_NetworkAttributes> const networks = NetworkInterfaces::GetInterfaces();
  EXPECT_EQ(f.StoredText(XDevmode::kPropertyNetworkInterface), networks.empty() ? CXString() : networks.front().Address);
}

// Without an attribute state only the public fields are merged; a state that would outgrow its
// place stays as it was, while the names are still added.
TEST(ClientDataTest, NoStateGetsNothingAndAStateTooLargeStaysAsItWas) {
  {
    ClientFixture f;
    f.Manager()->AddClientDataToPrivateDm(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(f.Dm()->dmCopies, 7);
    XDevmode reader(f.Dm());
    EXPECT_TRUE(reader.GetPropertyIds().empty());
  }
  ClientFixture f;
  // Incompressible bytes, just within the limit: the capabilities' record tips it over.
  AttributeBytesIndexedList document;
  std::vector<BYTE> noise(5200);
  std::uint32_t seed = 12345;
  for (BYTE& b : noise) b = static_cast<BYTE>((seed = seed * 1103515245 + 12345) >> 24);
  document.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(999), AttributeBytesDataBlobValue(ByteBuffer(noise.begin(), noise.end()))));
  AttributeBytesNameSpaces nameSpaces;
  nameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(), RawOf(document));
  f.SetState(nameSpaces);
  SharedPtr<ByteBuffer> before = XDevmode(f.Dm()).GetPropertyBagValue(XDevmode::kPropertyAttributeState);
  ASSERT_TRUE(before.Get());
  class Large : public MSDeviceCapabilities {
   public:
    void FillDeviceCapabilitiesList(AttributeBytesIndexedList& list) const override {
      std::vector<BYTE> more(400);
      std::uint32_t s = 777;
      for (BYTE& b : more) b = static_cast<BYTE>((s = s * 1103515245 + 12345) >> 24);
      list.SetAttributeBytes(AttributeBytesFeatureId(4712), AttributeBytesDataBlobValue(ByteBuffer(more.begin(), more.end())));
    }
  } large;
  f.Manager()->AddClientDataToPrivateDm(&large, nullptr, nullptr, nullptr);
  SharedPtr<ByteBuffer> after = XDevmode(f.Dm()).GetPropertyBagValue(XDevmode::kPropertyAttributeState);
  ASSERT_TRUE(after.Get());
  EXPECT_EQ(*after.Get(), *before.Get());
  EXPECT_EQ(f.StoredText(XDevmode::kPropertyUserName), User::GetUserNameW());
}

}  // namespace
