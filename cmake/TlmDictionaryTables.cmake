# The data model's dictionary tables: TSV files turned into one C++ source per dictionary at build
# time by tools/GenerateDictionaryTables.py.

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TLM_DICTIONARY_TABLE_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/GenerateDictionaryTables.py)
set(TLM_TSV_TABLES_MODULE ${CMAKE_CURRENT_LIST_DIR}/../tools/tsvtables.py)

# tlm_dictionary_tables(target KIND feature|value|capability FUNCTION name FOLDER folder
#                       [ENUMERATORS file])
# Every <table>.tsv of the folder is the dictionary's table of that name (core.tsv, media.tsv,
# deprecated.tsv ...); tables without a file are empty. The generated source defines FUNCTION,
# which answers the tables, and is added to the target. With ENUMERATORS the enumerators of the
# feature or value enums are written to that file too (a path in the build tree).
function(tlm_dictionary_tables target)
  cmake_parse_arguments(ARG "" "KIND;FUNCTION;FOLDER;ENUMERATORS" "" ${ARGN})
  if(NOT ARG_KIND OR NOT ARG_FUNCTION OR NOT ARG_FOLDER)
    message(FATAL_ERROR "tlm_dictionary_tables(${target}): KIND, FUNCTION and FOLDER are required")
  endif()
  get_filename_component(folder "${ARG_FOLDER}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB files CONFIGURE_DEPENDS ${folder}/*.tsv)
  set(tables "")
  foreach(file ${files})
    get_filename_component(slot ${file} NAME_WE)
    list(APPEND tables "${slot}=${file}")
  endforeach()
  string(MAKE_C_IDENTIFIER "${ARG_FUNCTION}" stem)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}.cpp)
  set(outputs ${output})
  set(enumerators "")
  if(ARG_ENUMERATORS)
    list(APPEND outputs ${ARG_ENUMERATORS})
    set(enumerators --enumerators ${ARG_ENUMERATORS})
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND Python3::Interpreter ${TLM_DICTIONARY_TABLE_GENERATOR} --kind ${ARG_KIND} --function ${ARG_FUNCTION}
            --output ${output} ${enumerators} ${tables}
    DEPENDS ${TLM_DICTIONARY_TABLE_GENERATOR} ${TLM_TSV_TABLES_MODULE} ${files}
    COMMENT "Generating the ${ARG_KIND} dictionary tables of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${outputs})
endfunction()
