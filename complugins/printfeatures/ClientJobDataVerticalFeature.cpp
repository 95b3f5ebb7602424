// ClientJobDataVerticalFeature: text items sent through the per-job data channel and kept in
// the job's parameter list; byte blocks kept in the list as Base64 text.
#include "ClientJobDataVerticalFeature.h"

#include "DataEncrypter.h"
#include "TalmoException.h"

// Keeps a job's text items in two places, the inherited parameter list and a data channel opened
// on the same printer and context. Byte blocks go to the list alone, while secret text goes to the
// list sealed and to the channel as given. Nothing here calls CommitAdditions, so the caller must
// do so for the list to reach the job.
ClientJobDataVerticalFeature::ClientJobDataVerticalFeature(HANDLE printer, HDC dc, DWORD jobId)
    : ClientJobDataReaderWriter(printer, jobId), m_channel(dc, printer) {}

bool ClientJobDataVerticalFeature::SetStringParameter(int id, CXString const& text) {
  AddToParameterList(id, text);
  return m_channel.SetJobDataString(id, text);
}

void ClientJobDataVerticalFeature::SetByteBufferParameter(ByteBuffer const& bytes) {
  AddToParameterList(kByteBufferItem, bytes);
}

bool ClientJobDataVerticalFeature::SetSecretStringParameter(int id, CXString const& text) {
  ByteBuffer sealed;
  try {
    // Sealing runs before either store, so a failure leaves both the list and the channel without
    // the item.
    sealed = DataEncrypter::EncryptString(text);
  } catch (TalmoException const&) {
    return false;
  }
  AddToParameterList(id, sealed);
  return m_channel.SetJobDataString(id, text);
}

bool ClientJobDataVerticalFeature::GetSecretStringParameter(ClientJobDataReaderWriter const& list, int id,
                                                            CXString& text) {
  text = CXString();
  ByteBuffer sealed;
  if (!list.GetByteBufferFromParameterList(id, sealed) || sealed.empty()) return false;
  try {
    text = DataEncrypter::DecryptString(sealed);
  } catch (TalmoException const&) {
    text = CXString();
    return false;
  }
  return true;
}
