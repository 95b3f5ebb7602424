// AttributeBytesReaderWriter: its out-of-line destructor, which anchors the class in this library.
#include "AttributeBytesReaderWriter.h"

AttributeBytesReaderWriter::~AttributeBytesReaderWriter() = default;
