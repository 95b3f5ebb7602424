# LDAP area: wldap32 over OpenLDAP's libldap, the directory settings of the host profile and the
# network-awareness query; ADSI (ActiveDS.dll, loaded by name) over the same calls. The libldap
# side is libtlmplatform_ldap.so, opened on the first connection.
find_library(TLM_LDAP_LIBRARY ldap REQUIRED)
find_library(TLM_LBER_LIBRARY lber REQUIRED)
tlm_platform_area(ldap
  SOURCES LdapClient.cpp Wldap32.cpp DirectoryProfile.cpp AdsiGuids.cpp
  MODULE_SOURCES LdapSession.cpp
  MODULE_LIBS ${TLM_LDAP_LIBRARY} ${TLM_LBER_LIBRARY}
  TESTS LdapTests.cpp AdsiTests.cpp)
# ActiveDS.dll: LoadLibraryW(L"ActiveDS.dll") finds libActiveDS.so beside the layer.
add_library(ActiveDS MODULE
  ${CMAKE_CURRENT_LIST_DIR}/activeds/ActiveDs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/activeds/DirectoryObject.cpp)
tlm_target_defaults(ActiveDS)
target_include_directories(ActiveDS PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ActiveDS PRIVATE tlmplatform)
# Every test program of the layer can load it.
add_dependencies(tlmplatform_testing ActiveDS)
