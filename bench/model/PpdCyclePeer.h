// PpdCyclePeer: libcups' PPD cycle as a benchmark peer: open a PPD file, mark its defaults,
// resolve its conflicts and count those left, close it. The PPD is the largest one (by its
// constraints) that the PostScript driver package for HP printers ships, taken out of the
// package's driver program into a temporary folder once.
#pragma once

#include <cstddef>
#include <string>

class PpdCyclePeer {
 public:
  /// Takes the PPD out of the driver program (or TLM_BENCH_PPD when set); IsReady says whether
  /// it could.
  PpdCyclePeer();
  ~PpdCyclePeer();
  PpdCyclePeer(PpdCyclePeer const&) = delete;
  PpdCyclePeer& operator=(PpdCyclePeer const&) = delete;

  bool IsReady() const { return !m_path.empty(); }
  /// What is missing when the peer is not ready.
  std::string const& GetError() const { return m_error; }
  std::string const& GetPath() const { return m_path; }
  /// The constraints the PPD file holds.
  std::size_t GetConstraints() const { return m_constraints; }

  /// One whole cycle; answers the conflicts left after resolving.
  int Cycle() const;

 private:
  std::string m_folder;
  std::string m_path;
  std::string m_error;
  std::size_t m_constraints = 0;
};
