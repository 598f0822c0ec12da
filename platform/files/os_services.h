// platform/files: the DOS view of the host's file system and machine.
// Its interface: os_services.h; file_calls.h is the system-call table a
// save goes through (tests inject faults there), os_services_internal.h
// the helpers its units share.
// May include: platform/text.
//
// Operating-system services in DOS terms over the host file system.
//
// The name space: drive C: is the host root "/" and the only drive. A DOS
// path is an optional drive ("C:" or "c:"), then names separated by "\" or
// "/"; names keep their case (the host is case-sensitive), only wildcard
// matching ignores case. Nothing above the platform sees a host path.
//
// One header over four units: dos_paths.cpp (names and the current
// directory), dir_search.cpp (directory search, wildcards, attributes),
// files.cpp (text and record files, probing, deletion) and machine.cpp
// (machine figures).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// DOS error codes.
inline constexpr int ErrFileNotFound = 2;
inline constexpr int ErrPathNotFound = 3;
inline constexpr int ErrAccessDenied = 5;
inline constexpr int ErrNotEnoughMemory = 8;
inline constexpr int ErrBadFormat = 11;  // a program file nothing can run
inline constexpr int ErrInvalidDrive = 15;
inline constexpr int ErrNoMoreFiles = 18;

// Attribute bits.
inline constexpr uint8_t AttrReadOnly = 0x01;
inline constexpr uint8_t AttrHidden = 0x02;
inline constexpr uint8_t AttrSystem = 0x04;
inline constexpr uint8_t AttrVolumeLabel = 0x08;
inline constexpr uint8_t AttrDirectory = 0x10;
inline constexpr uint8_t AttrArchive = 0x20;
inline constexpr uint8_t AttrAnyFile = 0x3F;

// --- names -------------------------------------------------------------

// Names: a host name is shown and typed as its code page 437 letters and
// reaches the host as its own bytes again; the rules are HostNameToText and
// TextToHostName in cp437.h, applied to each name of a path. ASCII names
// pass unchanged both ways.
//
// DOS path to host path: drive dropped, "\" turned into "/", each name
// turned into its host bytes. A relative path stays relative (to the
// host's current directory); a drive alone ("C:") is ".". A path on a
// drive that does not exist gives "", which names nothing on the host.
std::string DosToHost(std::string_view dosPath);
// Host path to DOS path: "C:" + the path with "/" turned into "\", each
// name as its text. A relative host path is made absolute first.
std::string HostToDos(std::string_view hostPath);

// Current directory of the current drive: "C:\home\ann" (no trailing
// backslash except at the root, "C:\"), each name as its text; show it
// through ShownText. When the host cannot report it
// (the directory was removed), the last directory known is given.
std::string GetCurrentDir();
// Changes the current directory. A leading drive letter and colon first
// make that drive current (only C exists: other letters give 15); a drive
// alone changes only the drive. Returns 0, 3 (path not found), 5 (no
// permission to enter) or 15. When the host no longer knows the current
// directory (it was removed), a relative path is taken from the last
// directory known.
int ChangeDir(std::string_view dosPath);

// The directory of this user's Tarveno settings: $XDG_CONFIG_HOME/tarveno,
// or ~/.config/tarveno when that variable is not set (or not an absolute
// path), as a DOS path; "" when the host names neither. It need not exist.
std::string UserSettingsDir();

// Makes a path absolute ("C:\..."), resolving "." and ".." by the text;
// case is kept. A trailing backslash is kept; separators become "\" and
// the drive letter is upper case. ".." at the root stays at the root.
std::string FExpand(std::string_view dosPath);
// Splits a path into directory (up to and including the last "\" or "/",
// or the drive "C:" when there is no separator), name and extension (from
// the last "." of the name, dot included). Dots that begin a name do not
// start an extension: ".profile" and ".." are names without one. Nothing
// is cut to DOS lengths.
void FSplit(std::string_view dosPath, std::string& dir, std::string& name, std::string& ext);

// The directory part of a path (ending in its separator) as a change of
// directory on the current drive takes it: the drive prefix and the
// trailing separator dropped, the root given as "\.".
std::string DirectoryOnCurrentDrive(std::string_view directory);

// DOS wildcard match, letters compared without case. Pattern and name are
// each split into name part and extension as FSplit does (a name without a
// dot, "." and ".." have an empty extension), and the parts are matched
// separately: "*" matches any run of characters of its part, "?" one
// character, or none at the end of a part. "*.*" matches every name; "*"
// alone matches only names without an extension, as on DOS.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// --- files and directories ---------------------------------------------

// Attributes of a name: false when nothing of that name exists (an empty
// name names nothing). Symbolic links are followed. A directory is exactly
// AttrDirectory; a file is AttrArchive, plus AttrReadOnly when it cannot be
// written; anything else (device, pipe, socket, a link to nothing) adds
// AttrSystem.
bool GetFileAttr(std::string_view dosPath, uint8_t& attr);
// True when the name is there and is neither a directory nor a volume
// label (a file, or a device or pipe standing where a file would).
bool IsFile(std::string_view dosPath);

struct SearchRec {
  std::string name;      // the host name as a text (HostNameToText, cp437.h)
  uint8_t attr = 0;
  int64_t size = 0;
  std::string hostName;  // the bytes the host stores
};

// How much a directory search asks of each entry. Full: attribute and size
// of every entry, as DOS reports them. Kind: only what the directory itself
// tells (d_type): directory, file or other kind; no size, no read-only bit;
// links and entries of unknown kind are still looked at, so that a link to
// a directory is a directory. details() completes one entry afterwards.
// A listing of a large directory that keeps only a few of its entries asks
// the file system about those few.
enum class SearchDetail { Full, Kind };

