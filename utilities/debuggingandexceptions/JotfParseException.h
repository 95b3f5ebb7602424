// JotfParseException: a failure while a job ticket is parsed or generated, with the step that failed.
#pragma once

#include "CXString.h"
#include "ExecutionContextStack.h"
#include "TalmoException.h"

/// A job-ticket failure. Its type code is "001:" followed by the parse code in three digits.
class JotfParseException : public TalmoException {
 public:
  /// The step that failed.
  enum ExceptionCode : short {
    ILLEGAL_JOTFPARSE_EXCEPTION_CODE = 0,
    XMLEXCEPTION_RAISED_DURING_PARSE = 1,
    ERROR_REPORTED_DURING_PARSE = 2,
    XMLEXCEPTION_RAISED_DURING_XML_GENERATION = 3,
    HANDLEOUTPUT_METHOD_FAILED_IN_WRITECHARS = 4,
    DOMEXCEPTION_DURING_NODE_CONVERSION = 5,
    DOMEXCEPTION_DURING_NODE_CREATION = 6,
    NO_CATEGORY_FOR_JOTF_ATTRIBUTE = 7,
    NO_XML_SOURCE_BUFFER_SPECIFIED = 8,
    NO_XML_OUTPUT_RECEIVER_SPECIFIED = 9,
    REQUIRED_DTD_NOT_SPECIFIED = 10,
    TYPE_OF_XML_DATA_NOT_SPECIFIED = 11,
    READFILE_FAILED = 12,
    FAILED_ALLOCATION_OF_XML_FILE_BUFFER = 13,
    FAILED_GETFILESIZE_DURING_READ = 14,
    FAILED_CREATFILE_DURING_READ = 15,
    FILE_TO_READ_NOT_SPECIFIED = 16,
    FAILED_CREATFILE_DURING_WRITE = 17,
    FILE_TO_WRITE_NOT_SPECIFIED = 18,
    WRITEFILE_FAILED = 19,
    ATTEMPT_TO_INIT_JOXML_AFTER_TERMINATION = 20,
    MULTIPLE_TERMINATION_OF_JOXML = 21,
    XMLEXCEPTION_DURING_JOXML_INITIALIZATION = 22,
    NULL_DOMDOC_OBJECT_RETURNED = 23,
    COM_INITIALIZATION_FAILURE = 24,
    PARSE_RESULTED_IN_EMPTY_DOM_DOCUMENT = 25,
    NO_CATEGORY_FOR_VCDL_ATTRIBUTE = 26,
  };

  JotfParseException(CXString const& message, CXString const& file, int line, CXString const& function,
                     ExecutionContextStack const* stack, short code);
  JotfParseException(JotfParseException const& other);
  ~JotfParseException() override;

  ExceptionCode GetCode() const;
  /// The name of the code ("READFILE_FAILED"), or "<Unknown code!!!>" for a code outside the table.
  CXString GetCodeString() const;
  CXString GetExceptionTypeByNumericCode() const override;

 private:
  short m_code;
};

/// A new JotfParseException made like its constructor.
JotfParseException GetJotfParseException(CXString const& message, CXString const& file, int line,
                                         CXString const& function, ExecutionContextStack const* stack, short code);
