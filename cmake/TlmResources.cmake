# Resources embedded into libraries and programs (string tables and binary resources generated from
# TSV tables), and the version records the build writes beside each built file.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(TLM_RESOURCE_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/../platform/resources/GenerateResources.py)
set(TLM_RESOURCE_INCLUDE_DIR ${CMAKE_CURRENT_LIST_DIR}/../platform/include)

# tlm_embed_resources(target [STRINGS table.tsv ...] [BINARY table.tsv ...] [LANGUAGE 1033]
#                     [BINARY_ROOT folder] [DEPENDS target ...])
# Adds the tables of one language to the target's resources; call it once per language. The
# tables are turned into one generated source of the target, which exports the resource directory
# that LoadStringW and FindResourceW read. Relative files of a binary table are found beside the
# table, or below BINARY_ROOT; DEPENDS names targets that produce such files. Call it in the
# folder that defines the target.
function(tlm_embed_resources target)
  cmake_parse_arguments(ARG "" "LANGUAGE;BINARY_ROOT" "STRINGS;BINARY;DEPENDS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tlm_embed_resources(${target}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_STRINGS AND NOT ARG_BINARY)
    message(FATAL_ERROR "tlm_embed_resources(${target}): no STRINGS or BINARY table given")
  endif()
  if(NOT DEFINED ARG_LANGUAGE)
    set(ARG_LANGUAGE 1033)
  endif()
  if(NOT ARG_LANGUAGE MATCHES "^[0-9]+$" OR ARG_LANGUAGE GREATER 65535)
    message(FATAL_ERROR "tlm_embed_resources(${target}): LANGUAGE must be a number from 0 to 65535")
  endif()
  set(root "")
  if(ARG_BINARY_ROOT)
    get_filename_component(root "${ARG_BINARY_ROOT}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()

  set(rows "")
  foreach(table ${ARG_STRINGS})
    get_filename_component(path "${table}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND rows "strings\t${ARG_LANGUAGE}\t\t${path}")
  endforeach()
  foreach(table ${ARG_BINARY})
    get_filename_component(path "${table}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND rows "binary\t${ARG_LANGUAGE}\t${root}\t${path}")
  endforeach()
  set_property(TARGET ${target} APPEND PROPERTY TLM_RESOURCE_TABLES ${rows})

  get_property(generated TARGET ${target} PROPERTY TLM_RESOURCE_SOURCE)
  if(NOT generated)
    set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
    set(list ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.tables)
    # Written when the build is generated, so every call of this function has been seen.
    file(GENERATE OUTPUT ${list} CONTENT "$<JOIN:$<TARGET_PROPERTY:${target},TLM_RESOURCE_TABLES>,\n>\n")
    add_custom_command(
      OUTPUT ${generated}
      COMMAND Python3::Interpreter ${TLM_RESOURCE_GENERATOR} --tables ${list} --output ${generated}
              --depfile ${generated}.d
      DEPENDS ${TLM_RESOURCE_GENERATOR} ${list}
      DEPFILE ${generated}.d
      COMMENT "Generating the resources of ${target}"
      VERBATIM)
    target_sources(${target} PRIVATE ${generated})
    target_include_directories(${target} PRIVATE ${TLM_RESOURCE_INCLUDE_DIR})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      # The layer finds a program's resources through its exported symbols.
      set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
    endif()
    set_property(TARGET ${target} PROPERTY TLM_RESOURCE_SOURCE ${generated})
  endif()
  if(ARG_DEPENDS)
    add_dependencies(${target} ${ARG_DEPENDS})
  endif()
endfunction()

# tlm_version_record(target VERSION 1.0.0.1 DESCRIPTION text [PRODUCT_VERSION 1.0.0.1]
#                    [PRODUCT_NAME text] [COMPANY text] [INTERNAL_NAME name] [ORIGINAL_FILENAME name])
# Writes the version record "<file>.version" beside the target's file whenever the target is built;
# GetFileVersionInfoW and VerQueryValueW answer from it. May be called from any folder.
function(tlm_version_record target)
  cmake_parse_arguments(ARG ""
    "VERSION;PRODUCT_VERSION;DESCRIPTION;PRODUCT_NAME;COMPANY;INTERNAL_NAME;ORIGINAL_FILENAME" "" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tlm_version_record(${target}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "tlm_version_record: ${target} is not a target")
  endif()
  if(NOT ARG_VERSION OR NOT DEFINED ARG_DESCRIPTION)
    message(FATAL_ERROR "tlm_version_record(${target}): VERSION and DESCRIPTION are required")
  endif()
  if(NOT ARG_PRODUCT_VERSION)
    set(ARG_PRODUCT_VERSION ${ARG_VERSION})
  endif()
  foreach(version ${ARG_VERSION} ${ARG_PRODUCT_VERSION})
    if(NOT version MATCHES "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?$")
      message(FATAL_ERROR "tlm_version_record(${target}): ${version} is not a version a.b.c.d")
    endif()
    string(REPLACE "." ";" parts ${version})
    foreach(part ${parts})
      if(part GREATER 65535)
        message(FATAL_ERROR "tlm_version_record(${target}): each part of ${version} is at most 65535")
      endif()
    endforeach()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(file_type 1)
    set(windows_name ${target}.exe)
  else()
    set(file_type 2)
    set(windows_name ${target}.dll)
  endif()
  if(NOT DEFINED ARG_COMPANY)
    set(ARG_COMPANY "Talmo")
  endif()
  if(NOT DEFINED ARG_PRODUCT_NAME)
    set(ARG_PRODUCT_NAME "Talmo Printer Driver")
  endif()
  if(NOT DEFINED ARG_INTERNAL_NAME)
    set(ARG_INTERNAL_NAME ${target})
  endif()
  if(NOT DEFINED ARG_ORIGINAL_FILENAME)
    set(ARG_ORIGINAL_FILENAME ${windows_name})
  endif()
  foreach(text ARG_DESCRIPTION ARG_PRODUCT_NAME ARG_COMPANY ARG_INTERNAL_NAME ARG_ORIGINAL_FILENAME)
    if(${text} MATCHES "[\r\n]")
      message(FATAL_ERROR "tlm_version_record(${target}): ${text} must be one line")
    endif()
  endforeach()

  set(content "# Version information of ${windows_name}, written by the build.\n")
  string(APPEND content "[fixed]\nFileVersion = ${ARG_VERSION}\nProductVersion = ${ARG_PRODUCT_VERSION}\n")
  string(APPEND content "FileType = ${file_type}\n")
  string(APPEND content "[translation]\nLanguage = 0x0409\nCodePage = 1200\n")
  string(APPEND content "[strings]\nCompanyName = ${ARG_COMPANY}\nFileDescription = ${ARG_DESCRIPTION}\n")
  string(APPEND content "FileVersion = ${ARG_VERSION}\nInternalName = ${ARG_INTERNAL_NAME}\n")
  string(APPEND content "OriginalFilename = ${ARG_ORIGINAL_FILENAME}\nProductName = ${ARG_PRODUCT_NAME}\n")
  string(APPEND content "ProductVersion = ${ARG_PRODUCT_VERSION}\n")
  set(template ${CMAKE_CURRENT_BINARY_DIR}/${target}.version.in)
  set(old "")
  if(EXISTS ${template})
    file(READ ${template} old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE ${template} "${content}")
  endif()
  # The record's own path depends on the target, which an OUTPUT may not name: a stamp stands in.
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.version.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E copy ${template} $<TARGET_FILE:${target}>.version
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${template} ${target}
    COMMENT "Writing the version record of ${target}"
    VERBATIM)
  add_custom_target(${target}_version_record ALL DEPENDS ${stamp})
endfunction()

# The version records of every deliverable of the package. Runs once, at the end of the top-level
# folder (deferred below), or earlier when called there explicitly.
function(tlm_version_records_for_deliverables)
  get_property(done GLOBAL PROPERTY TLM_VERSION_RECORDS_DONE)
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY TLM_VERSION_RECORDS_DONE TRUE)
  set(version ${PROJECT_VERSION})
  string(REPLACE "." ";" parts ${version})
  list(LENGTH parts count)
  while(count LESS 4)
    string(APPEND version ".0")
    math(EXPR count "${count} + 1")
  endwhile()
  set(descriptions
    tlmbase "Talmo printer driver core library"
    tlmmodel "Talmo printer driver data model"
    tlmnetlink "Talmo printer driver network communications"
    tlmticketdoc "Talmo printer driver print ticket documents"
    tlmticketprov "Talmo printer driver print ticket provider"
    tlmflow "Talmo printer driver workflow"
    tlmplug "Talmo printer driver plug-in"
    tlmfaxbook "Talmo fax phonebook editor")
  list(LENGTH descriptions length)
  math(EXPR last "${length} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET descriptions ${i} target)
    list(GET descriptions ${j} description)
    if(TARGET ${target})
      tlm_version_record(${target} VERSION ${version} DESCRIPTION "${description}")
    endif()
  endforeach()
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tlm_version_records_for_deliverables)
