# Security area: SIDs, account lookups over NSS, access tokens, impersonation, privileges, user
# names, security descriptors and handle duplication.
tlm_platform_area(security
  SOURCES AccountLookup.cpp Accounts.cpp ActingIdentity.cpp HandleDuplication.cpp Impersonation.cpp Privileges.cpp
          SecurityDescriptor.cpp Sid.cpp SidBytes.cpp Token.cpp TokenApi.cpp UserName.cpp
  TESTS SidText.h SidTests.cpp AccountTests.cpp TokenTests.cpp)
