// ClientJobDataVerticalFeature: a job's client job data, each text item stored both for the
// rendering side (through the per-job data channel) and in the job's parameter list.
#pragma once

#include "ByteBuffer.h"
#include "CXString.h"
#include "ClientJobDataReaderWriter.h"
#include "VirtualizedPDevJobDataMgr.h"
#include "tlmwin/types.h"

/// The client job data of one job on one device context. The parameter list reaches the job
/// only at CommitAdditions; the channel's items are stored at once. Used by one thread.
class ClientJobDataVerticalFeature : public ClientJobDataReaderWriter {
 public:
  /// The item that carries a byte block, as Base64 text.
  static constexpr int kByteBufferItem = 43;

  /// Reads the job's parameter list; a null `dc` stores the list only.
  ClientJobDataVerticalFeature(HANDLE printer, HDC dc, DWORD jobId);

  /// Stores text item `id` through the channel and in the parameter list; false when the
  /// channel refused it (the list has it all the same).
  bool SetStringParameter(int id, CXString const& text);
  /// Puts `bytes` into the parameter list as Base64 text under item 43.
  void SetByteBufferParameter(ByteBuffer const& bytes);
  /// Stores a secret text item (a passcode, an accounting value): the rendering side gets it
  /// through the channel, while the parameter list, which every user of the queue can read,
  /// holds it only sealed for the calling user (the job's owner). False when the channel
  /// refused it or the system would not seal it (the list then holds nothing for it).
  bool SetSecretStringParameter(int id, CXString const& text);
  /// The secret text item `id` of `list`, opened for the calling user; false and an empty text
  /// when there is none, or when it is damaged, in the clear or sealed for another user.
  static bool GetSecretStringParameter(ClientJobDataReaderWriter const& list, int id, CXString& text);

 private:
  VirtualizedPDevJobDataMgr m_channel;
};
