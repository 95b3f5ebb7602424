# The PCL XL emitter's tags: watermark/tables/PclXlTags.tsv turned into a header at build time by
# tools/GeneratePclXlTags.py; the emitter and the tests' stream reader include it.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(pclxl_generator ${PROJECT_SOURCE_DIR}/tools/GeneratePclXlTags.py)
set(pclxl_table ${CMAKE_CURRENT_LIST_DIR}/PclXlTags.tsv)
set(pclxl_folder ${CMAKE_CURRENT_BINARY_DIR}/pclxl)
set(pclxl_header ${pclxl_folder}/PclXlTags.h)
file(MAKE_DIRECTORY ${pclxl_folder})
add_custom_command(
  OUTPUT ${pclxl_header}
  COMMAND Python3::Interpreter ${pclxl_generator} --output ${pclxl_header} ${pclxl_table}
  DEPENDS ${pclxl_generator} ${PROJECT_SOURCE_DIR}/tools/tsvtables.py ${pclxl_table}
  COMMENT "Generating the PCL XL tags of tlmbase"
  VERBATIM)
add_custom_target(tlmbase_pclxl_tags DEPENDS ${pclxl_header})
add_dependencies(tlmbase tlmbase_pclxl_tags)
target_sources(tlmbase PRIVATE ${pclxl_header})
target_include_directories(tlmbase PUBLIC ${pclxl_folder})