// Directory search. The pattern is a DOS path whose last part may hold
// wildcards ("C:\src\*.*", "*.BAT"). "." and ".." are reported first in
// every directory except the root; the other entries follow in the host's
// order. Entries whose attribute has bits outside the mask (hidden,
// system, directory, volume label) are left out, as DOS does. Names that
// hold a backslash cannot be named by a DOS path and are left out too.
// Directories report size 0. The directory is read as the caller asks for
// entries, so a directory of any size is fine.
class DirSearch {
 public:
  DirSearch();
  ~DirSearch();
  DirSearch(const DirSearch&) = delete;
  DirSearch& operator=(const DirSearch&) = delete;

  // 0 when an entry was found (in rec); 3 when the directory does not
  // exist, 5 when it cannot be read, 18 when nothing matches.
  int findFirst(std::string_view pattern, uint8_t attrMask, SearchRec& rec,
                SearchDetail detail = SearchDetail::Full);
  // 0 and the next entry, or 18 when there are no more.
  int findNext(SearchRec& rec);
  // The attribute and size of an entry this search reported (by its host
  // name), as a Full search gives them; false when it is gone. Works until
  // the next findFirst, also after the last entry.
  bool details(SearchRec& rec) const;
  // The host's error number for the last findFirst that failed (why the
  // directory could not be read), 0 after one that did not.
  int hostError() const { return hostError_; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  int hostError_ = 0;
};

// Deletes a file: 0, 2 (not found), 3 (its directory not found), 5 (access
// denied; also for a directory, which is never deleted). A symbolic link is
// removed itself, not what it points to.
int DeleteFile(std::string_view dosPath);

// --- text and record files ---------------------------------------------

// A text file opened for reading. Lines end in CR LF or a bare LF (a CR
// elsewhere is data, as are NUL bytes); a 0x1A byte where a line would
// begin ends the file. A line longer than the capacity given to readLine is
// cut and the rest of it skipped; a last line without a line end is still a
// line. Only regular files open (a pipe or device would block or never end).
class TextReader {
 public:
  TextReader() = default;
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  bool open(std::string_view dosPath);
  bool isOpen() const { return file_ != nullptr; }
  bool eof();
  // False at the end of the file (line left empty).
  bool readLine(std::string& line, std::size_t capacity = 255);
  // True once a read has failed (an I/O error ends the lines as the file's
  // end does); errno then tells why.
  bool failed() const { return file_ != nullptr && std::ferror(file_) != 0; }
  void close();

 private:
  std::FILE* file_ = nullptr;
};

// How a save went (WriteTextFile, WriteRecord). True only when the new
// contents are on the disk for good.
struct SaveResult {
  enum Outcome {
    Saved,
    Failed,      // nothing replaced: the old file is whole (or there is none)
    NotDurable,  // the new file is in place, but its directory could not be
                 // synced: a crash may still bring the old one back (or take
                 // a new file away)
  };
  Outcome outcome = Saved;
  int error = 0;  // the host's errno when not Saved, 0 when none is known
  explicit operator bool() const { return outcome == Saved; }
  // Whether the new contents are what the file holds now.
  bool written() const { return outcome != Failed; }
};

// Writes lines, each followed by CR LF. The file is written to a temporary
// file in the same directory, synced and renamed over the old one, and the
// directory is synced, so a failed write leaves the previous file whole
// (and no temporary file behind), and Saved means the new file is on the
// disk for good. An old file keeps its permission bits; a symbolic link
// keeps pointing at the file, which is replaced. A file this user may not
// write is not replaced (EACCES), even in a directory that would let a
// rename through. A file the rename would give to this user or this user's
// group, or whose hard links it would cut, is rewritten in place instead,
// with a synced backup of the old contents beside it until the new ones are
// synced. errno is left as the result's error.
SaveResult WriteTextFile(std::string_view dosPath, const std::vector<std::string>& lines);

// Record files: exactly size bytes. ReadRecord fails (false) on a short or
// missing file and then leaves the record untouched. WriteRecord replaces
// the file as WriteTextFile does.
bool ReadRecord(std::string_view dosPath, void* record, std::size_t size);
// Reads the first bytes of a file, up to size of them, into record; got is
// how many came (a shorter file gives fewer, the rest of the record is left
// as it was). False when the file cannot be opened (or is no regular file)
// or a read failed; got still counts what was read before that.
bool ReadRecordPrefix(std::string_view dosPath, void* record, std::size_t size,
                      std::size_t& got);
SaveResult WriteRecord(std::string_view dosPath, const void* record, std::size_t size);

// Opens a file for reading and closes it again: 0, or the DOS error code
// (2 not found, 3 its directory not found, 5 access denied or a directory).
int ProbeOpen(std::string_view dosPath);

// --- machine figures -----------------------------------------------------

int64_t DiskSize();   // bytes of the file system of the current directory, -1 if unknown
int64_t DiskFree();   // bytes free there, -1 if unknown
void SystemVersion(int& major, int& minor);   // kernel release; both -1 if unknown
struct DateTime {
  int year, month, day, hour, minute, second;
  int millisecond;    // into the second, so a clock can wait for the next one
};
DateTime Now();       // local time
int64_t MemoryTotalKB();      // physical memory in KB, -1 if unknown
int64_t MemoryAvailable();    // available memory in bytes (MemAvailable), -1 if unknown

}  // namespace platform
