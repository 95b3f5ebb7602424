// The interface ids of the XPS print filter pipeline. The filter's own id is the published one;
// the others are this layer's, since nothing here meets another implementation of them.
#include "tlmwin/xpsfilter.h"

namespace {
constexpr IID LayerId(unsigned short n) {
  return {0x7A1C0E00u + n, 0x5B3D, 0x4F6E, {0x9A, 0x10, 0x54, 0x4C, 0x4D, 0x58, 0x50, 0x53}};
}
}  // namespace

const IID IID_IPrintReadStream = LayerId(1);
const IID IID_IPrintWriteStream = LayerId(2);
const IID IID_IPrintReadStreamFactory = LayerId(3);
const IID IID_IPartBase = LayerId(4);
const IID IID_IPartPrintTicket = LayerId(5);
const IID IID_IFixedPage = LayerId(6);
const IID IID_IFixedDocument = LayerId(7);
const IID IID_IFixedDocumentSequence = LayerId(8);
const IID IID_IXpsDocument = LayerId(9);
const IID IID_IXpsDocumentProvider = LayerId(10);
const IID IID_IXpsDocumentConsumer = LayerId(11);
const IID IID_IPrintPipelinePropertyBag = LayerId(12);
const IID IID_IInterFilterCommunicator = LayerId(13);
const IID IID_IPrintPipelineManagerControl = LayerId(14);
const IID IID_IPartFont = LayerId(15);
const IID IID_IPartImage = LayerId(16);
const IID IID_IXpsPartIterator = LayerId(17);
const IID IID_IPrintPipelineFilter = {0xCDB62FC0, 0x8BED, 0x434E, {0x86, 0xFB, 0xA2, 0xCA, 0xE5, 0x5F, 0x19, 0xEA}};
