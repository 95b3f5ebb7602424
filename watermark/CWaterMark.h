// CWaterMark: the common part of a text or bitmap watermark: its id, name, placement, density and
// layout paper, loaded from and saved to the user's watermark file.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "CXString.h"
#include "WatermarkIni.h"
#include "tlmwin/types.h"

/// The kind of a watermark section.
enum XWMTYPE_ENUM { XWMTYPE_NONE = 0, XWMTYPE_BITMAP = 1, XWMTYPE_TEXT = 2 };

/// A watermark drawn or edited for one call; the derived classes add their kind's keys.
class CWaterMark {
 public:
  /// Ids of the object itself: no id set yet, and a new watermark not yet stored.
  static constexpr int kNoId = -2;
  static constexpr int kNewId = -1;
  /// The newest section version this code draws.
  static constexpr int kVersion = 4;
  /// The largest id the store hands out.
  static constexpr int kLastId = 65535;

  CWaterMark(int typeTag, CXString const& path, HANDLE printer);
  virtual ~CWaterMark() = default;
  CWaterMark(CWaterMark const&) = delete;
  CWaterMark& operator=(CWaterMark const&) = delete;

  virtual void SetID(int id) { m_id = id; }
  virtual int GetID() const { return m_id; }
  virtual void SetXOffset(short x) { m_xOffset = x; }
  virtual short GetXOffset() const { return m_xOffset; }
  virtual void SetYOffset(short y) { m_yOffset = y; }
  virtual short GetYOffset() const { return m_yOffset; }
  virtual void SetName(CXString const& name) { m_name = name; }
  virtual CXString GetName() const { return m_name; }
  /// Writes the object to its file; 1 on success, 0 when it has no id or no id can be had.
  virtual int Save() = 0;
  /// Sets the id and the layout paper, then the new object's defaults or the stored values.
  virtual void Initialize(int id);

  void SetDensity(int density) { m_density = density; }
  int GetDensity() const { return m_density; }
  short GetVersion() const { return m_version; }
  void SetFilePath(CXString const& path) { m_path = path; }
  CXString const& GetFilePath() const { return m_path; }
  int GetPaperLength() const { return m_paperLength; }
  int GetPaperWidth() const { return m_paperWidth; }
  int GetPaperId() const { return m_paperId; }
  int GetPortrait() const { return m_portrait; }

  /// Hands out the next id of the file: "NextID" (missing or 0 means 1), or -2 above 65535 with
  /// nothing written; writes "Version" 1 and the id plus one as the new "NextID".
  int AllocateID();
  /// Removes the section of the object's id.
  void DeleteSection();
  void LoadCommon();
  void SaveCommon();
  int ReadIniInt(LPCWSTR key) const;
  CXString ReadIniString(LPCWSTR key) const;
  void WriteIniInt(LPCWSTR key, int value);
  void WriteIniString(LPCWSTR key, CXString const& value);

 protected:
  /// The keys of a section and their texts, in the order they are written.
  using Keys = std::vector<std::pair<LPCWSTR, CXString>>;
  /// Saves the object under the store's lock in one replacement of the file: the id handed out
  /// for a new object (with "General"), a section of the other kind removed first, then the
  /// common keys and `kindKeys`. A writer killed at any moment leaves the old or the new file
  /// whole. 1 on success; 0 when there is no id to save under, or nothing could be written.
  int SaveSection(bool text, Keys const& kindKeys);
  /// Loads the kind's own keys.
  virtual void LoadKind() = 0;
  /// The kind's defaults for a new object.
  virtual void NewDefaults() {}
  /// Whether the section of the id holds this object's kind.
  virtual bool SectionIsOwnKind() const = 0;

  WatermarkIni Ini() const { return WatermarkIni(m_path); }
  /// The id "NextID" offers (missing or 0 means 1), or -2 when it lies outside 1 to 65535.
  int OfferedID() const;
  /// The common keys in their order.
  Keys CommonKeys() const;
  CXString Section() const { return WatermarkIni::SectionOf(m_id); }

  std::uint32_t m_typeTag;
  HANDLE m_printer;
  int m_density = 100;
  short m_yOffset = 0;
  short m_xOffset = 0;
  int m_id = kNoId;
  short m_version = 0;
  CXString m_name;
  CXString m_path;
  int m_paperLength = 2794;
  int m_paperWidth = 2159;
  int m_paperId = 1;
  int m_portrait = 1;
};

/// True when the id's section has no "Text" key (a missing section counts as a bitmap).
bool IsBitmapWatermark(int id, CXString const& path);
