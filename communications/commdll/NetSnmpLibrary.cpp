// NetSnmpLibrary: opens net-snmp on first use and forwards the library's calls of it. The
// forwarders carry net-snmp's own names, hidden inside the network library, so the calling code
// reads as plain net-snmp and nothing outside the library sees them.
#include "NetSnmpLibrary.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/large_fd_set.h>

namespace {

struct Opened {
  void* handle = nullptr;
  std::string error;
};

Opened const& Library() {
  static Opened const opened = [] {
    Opened result;
    // By its versioned name, as the loader would have found it.
    result.handle = dlopen(TLM_NETSNMP_SONAME, RTLD_LAZY | RTLD_LOCAL);
    if (!result.handle) {
      char const* reason = dlerror();
      result.error = std::string("cannot load " TLM_NETSNMP_SONAME ": ") + (reason ? reason : "unknown reason");
    }
    return result;
  }();
  return opened;
}

// The function `name` of net-snmp. Reached only after Load succeeded; a library that lacks one
// of the functions it was built against cannot go on, as the loader would have refused it.
template <typename Function>
Function Resolve(char const* name) {
  Opened const& library = Library();
  void* symbol = library.handle ? dlsym(library.handle, name) : nullptr;
  if (!symbol) {
    std::fprintf(stderr, "net-snmp: %s\n", library.handle ? name : library.error.c_str());
    std::abort();
  }
  return reinterpret_cast<Function>(symbol);
}

}  // namespace

bool NetSnmpLibrary::Load() { return Library().handle != nullptr; }

std::string const& NetSnmpLibrary::GetError() { return Library().error; }

#define TLM_NETSNMP_REAL(name) static auto const real = Resolve<decltype(&::name)>(#name)
#define TLM_HIDDEN __attribute__((visibility("hidden")))

extern "C" {

TLM_HIDDEN int netsnmp_ds_set_boolean(int storeid, int which, int value) {
  TLM_NETSNMP_REAL(netsnmp_ds_set_boolean);
  return real(storeid, which, value);
}
TLM_HIDDEN void netsnmp_large_fd_set_init(netsnmp_large_fd_set* fdset, int setsize) {
  TLM_NETSNMP_REAL(netsnmp_large_fd_set_init);
  real(fdset, setsize);
}
TLM_HIDDEN void netsnmp_large_fd_set_cleanup(netsnmp_large_fd_set* fdset) {
  TLM_NETSNMP_REAL(netsnmp_large_fd_set_cleanup);
  real(fdset);
}
TLM_HIDDEN int netsnmp_large_fd_set_select(int numfds, netsnmp_large_fd_set* readfds, netsnmp_large_fd_set* writefds,
                                           netsnmp_large_fd_set* exceptfds, struct timeval* timeout) {
  TLM_NETSNMP_REAL(netsnmp_large_fd_set_select);
  return real(numfds, readfds, writefds, exceptfds, timeout);
}
TLM_HIDDEN netsnmp_variable_list* snmp_add_null_var(netsnmp_pdu* pdu, oid const* name, size_t length) {
  TLM_NETSNMP_REAL(snmp_add_null_var);
  return real(pdu, name, length);
}
TLM_HIDDEN int snmp_add_var(netsnmp_pdu* pdu, oid const* name, size_t length, char type, char const* value) {
  TLM_NETSNMP_REAL(snmp_add_var);
  return real(pdu, name, length, type, value);
}
TLM_HIDDEN netsnmp_pdu* snmp_clone_pdu(netsnmp_pdu* pdu) {
  TLM_NETSNMP_REAL(snmp_clone_pdu);
  return real(pdu);
}
TLM_HIDDEN void snmp_free_pdu(netsnmp_pdu* pdu) {
  TLM_NETSNMP_REAL(snmp_free_pdu);
  real(pdu);
}
TLM_HIDDEN int snmp_log(int priority, char const* format, ...) {
  TLM_NETSNMP_REAL(snmp_vlog);
  va_list arguments;
  va_start(arguments, format);
  int const written = real(priority, format, arguments);
  va_end(arguments);
  return written;
}
TLM_HIDDEN int snmp_oid_compare(oid const* left, size_t leftLength, oid const* right, size_t rightLength) {
  TLM_NETSNMP_REAL(snmp_oid_compare);
  return real(left, leftLength, right, rightLength);
}
TLM_HIDDEN int snmp_parse_args(int argc, char** argv, netsnmp_session* session, char const* localOpts,
                               void (*proc)(int, char* const*, int)) {
  TLM_NETSNMP_REAL(snmp_parse_args);
  return real(argc, argv, session, localOpts, proc);
}
TLM_HIDDEN oid* snmp_parse_oid(char const* text, oid* name, size_t* length) {
  TLM_NETSNMP_REAL(snmp_parse_oid);
  return real(text, name, length);
}
TLM_HIDDEN netsnmp_pdu* snmp_pdu_create(int type) {
  TLM_NETSNMP_REAL(snmp_pdu_create);
  return real(type);
}
TLM_HIDDEN int snmp_sess_async_send(void* session, netsnmp_pdu* pdu, netsnmp_callback callback, void* magic) {
  TLM_NETSNMP_REAL(snmp_sess_async_send);
  return real(session, pdu, callback, magic);
}
TLM_HIDDEN int snmp_sess_close(void* session) {
  TLM_NETSNMP_REAL(snmp_sess_close);
  return real(session);
}
TLM_HIDDEN void snmp_sess_error(void* session, int* clibError, int* snmpError, char** text) {
  TLM_NETSNMP_REAL(snmp_sess_error);
  real(session, clibError, snmpError, text);
}
TLM_HIDDEN void* snmp_sess_open(netsnmp_session* session) {
  TLM_NETSNMP_REAL(snmp_sess_open);
  return real(session);
}
TLM_HIDDEN int snmp_sess_read2(void* session, netsnmp_large_fd_set* fds) {
  TLM_NETSNMP_REAL(snmp_sess_read2);
  return real(session, fds);
}
TLM_HIDDEN int snmp_sess_select_info2(void* session, int* count, netsnmp_large_fd_set* fds, struct timeval* wait,
                                      int* block) {
  TLM_NETSNMP_REAL(snmp_sess_select_info2);
  return real(session, count, fds, wait, block);
}
TLM_HIDDEN void snmp_sess_timeout(void* session) {
  TLM_NETSNMP_REAL(snmp_sess_timeout);
  real(session);
}
TLM_HIDDEN struct usmUser* usm_free_user(struct usmUser* user) {
  TLM_NETSNMP_REAL(usm_free_user);
  return real(user);
}
TLM_HIDDEN struct usmUser* usm_get_userList(void) {
  TLM_NETSNMP_REAL(usm_get_userList);
  return real();
}
TLM_HIDDEN struct usmUser* usm_remove_user(struct usmUser* user) {
  TLM_NETSNMP_REAL(usm_remove_user);
  return real(user);
}

}  // extern "C"
