// JotfParseException: a job-ticket failure with its parse code, the code's name and type code.
#include "JotfParseException.h"

#include "TalmoUtilities.h"

namespace {

// The names of the parse codes 0 to 26.
constexpr WCHAR const* kCodeNames[] = {
    u"ILLEGAL_JOTFPARSE_EXCEPTION_CODE",
    u"XMLEXCEPTION_RAISED_DURING_PARSE",
    u"ERROR_REPORTED_DURING_PARSE",
    u"XMLEXCEPTION_RAISED_DURING_XML_GENERATION",
    u"HANDLEOUTPUT_METHOD_FAILED_IN_WRITECHARS",
    u"DOMEXCEPTION_DURING_NODE_CONVERSION",
    u"DOMEXCEPTION_DURING_NODE_CREATION",
    u"NO_CATEGORY_FOR_JOTF_ATTRIBUTE",
    u"NO_XML_SOURCE_BUFFER_SPECIFIED",
    u"NO_XML_OUTPUT_RECEIVER_SPECIFIED",
    u"REQUIRED_DTD_NOT_SPECIFIED",
    u"TYPE_OF_XML_DATA_NOT_SPECIFIED",
    u"READFILE_FAILED",
    u"FAILED_ALLOCATION_OF_XML_FILE_BUFFER",
    u"FAILED_GETFILESIZE_DURING_READ",
    u"FAILED_CREATFILE_DURING_READ",
    u"FILE_TO_READ_NOT_SPECIFIED",
    u"FAILED_CREATFILE_DURING_WRITE",
    u"FILE_TO_WRITE_NOT_SPECIFIED",
    u"WRITEFILE_FAILED",
    u"ATTEMPT_TO_INIT_JOXML_AFTER_TERMINATION",
    u"MULTIPLE_TERMINATION_OF_JOXML",
    u"XMLEXCEPTION_DURING_JOXML_INITIALIZATION",
    u"NULL_DOMDOC_OBJECT_RETURNED",
    u"COM_INITIALIZATION_FAILURE",
    u"PARSE_RESULTED_IN_EMPTY_DOM_DOCUMENT",
    u"NO_CATEGORY_FOR_VCDL_ATTRIBUTE",
};
constexpr int kCodeCount = static_cast<int>(sizeof kCodeNames / sizeof kCodeNames[0]);
static_assert(kCodeCount == 27, "parse codes 0 to 26");

}  // namespace

JotfParseException::JotfParseException(CXString const& message, CXString const& file, int line,
                                       CXString const& function, ExecutionContextStack const* stack, short code)
    : TalmoException(message, file, line, function, stack), m_code(code) {}

JotfParseException::JotfParseException(JotfParseException const& other) : TalmoException(other), m_code(other.m_code) {}

JotfParseException::~JotfParseException() = default;

JotfParseException::ExceptionCode JotfParseException::GetCode() const { return static_cast<ExceptionCode>(m_code); }

CXString JotfParseException::GetCodeString() const {
  if (m_code < 0 || m_code >= kCodeCount) return CXString(u"<Unknown code!!!>");
  return CXString(kCodeNames[m_code]);
}

CXString JotfParseException::GetExceptionTypeByNumericCode() const {
  return TalmoUtilities::SafeFormatString(u"001:%03d", static_cast<int>(m_code));
}

JotfParseException GetJotfParseException(CXString const& message, CXString const& file, int line,
                                         CXString const& function, ExecutionContextStack const* stack, short code) {
  return JotfParseException(message, file, line, function, stack, code);
}
