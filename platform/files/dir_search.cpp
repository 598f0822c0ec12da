// Directory search, wildcard matching and the attributes of a name.
#include "platform/files/os_services.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/text/cp437.h"
#include "platform/files/os_services_internal.h"

namespace platform {

namespace {

uint8_t attributeOf(const struct stat& st, bool writable) {
  if (S_ISDIR(st.st_mode)) return AttrDirectory;
  uint8_t attr = AttrArchive;
  if (!S_ISREG(st.st_mode)) attr |= AttrSystem;
  if (!writable) attr |= AttrReadOnly;
  return attr;
}

// Attributes of an entry of an open directory (dirFd) or, with AT_FDCWD, of
// a path. A link that leads nowhere is still a name: it counts as a file of
// another kind.
bool entryAttr(int dirFd, const char* name, uint8_t& attr, int64_t& size) {
  struct stat st;
  if (fstatat(dirFd, name, &st, 0) == 0) {
    bool writable = S_ISDIR(st.st_mode) || faccessat(dirFd, name, W_OK, 0) == 0;
    attr = attributeOf(st, writable);
    size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
    return true;
  }
  if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    attr = AttrArchive | AttrSystem;
    size = 0;
    return true;
  }
  return false;
}

// One part (name or extension) against its pattern: "*" any run, "?" one
// character, or none once the text has ended.
bool matchPart(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || SameIgnoringCase(pattern[p], text[t]))) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?')) ++p;
  return p == pattern.size();
}

void splitNameExt(std::string_view s, std::string_view& name, std::string_view& ext) {
  std::size_t dot = ExtensionDot(s);
  if (dot == std::string_view::npos) {
    name = s;
    ext = {};
  } else {
    name = s.substr(0, dot);
    ext = s.substr(dot + 1);
  }
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  std::string_view patName, patExt, fileName, fileExt;
  splitNameExt(pattern, patName, patExt);
  splitNameExt(name, fileName, fileExt);
  return matchPart(patName, fileName) && matchPart(patExt, fileExt);
}

bool GetFileAttr(std::string_view dosPath, uint8_t& attr) {
  std::string host;
  if (!HostPathOf(dosPath, host) || host.empty()) return false;
  int64_t size;
  return entryAttr(AT_FDCWD, host.c_str(), attr, size);
}

bool IsFile(std::string_view dosPath) {
  uint8_t attr = 0;
  return GetFileAttr(dosPath, attr) && (attr & (AttrDirectory | AttrVolumeLabel)) == 0;
}

struct DirSearch::State {
  DIR* dir = nullptr;
  std::string pattern;
  uint8_t mask = 0;
  SearchDetail detail = SearchDetail::Full;
  int dots = 0;  // how many of ".", ".." are still to be reported
  bool done = false;
  ~State() {
    if (dir) closedir(dir);
  }
};

DirSearch::DirSearch() = default;
DirSearch::~DirSearch() = default;

int DirSearch::findFirst(std::string_view pattern, uint8_t attrMask, SearchRec& rec,
                         SearchDetail detail) {
  state_.reset();
  hostError_ = 0;
  std::size_t cut = pattern.find_last_of("\\/");
  std::string dosDir, wild;
  if (cut == std::string_view::npos) {
    char drive;
    std::size_t nameStart = SplitDrive(pattern, drive).size() == pattern.size() ? 0 : 2;
    dosDir = pattern.substr(0, nameStart);
    wild = pattern.substr(nameStart);
  } else {
    dosDir = pattern.substr(0, cut + 1);
    wild = pattern.substr(cut + 1);
  }
  std::string host;
  if (!HostPathOf(dosDir.empty() ? std::string_view(".") : std::string_view(dosDir), host)) {
    hostError_ = ENODEV;
    return ErrPathNotFound;
  }

  auto state = std::make_unique<State>();
  state->dir = opendir(host.c_str());
  if (!state->dir) {
    hostError_ = errno;
    return errno == EACCES ? ErrAccessDenied : ErrPathNotFound;
  }
  struct stat here, root;
  bool isRoot = fstat(dirfd(state->dir), &here) == 0 && stat("/", &root) == 0 &&
                here.st_dev == root.st_dev && here.st_ino == root.st_ino;
  state->pattern = std::move(wild);
  state->mask = attrMask;
  state->detail = detail;
  state->dots = isRoot ? 0 : 2;
  state_ = std::move(state);
  return findNext(rec);
}

namespace {

// The attribute of an entry from its kind as the directory gives it
// (d_type), without asking for the entry itself. False when the kind is
// not known (or it is a link, which is followed): then the entry is asked.
bool attrFromKind(unsigned char type, uint8_t& attr) {
  switch (type) {
    case DT_DIR: attr = AttrDirectory; return true;
    case DT_REG: attr = AttrArchive; return true;
    case DT_FIFO: case DT_CHR: case DT_BLK: case DT_SOCK: attr = AttrArchive | AttrSystem; return true;
    default: return false;
  }
}

}  // namespace

int DirSearch::findNext(SearchRec& rec) {
  if (!state_ || state_->done) return ErrNoMoreFiles;
  State& s = *state_;
  // Bits that keep an entry out unless the mask asks for them.
  const uint8_t excluded = (AttrHidden | AttrSystem | AttrDirectory | AttrVolumeLabel) & ~s.mask;
  for (;;) {
    const char* hostName;
    unsigned char type = DT_UNKNOWN;
    if (s.dots > 0) {
      hostName = s.dots == 2 ? "." : "..";
      type = DT_DIR;
      --s.dots;
    } else {
      errno = 0;
      struct dirent* entry = readdir(s.dir);
      if (!entry) {
        s.done = true;
        return ErrNoMoreFiles;
      }
      hostName = entry->d_name;
      type = entry->d_type;
      if (hostName[0] == '.' && (hostName[1] == 0 || (hostName[1] == '.' && hostName[2] == 0)))
        continue;  // reported first, or not at all at the root
      if (std::strchr(hostName, '\\')) continue;  // no DOS path can name it
    }
    std::string name = HostNameToText(hostName);
    if (!WildcardMatch(s.pattern, name)) continue;
    uint8_t attr;
    int64_t size = 0;
    if (s.detail == SearchDetail::Kind && attrFromKind(type, attr)) {
      // sizes and the read-only bit are left to details()
    } else if (!entryAttr(dirfd(s.dir), hostName, attr, size)) {
      continue;  // gone meanwhile
    }
    if (attr & excluded) continue;
    rec.name = std::move(name);
    rec.hostName = hostName;
    rec.attr = attr;
    rec.size = size;
    return 0;
  }
}

bool DirSearch::details(SearchRec& rec) const {
  if (!state_) return false;
  return entryAttr(dirfd(state_->dir), rec.hostName.c_str(), rec.attr, rec.size);
}

}  // namespace platform
