# The product-string tables of libtlmbase: TSV files turned into one C++ source at build time by
# tools/GenerateProductStringTables.py. Every <table>.tsv of productStrings/ is the table of that name.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(generator ${PROJECT_SOURCE_DIR}/tools/GenerateProductStringTables.py)
file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/productStrings/*.tsv)
set(tables "")
foreach(file ${files})
  get_filename_component(slot ${file} NAME_WE)
  list(APPEND tables "${slot}=${file}")
endforeach()
set(output ${CMAKE_CURRENT_BINARY_DIR}/tlmbase_ProductStringTables.cpp)
add_custom_command(
  OUTPUT ${output}
  COMMAND Python3::Interpreter ${generator} --output ${output} ${tables}
  DEPENDS ${generator} ${PROJECT_SOURCE_DIR}/tools/tsvtables.py ${files}
  COMMENT "Generating the product-string tables of tlmbase"
  VERBATIM)
target_sources(tlmbase PRIVATE ${output})
