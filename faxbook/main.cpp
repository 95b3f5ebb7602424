// tlmfaxbook: the LAN-fax phonebook editor program.
#include <cstdio>

int main() {
  std::fputs("tlmfaxbook: the phonebook editor is not available in this build\n", stderr);
  return 1;
}
