// ClientJobDataVerticalFeature: text items sent through the per-job data channel and kept in
// the job's parameter list; byte blocks kept in the list as Base64 text.
#include "ClientJobDataVerticalFeature.h"

ClientJobDataVerticalFeature::ClientJobDataVerticalFeature(HANDLE printer, HDC dc, DWORD jobId)
    : ClientJobDataReaderWriter(printer, jobId), m_channel(dc, printer) {}

bool ClientJobDataVerticalFeature::SetStringParameter(int id, CXString const& text) {
  AddToParameterList(id, text);
  return m_channel.SetJobDataString(id, text);
}

void ClientJobDataVerticalFeature::SetByteBufferParameter(ByteBuffer const& bytes) {
  AddToParameterList(kByteBufferItem, bytes);
}
