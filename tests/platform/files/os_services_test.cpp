/*
 * Checks the OS layer that lets DOS-style paths, attributes and error codes work on a Unix host,
 * by calling its functions on real files and comparing the results with tables of expected values.
 * Nearly every test that touches files makes a TempDir, which is the current directory while the
 * test runs, so short relative names land there. The helpers listAll, byName, namesOf, readAll and
 * leftovers turn a search, a text file or a directory into plain containers to compare. Cases that
 * depend on permissions or process limits run in a child process, and the parent then inspects
 * what the child left on disk.
 */
#include "platform/files/os_services.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/programs/command_tail.h"
#include "platform/text/cp437.h"
#include "support/temp_dir.h"
#include "support/unprivileged_child.h"

namespace {

using namespace platform;
using testing_support::RunInChild;
using testing_support::RunUnprivileged;
using testing_support::TempDir;
namespace fs = std::filesystem;

// Every entry a search returns, by name.
std::vector<SearchRec> listAll(const std::string& pattern, uint8_t mask = AttrAnyFile, int* first = nullptr,
                               SearchDetail detail = SearchDetail::Full) {
  std::vector<SearchRec> found;
  DirSearch search;
  SearchRec rec;
  int code = search.findFirst(pattern, mask, rec, detail);
  // Only the findFirst code is handed out, because the loop below reuses the variable and ends
  // with a non-zero code in any case. A failed first search gives an empty list, so a caller that
  // must tell "no match" from "no such directory" passes this pointer.
  if (first) *first = code;
  while (code == 0) {
    found.push_back(rec);
    code = search.findNext(rec);
  }
  return found;
}

// A set drops duplicates and order, so a test that cares about an entry being returned twice has
// to look at the size of the vector as well.
std::set<std::string> namesOf(const std::vector<SearchRec>& recs) {
  std::set<std::string> names;
  for (const auto& r : recs) names.insert(r.name);
  return names;
}

// The result points into the vector passed in and is null when the name is absent. It is valid
// only while that vector lives unchanged, so pass a named vector, not the temporary that listAll
// returns.
const SearchRec* byName(const std::vector<SearchRec>& recs, const std::string& name) {
  for (const auto& r : recs) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

// --- names -------------------------------------------------------------

TEST(OsNames, DosAndHostPathsMapBothWays) {
  // The empty host string is the answer both for an empty path and for a drive other than C, so
  // callers can't tell these apart by the result. "C:" alone becomes ".", a path without a leading
  // separator stays relative even after "C:", and letter case is kept because the host tells names
  // apart by it.
  struct Case { const char* dos; const char* host; };
  const Case toHost[] = {
      {"C:\\", "/"},
      {"c:\\home\\Ann\\proj", "/home/Ann/proj"},
      {"C:/usr/lib", "/usr/lib"},
      {"\\tmp\\x.c", "/tmp/x.c"},
      {"src\\Main.C", "src/Main.C"},
      {"C:src\\a", "src/a"},
      {"C:", "."},
      {"", ""},
      {"D:\\x", ""},
      {"d:", ""},
  };
  for (const auto& c : toHost) EXPECT_EQ(DosToHost(c.dos), c.host) << c.dos;

  const Case toDos[] = {
      {"C:\\", "/"},
      {"C:\\home\\ann\\proj", "/home/ann/proj"},
      {"C:\\Mixed\\Case.TXT", "/Mixed/Case.TXT"},
  };
  for (const auto& c : toDos) EXPECT_EQ(HostToDos(c.host), c.dos) << c.host;
}

TEST(OsNames, RelativeHostPathIsMadeAbsolute) {
  TempDir dir;
  std::string cwd = GetCurrentDir();
  EXPECT_EQ(HostToDos("sub/f.txt"), cwd + "\\sub\\f.txt");
  // An empty path stands for the current directory itself, without a separator at its end.
  EXPECT_EQ(HostToDos(""), cwd);
}

TEST(OsNames, ExpandResolvesDotsByTheText) {
  // Dots are worked out on the text alone, so none of these directories need to exist. A ".." at
  // the root is dropped: "C:\..\..\x" gives "C:\x". A separator at the end survives, as in
  // "C:\a\b\..\" to "C:\a\", and a relative path on D is taken from that drive's root.
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"C:\\", "C:\\"},
      {"c:\\Src\\.\\Sub\\..\\Main.c", "C:\\Src\\Main.c"},
      {"C:\\a\\b\\", "C:\\a\\b\\"},
      {"C:\\a\\b\\..\\", "C:\\a\\"},
      {"C:\\a\\..\\", "C:\\"},
      {"C:\\..\\..\\x", "C:\\x"},
      {"/usr//lib/", "C:\\usr\\lib\\"},
      {"\\.", "C:\\"},
      {"D:x\\..\\y", "D:\\y"},
  };
  for (const auto& c : cases) EXPECT_EQ(FExpand(c.in), c.out) << c.in;

  TempDir dir;
  std::string cwd = GetCurrentDir();
  std::string parent = cwd.substr(0, cwd.find_last_of('\\'));
  // When the current directory lies directly under the root, cutting at the last backslash leaves
  // a bare "C:". That would mean the drive, not its root, so the backslash is put back: "C:\work"
  // gives "C:" and then "C:\".
  if (parent == "C:") parent = "C:\\";
  EXPECT_EQ(FExpand("File.Txt"), cwd + "\\File.Txt");
  EXPECT_EQ(FExpand("C:sub\\"), cwd + "\\sub\\");
  EXPECT_EQ(FExpand(".\\"), cwd + "\\");
  EXPECT_EQ(FExpand(""), cwd);
  EXPECT_EQ(FExpand(".."), parent);
}

TEST(OsNames, SplitKeepsDirectoryNameAndExtension) {
  // The extension starts at the last dot of the last name and includes it, so "Archive.tar.GZ"
  // splits into "Archive.tar" and ".GZ". A dot in a directory name or at the start of the file
  // name begins no extension. Nothing is cut to 8.3 length or changed in case, so the three parts
  // joined give the input again.
  struct Case { const char* in; const char* dir; const char* name; const char* ext; };
  const Case cases[] = {
      {"C:\\src\\main.c", "C:\\src\\", "main", ".c"},
      {"C:/src/Archive.tar.GZ", "C:/src/", "Archive.tar", ".GZ"},
      {"prog.EXE", "", "prog", ".EXE"},
      {"C:prog.bat", "C:", "prog", ".bat"},
      {"C:\\dir.d\\noext", "C:\\dir.d\\", "noext", ""},
      {"C:\\tmp\\", "C:\\tmp\\", "", ""},
      {"\\.profile", "\\", ".profile", ""},
      {"..", "", "..", ""},
      {"name.", "", "name", "."},
      {"AVeryLongFileName.extension", "", "AVeryLongFileName", ".extension"},
  };
  for (const auto& c : cases) {
    std::string dir, name, ext;
    FSplit(c.in, dir, name, ext);
    EXPECT_EQ(dir, c.dir) << c.in;
    EXPECT_EQ(name, c.name) << c.in;
    EXPECT_EQ(ext, c.ext) << c.in;
  }
}

TEST(OsNames, WildcardsMatchAsDosDoes) {
  // A name is split at its last dot and the two parts are matched separately: "*.BAT" refuses
  // "x.bat.old", whose extension is "old", while "*.OLD" takes it. A pattern without a dot asks
  // for an empty extension, so "*" refuses "has.ext". Names that start with their only dot, and
  // "." and "..", count as having no extension. Text after a star still counts, so "M*N.*" refuses
  // "mains.c".
  struct Case { const char* pattern; const char* name; bool match; };
  const Case cases[] = {
      {"*.*", "anything.c", true},
      {"*.*", "noext", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*.*", ".profile", true},
      {"*.*", "a.b.c", true},
      {"*.BAT", "x.bat", true},
      {"*.BAT", "X.BAT", true},
      {"*.bat", "run.Bat", true},
      {"*.BAT", "x.bat.old", false},
      {"*.OLD", "x.bat.old", true},
      {"*.COM", ".", false},
      {"*.COM", "..", false},
      {"*.COM", "command.com", true},
      {"*.COM", "commandcom", false},
      {"*", "noext", true},
      {"*", "has.ext", false},
      {"*", "..", true},
      {"*", ".profile", true},
      {"*.", "noext", true},
      {"?.c", "a.c", true},
      {"?.c", "ab.c", false},
      {"A?.c", "a.c", true},  // "?" may match nothing at the end of a part
      {"A?B.c", "ab.c", false},
      {"FILE????.TXT", "file.txt", true},
      {"FILE????.TXT", "file12345.txt", false},
      {"*.T?", "x.t", true},
      {"*.T?", "x.txt", false},
      {"M*N.*", "main.c", true},
      {"M*N.*", "mains.c", false},
      {"*Long*.*", "AVeryLongName.text", true},
      {"main.c", "MAIN.C", true},
      {"main.c", "main.cc", false},
      // Only a-z have a case, whatever the locale: not the UTF-8 letters of a
      // host name, nor the accented letters of code page 437.
      {"caf\xC3\xA9.c", "CAF\xC3\x89.C", false},
      {"caf\xC3\xA9.c", "CAF\xC3\xA9.C", true},
      {"\x82.c", "\x90.c", false},
      {"", "x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

// --- current directory ---------------------------------------------------

TEST(OsDirectories, ChangeDirCodes) {
  TempDir dir;
  fs::create_directory(dir.file("Sub"));
  dir.write("plain.txt", "x");
  std::string start = GetCurrentDir();

  EXPECT_EQ(ChangeDir("C:"), 0);  // the drive alone: nothing else changes
  EXPECT_EQ(GetCurrentDir(), start);
  // A wrong drive has a code of its own and wins over whatever the path says. A missing directory,
  // a plain file and an empty name share the path code. None of the five refused calls may move
  // the current directory, which the check after them confirms.
  EXPECT_EQ(ChangeDir("D:"), ErrInvalidDrive);
  EXPECT_EQ(ChangeDir("d:\\tmp"), ErrInvalidDrive);
  EXPECT_EQ(ChangeDir("NoSuchDir"), ErrPathNotFound);
  EXPECT_EQ(ChangeDir("plain.txt"), ErrPathNotFound);
  EXPECT_EQ(ChangeDir(""), ErrPathNotFound);
  EXPECT_EQ(GetCurrentDir(), start);

  EXPECT_EQ(ChangeDir("Sub"), 0);
  EXPECT_EQ(GetCurrentDir(), start + "\\Sub");
  EXPECT_EQ(ChangeDir(".."), 0);
  EXPECT_EQ(GetCurrentDir(), start);
  // A drive letter in front and a separator at the end make no difference: this is still relative
  // to the current directory, and the directory is reported without the trailing separator.
  EXPECT_EQ(ChangeDir("c:Sub\\"), 0);
  EXPECT_EQ(GetCurrentDir(), start + "\\Sub");
  EXPECT_EQ(ChangeDir(start), 0);

  EXPECT_EQ(ChangeDir("\\."), 0);
  EXPECT_EQ(GetCurrentDir(), "C:\\");
  EXPECT_EQ(ChangeDir(start), 0);
  EXPECT_EQ(GetCurrentDir(), start);
}

TEST(OsDirectories, CurrentDirAfterItWasRemoved) {
  TempDir dir;
  fs::create_directory(dir.file("gone"));
  std::string start = GetCurrentDir();
  ASSERT_EQ(ChangeDir("gone"), 0);
  // The process is still inside this directory when it goes, so the host can no longer give a path
  // for it. From here on the answers have to come from the path remembered at the last change.
  fs::remove(dir.file("gone"));

  EXPECT_EQ(GetCurrentDir(), start + "\\gone");  // the last one known
  EXPECT_EQ(FExpand("x.c"), start + "\\gone\\x.c");
  int code = 0;
  listAll("*.*", AttrAnyFile, &code);
  // A search in the removed directory reports a missing path instead of looking like an empty
  // directory, which would give ErrNoMoreFiles.
  EXPECT_EQ(code, ErrPathNotFound);
  // A relative change is taken from the directory last known.
  EXPECT_EQ(ChangeDir(".."), 0);
  EXPECT_EQ(GetCurrentDir(), start);
}

// --- directory search ------------------------------------------------------

TEST(OsSearch, AttributesOfEachKind) {
  TempDir dir;
  fs::create_directory(dir.file("Sub"));
  dir.write("Data.TXT", std::string(1234, 'x'));
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0644), 0);
  fs::create_symlink("Data.TXT", dir.file("link"));
  fs::create_symlink("missing", dir.file("dangling"));
  fs::create_directory_symlink("Sub", dir.file("dirlink"));

  auto all = listAll("*.*");
  // A search of kinds only: the same attributes, no sizes until details().
  std::vector<SearchRec> kinds;
  // This search object is kept instead of using listAll, because details() is called on it further
  // down, after its last entry has been returned. The search inside listAll is gone by then.
  DirSearch kindSearch;
  SearchRec rec;
  for (int code = kindSearch.findFirst("*.*", AttrAnyFile, rec, SearchDetail::Kind); code == 0;
       code = kindSearch.findNext(rec))
    kinds.push_back(rec);
  EXPECT_EQ(namesOf(kinds), namesOf(all));
  struct Case { const char* name; uint8_t attr; int64_t size; };
  // The values are DOS attribute bits: 0x10 directory, 0x20 archive, 0x04 system. Links are
  // followed, so "link" shows the size of its target and "dirlink" is a directory. Whatever is
  // neither a regular file nor a directory, here the pipe and the link without a target, gets 0x24
  // and size 0.
  const Case cases[] = {
      {"Sub", 0x10, 0}, {"Data.TXT", 0x20, 1234}, {"pipe", 0x24, 0},
      {"link", 0x20, 1234}, {"dangling", 0x24, 0}, {"dirlink", 0x10, 0},
  };
  for (const auto& c : cases) {
    const SearchRec* r = byName(all, c.name);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_EQ(r->attr, c.attr) << c.name;
    EXPECT_EQ(r->size, c.size) << c.name;
    // Copied because details() fills in the record it is given, and the list is needed again below
    // for the pipe.
    SearchRec kind = *byName(kinds, c.name);
    EXPECT_EQ(kind.attr, c.attr) << c.name;
    // A plain file is not asked for its size yet (a link is: it is followed).
    if (std::string(c.name) == "Data.TXT") {
      EXPECT_EQ(kind.size, 0);
    }
    ASSERT_TRUE(kindSearch.details(kind)) << c.name;  // after the last entry, too
    EXPECT_EQ(kind.attr, c.attr) << c.name;
    EXPECT_EQ(kind.size, c.size) << c.name;
    uint8_t attr = 0;
    EXPECT_TRUE(GetFileAttr(c.name, attr)) << c.name;
    EXPECT_EQ(attr, c.attr) << c.name;
  }
  // An entry gone since it was listed has no details.
  fs::remove(dir.file("pipe"));
  // The record was listed while the pipe existed. details() has to look at the entry again, so it
  // reports failure here and not stale values.
  SearchRec gone = *byName(kinds, "pipe");
  EXPECT_FALSE(kindSearch.details(gone));
  uint8_t attr = 0;
  EXPECT_FALSE(GetFileAttr("absent", attr));
  EXPECT_FALSE(GetFileAttr("", attr));
  EXPECT_FALSE(GetFileAttr("D:\\", attr));
  EXPECT_TRUE(GetFileAttr("C:\\", attr));
  // The root of C has attributes although it has no name of its own, while an absent name, an
  // empty one and another drive give false.
  EXPECT_EQ(attr, AttrDirectory);
}

TEST(OsSearch, ReadOnlyFileWhenPermissionsCount) {
  TempDir dir;
  dir.write("ro.txt", "x");
  chmod(dir.file("ro.txt").c_str(), 0444);
  // The other user must be able to pass through the temporary directory to reach the file,
  // whatever mode the directory was created with.
  chmod(dir.path().c_str(), 0755);
  std::string path = dir.file("ro.txt");
  // Root may write to a file whatever its mode says, so the read-only bit shows only for an
  // ordinary user. The expected 0x21 is archive (0x20) plus read-only (0x01).
  RunUnprivileged([&] {
    uint8_t attr = 0;
    ASSERT_TRUE(GetFileAttr(HostToDos(path), attr));
    EXPECT_EQ(attr, 0x21);
    auto recs = listAll(HostToDos(dir.path()) + "\\ro.*");
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].attr, 0x21);
  });
}

TEST(OsSearch, DotEntriesExceptAtTheRoot) {
  TempDir dir;
  dir.write("a.c", "");
  auto here = listAll("*.*");
  // The two dot entries and "a.c" make three. The test stops here if there are fewer, because the
  // next lines index the list directly.
  ASSERT_GE(here.size(), 3u);
  EXPECT_EQ(here[0].name, ".");
  EXPECT_EQ(here[1].name, "..");
  EXPECT_EQ(here[0].attr, AttrDirectory);
  EXPECT_EQ(here[1].attr, AttrDirectory);
  // The dot entries pass through the pattern like other names: they have no extension, so "*.COM"
  // leaves them out and "*" lets them in.
  EXPECT_EQ(namesOf(listAll("*.COM")).count(".."), 0u);
  EXPECT_EQ(namesOf(listAll("*")).count(".."), 1u);

  int code = -1;
  auto root = listAll("C:\\*.*", AttrAnyFile, &code);
  EXPECT_EQ(code, 0);
  auto names = namesOf(root);
  EXPECT_EQ(names.count("."), 0u);
  EXPECT_EQ(names.count(".."), 0u);
  EXPECT_EQ(names.count("tmp"), 1u);
  // The root reached by another spelling is still the root.
  EXPECT_EQ(namesOf(listAll("\\tmp\\..\\*.*")).count(".."), 0u);
}

TEST(OsSearch, MaskPatternAndCodes) {
  TempDir dir;
  fs::create_directory(dir.file("Tools.BAT"));
  dir.write("x.bat", "");
  dir.write("Y.BAT", "");
  dir.write("z.txt", "");
  ASSERT_EQ(mkfifo(dir.file("f.bat").c_str(), 0644), 0);

  EXPECT_EQ(namesOf(listAll("*.BAT")), (std::set<std::string>{"Tools.BAT", "x.bat", "Y.BAT", "f.bat"}));
  // Mask 0 still returns plain files, so the archive bit does not exclude an entry. Directories
  // and the pipe need their bit in the mask: AttrDirectory adds "Tools.BAT", while "f.bat" carries
  // the system bit and stays out.
  EXPECT_EQ(namesOf(listAll("*.BAT", 0)), (std::set<std::string>{"x.bat", "Y.BAT"}));
  EXPECT_EQ(namesOf(listAll("*.BAT", AttrDirectory)), (std::set<std::string>{"Tools.BAT", "x.bat", "Y.BAT"}));
  EXPECT_EQ(namesOf(listAll(HostToDos(dir.path()) + "/*.txt")), (std::set<std::string>{"z.txt"}));
  EXPECT_EQ(namesOf(listAll("C:*.TXT")), (std::set<std::string>{"z.txt"}));

  int code = 0;
  listAll("*.EXE", AttrAnyFile, &code);
  // The codes separate a directory without a match from a directory that can't be searched. A
  // wrong drive counts as a missing path here, unlike in ChangeDir, which answers ErrInvalidDrive.
  EXPECT_EQ(code, ErrNoMoreFiles);
  listAll("NoDir\\*.*", AttrAnyFile, &code);
  EXPECT_EQ(code, ErrPathNotFound);
  listAll("z.txt\\*.*", AttrAnyFile, &code);
  EXPECT_EQ(code, ErrPathNotFound);
  listAll("E:\\*.*", AttrAnyFile, &code);
  EXPECT_EQ(code, ErrPathNotFound);

  DirSearch search;
  SearchRec rec;
  EXPECT_EQ(search.findNext(rec), ErrNoMoreFiles);  // before any findFirst
  ASSERT_EQ(search.findFirst("z.*", AttrAnyFile, rec), 0);
  // Once a search has run out, further calls repeat the same code and do not start again.
  EXPECT_EQ(search.findNext(rec), ErrNoMoreFiles);
  EXPECT_EQ(search.findNext(rec), ErrNoMoreFiles);
}

TEST(OsSearch, ManyThousandsOfEntries) {
  TempDir dir;
  const int count = 6000;
  for (int i = 0; i < count; ++i) dir.write("file" + std::to_string(i) + ".dat", "");
  auto recs = listAll("*.DAT");
  EXPECT_EQ(recs.size(), static_cast<std::size_t>(count));
  // Both counts are needed: the first notices lost or extra entries, the second an entry returned
  // twice in place of another.
  EXPECT_EQ(namesOf(recs).size(), static_cast<std::size_t>(count));
}

TEST(OsSearch, NameWithBackslashIsLeftOut) {
  TempDir dir;
  // The host allows a backslash inside a name, but in a DOS path it separates names. Listed as it
  // is, this file would be taken for "b.txt" in a directory "a", so the search skips it.
  dir.write("a\\b.txt", "");
  dir.write("c.txt", "");
  EXPECT_EQ(namesOf(listAll("*.txt")), (std::set<std::string>{"c.txt"}));
}

// --- host names ------------------------------------------------------------

TEST(OsHostNames, NamesAndTextsConvertByTheirRules) {
  // A name is converted only when all of it is valid UTF-8 and each character has a letter in code
  // page 437; otherwise its bytes stay as they are. So C3 A9 becomes 0x82, but the name with C5 82
  // stays whole, and ShownText prints one "?" for that two-byte character. Its second byte must
  // not be read alone, since 0x82 by itself is an e acute.
  struct Case {
    const char* what;
    std::string host;   // the bytes the host stores
    std::string text;   // HostNameToText
    std::string shown;  // ShownText of that text
    bool back;          // TextToHostName of the text gives the bytes again
  };
  const Case cases[] = {
      {"ASCII", "plain.c", "plain.c", "plain.c", true},
      {"e acute", "caf\xC3\xA9.c", "caf\x82.c", "caf\x82.c", true},
      {"letters and Greek", "\xC3\x85ngstr\xC3\xB6m\xCE\xB1", "\x8Fngstr\x94m\xE0", "\x8Fngstr\x94m\xE0",
       true},
      {"l with stroke: not in 437", "z\xC5\x82oty.c", "z\xC5\x82oty.c", "z?oty.c", true},
      {"euro sign: not in 437", "\xE2\x82\xAC.txt", "\xE2\x82\xAC.txt", "?.txt", true},
      {"heart: only a picture in 437", "\xE2\x99\xA5", "\xE2\x99\xA5", "?", true},
      {"Latin-1, not UTF-8", "caf\xE9.c", "caf\xE9.c", "caf\xE9.c", false},
      {"overlong form", "a\xC0\xAF", "a\xC0\xAF", "a\xC0\xAF", false},
      {"cut sequence", "a\xC3", "a\xC3", "a\xC3", false},
      {"surrogate", "\xED\xA0\x80", "\xED\xA0\x80", "\xED\xA0\x80", false},
      {"UTF-8 only in part", "caf\xC3\xA9\xFF.c", "caf\xC3\xA9\xFF.c", "caf\xC3\xA9\xFF.c", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HostNameToText(c.host), c.text) << c.what;
    EXPECT_EQ(ShownText(c.text), c.shown) << c.what;
    // Back to the host: names that hold UTF-8 come back as they were. (A
    // name without any finds its bytes by the path's look-up, below.)
    if (c.back) {
      EXPECT_EQ(TextToHostName(c.text), c.host) << c.what;
    }
  }
  // A text typed in 437 becomes UTF-8; a text that is already UTF-8 (stored
  // by an older Tarveno) stays.
  EXPECT_EQ(TextToHostName("caf\x82.c"), "caf\xC3\xA9.c");
  EXPECT_EQ(TextToHostName("caf\xC3\xA9.c"), "caf\xC3\xA9.c");
  EXPECT_EQ(TextToHostName("caf\xE9.c"), "caf\xCE\x98.c");  // 0xE9 is Theta
  // ShownText goes name by name through a path.
  EXPECT_EQ(ShownText("C:\\z\xC5\x82oty\\caf\x82/\xE2\x82\xAC"), "C:\\z?oty\\caf\x82/?");
}

TEST(OsHostNames, PathsReachTheNamesTheyShow) {
  TempDir dir;
  // These two files differ on the host but look like the same word. Their texts stay apart as 0x82
  // and 0xE9, so each can still be opened.
  dir.write("caf\xC3\xA9.c", "utf8");
  dir.write("caf\xE9.c", "latin1");  // not UTF-8: shown byte for byte
  dir.write("z\xC5\x82oty.c", "zloty");
  fs::create_directory(dir.file("\xC3\x9C" "ber"));
  dir.write("\xC3\x9C" "ber/in.c", "inside");
  const std::string here = HostToDos(dir.path());

  auto recs = listAll("*.*");
  struct Listed { std::string text, host; };
  const Listed listed[] = {{"caf\x82.c", "caf\xC3\xA9.c"}, {"caf\xE9.c", "caf\xE9.c"},
                           {"z\xC5\x82oty.c", "z\xC5\x82oty.c"}, {"\x9A" "ber", "\xC3\x9C" "ber"}};
  for (const auto& l : listed) {
    const SearchRec* r = byName(recs, l.text);
    ASSERT_NE(r, nullptr) << l.host;
    // The record keeps the host's own bytes beside the text, which gives an exact name even where
    // the text alone would convert to something else.
    EXPECT_EQ(r->hostName, l.host);
  }
  // The pattern is compared with the text form of a name, so 0x82 finds the UTF-8 file. The
  // Latin-1 file has 0xE9 in that place and does not match.
  EXPECT_EQ(namesOf(listAll("CAF\x82.*")), (std::set<std::string>{"caf\x82.c"}));

  // Each text opens the file it names, relative or with the drive.
  struct Opened { std::string text, content; };
  // The UTF-8 file is reached by two texts, its code page 437 form and its raw UTF-8 bytes. Each
  // part of a path is converted, directories included, and both kinds of separator work.
  const Opened opened[] = {{"caf\x82.c", "utf8"},          {here + "\\caf\x82.c", "utf8"},
                           {"caf\xE9.c", "latin1"},        {"z\xC5\x82oty.c", "zloty"},
                           {"caf\xC3\xA9.c", "utf8"},      {"\x9A" "ber\\in.c", "inside"},
                           {here + "/\x9A" "ber/in.c", "inside"}};
  for (const auto& o : opened) {
    TextReader reader;
    ASSERT_TRUE(reader.open(o.text)) << o.text;
    std::string line;
    EXPECT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, o.content) << o.text;
  }
  EXPECT_EQ(DosToHost(here + "\\caf\x82.c"), dir.path() + "/caf\xC3\xA9.c");
  EXPECT_EQ(HostArgument("caf\x82.c"), "caf\xC3\xA9.c");
  EXPECT_EQ(HostArgument("\x9A" "ber\\in.c"), "\xC3\x9C" "ber\\in.c");  // separators as written
  // TextToHostName alone would turn this byte into CE 98. Here a file with exactly these bytes
  // exists, and the look-up in the directory finds it, so its bytes are used unchanged.
  EXPECT_EQ(HostArgument("caf\xE9.c"), "caf\xE9.c");

  // A new name is made in UTF-8.
  ASSERT_TRUE(WriteTextFile("new\x82.txt", {"x"}));
  EXPECT_TRUE(dir.exists("new\xC3\xA9.txt"));

  // The current directory reads as its letters and leads back to itself.
  ASSERT_EQ(ChangeDir("\x9A" "ber"), 0);
  EXPECT_EQ(GetCurrentDir(), here + "\\\x9A" "ber");
  EXPECT_EQ(FExpand("in.c"), here + "\\\x9A" "ber\\in.c");
  // The expanded path holds code page 437 letters in a directory name, and opening it must lead
  // back to the UTF-8 directory on the host.
  EXPECT_EQ(ProbeOpen(FExpand("in.c")), 0);
  ASSERT_EQ(ChangeDir(".."), 0);
}

// --- delete and open ---------------------------------------------------------

TEST(OsFiles, DeleteAndProbeCodes) {
  TempDir dir;
  fs::create_directory(dir.file("Sub"));
  dir.write("doomed.txt", "x");
  dir.write("target", "keep");
  fs::create_symlink("target", dir.file("link"));
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0644), 0);

  EXPECT_EQ(ProbeOpen("doomed.txt"), 0);
  EXPECT_EQ(ProbeOpen("pipe"), 0);  // opens without waiting for a writer
  // A missing file and a missing directory on the way to it have different codes, for opening and
  // for deleting alike. A directory given as the file is refused as access denied, and a wrong
  // drive counts as a missing path.
  EXPECT_EQ(ProbeOpen("missing.txt"), ErrFileNotFound);
  EXPECT_EQ(ProbeOpen("NoDir\\x.txt"), ErrPathNotFound);
  EXPECT_EQ(ProbeOpen("Sub"), ErrAccessDenied);
  EXPECT_EQ(ProbeOpen("D:\\x.txt"), ErrPathNotFound);

  EXPECT_EQ(DeleteFile("doomed.txt"), 0);
  EXPECT_FALSE(dir.exists("doomed.txt"));
  EXPECT_EQ(DeleteFile("doomed.txt"), ErrFileNotFound);
  EXPECT_EQ(DeleteFile("NoDir\\x.txt"), ErrPathNotFound);
  EXPECT_EQ(DeleteFile("Sub"), ErrAccessDenied);
  EXPECT_TRUE(fs::is_directory(dir.file("Sub")));
  EXPECT_EQ(DeleteFile("link"), 0);  // the link goes, its target stays
  EXPECT_EQ(dir.read("target"), "keep");
}

// --- text files --------------------------------------------------------------

std::vector<std::string> readAll(const std::string& name, std::size_t capacity = 255) {
  TextReader reader;
  std::vector<std::string> lines;
  // The marker keeps a file that failed to open apart from an empty one, which gives no lines at
  // all.
  if (!reader.open(name)) return {"<not opened>"};
  std::string line;
  while (reader.readLine(line, capacity)) lines.push_back(line);
  EXPECT_TRUE(reader.eof());
  // The call that finds no more lines must also clear the string, so the last line can't be taken
  // for a new one.
  EXPECT_TRUE(line.empty());
  return lines;
}

TEST(OsText, LinesAsStored) {
  TempDir dir;
  using Lines = std::vector<std::string>;
  // A CR is dropped before a LF or at the end of the file, and is data elsewhere. 0x1A ends the
  // file only as the first byte of a line, so "a\x1Ab" is kept whole. The NUL row gives its
  // length, 7, because a string built from the literal alone would stop at the first NUL.
  struct Case { const char* what; std::string bytes; Lines lines; };
  const Case cases[] = {
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"bare LF", "one\ntwo\n", {"one", "two"}},
      {"mixed, empty lines", "a\r\n\nb\r\n\r\n", {"a", "", "b", ""}},
      {"last line without end", "a\r\nlast", {"a", "last"}},
      {"CR without LF is data", "a\rb\r\n", {"a\rb"}},
      {"CR at the very end", "a\r", {"a"}},
      {"0x1A ends the file", "a\r\n\x1A" "b\r\n", {"a"}},
      {"0x1A inside a line is data", "a\x1A" "b\r\nc", {"a\x1A" "b", "c"}},
      {"0x1A at the start", "\x1A" "a\r\n", {}},
      {"empty file", "", {}},
      {"NUL bytes", std::string("a\0b\r\n\0\n", 7), {std::string("a\0b", 3), std::string("\0", 1)}},
  };
  for (const auto& c : cases) {
    dir.write("t.txt", c.bytes);
    EXPECT_EQ(readAll("t.txt"), c.lines) << c.what;
  }
}

TEST(OsText, LongLinesAreCutAndTheRestSkipped) {
  TempDir dir;
  std::string longLine(10000, 'x');
  // The different last byte lets the whole-line comparison notice a line that lost its end or had
  // its pieces mixed up.
  longLine[9999] = 'y';
  dir.write("t.txt", "12345\r\n" + longLine + "\r\nnext\n" + longLine + "\n" + "abc\r\n");
  // "12345" fills the capacity exactly, so its CR LF has to be consumed as a line end and must not
  // come back as an empty line. Of each long line the first five bytes are kept and the other 9995
  // are skipped up to the LF.
  EXPECT_EQ(readAll("t.txt", 5),
            (std::vector<std::string>{"12345", "xxxxx", "next", "xxxxx", "abc"}));
  EXPECT_EQ(readAll("t.txt", 3), (std::vector<std::string>{"123", "xxx", "nex", "xxx", "abc"}));
  auto whole = readAll("t.txt", 20000);
  ASSERT_EQ(whole.size(), 5u);
  EXPECT_EQ(whole[1], longLine);
  // A line exactly one longer than the capacity, then the CR of its end.
  dir.write("t.txt", "abcd\r\nz");
  EXPECT_EQ(readAll("t.txt", 3), (std::vector<std::string>{"abc", "z"}));
  // Here the CR is the first byte past the capacity. It belongs to the line end, so the line is
  // complete and the next one is "z".
  EXPECT_EQ(readAll("t.txt", 4), (std::vector<std::string>{"abcd", "z"}));
}

TEST(OsText, OnlyRegularFilesOpen) {
  TempDir dir;
  fs::create_directory(dir.file("Sub"));
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0644), 0);
  TextReader reader;
  EXPECT_FALSE(reader.open("Sub"));
  EXPECT_FALSE(reader.open("pipe"));  // must not wait for a writer
  EXPECT_FALSE(reader.open("missing"));
  EXPECT_FALSE(reader.open("D:\\x"));
  EXPECT_FALSE(reader.isOpen());
  EXPECT_TRUE(reader.eof());
  std::string line = "old";
  // Reading without an open file behaves like reading at the end: it returns false and clears the
  // old text.
  EXPECT_FALSE(reader.readLine(line));
  EXPECT_TRUE(line.empty());
}

// --- writing -----------------------------------------------------------------

// Names in a directory other than the ones expected: temporary files left.
std::set<std::string> leftovers(const std::string& dir, const std::set<std::string>& expected) {
  std::set<std::string> extra;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (!expected.count(name)) extra.insert(name);
  }
  return extra;
}

TEST(OsWrite, TextFileWithCrLfKeepsPermissions) {
  TempDir dir;
  ASSERT_TRUE(WriteTextFile("new.cnf", {"first", "", "third"}));
  EXPECT_EQ(dir.read("new.cnf"), "first\r\n\r\nthird\r\n");
  // The mask can be read only by setting it, so it is set to 0 for a moment and put back at once.
  // A new file gets 0666 without the masked bits, for example 0644 under a mask of 022.
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(fs::status(dir.file("new.cnf")).permissions(),
            static_cast<fs::perms>(0666 & ~mask));

  chmod(dir.file("new.cnf").c_str(), 0640);
  ASSERT_TRUE(WriteTextFile("new.cnf", {"again"}));
  EXPECT_EQ(dir.read("new.cnf"), "again\r\n");
  // Replacing a file keeps the mode it had; 0640 must not turn into the default for new files.
  EXPECT_EQ(fs::status(dir.file("new.cnf")).permissions(), static_cast<fs::perms>(0640));

  ASSERT_TRUE(WriteTextFile("empty.bat", {}));
  EXPECT_EQ(dir.read("empty.bat"), "");

  // Through a symbolic link: the file it names is replaced, the link stays.
  fs::create_symlink("new.cnf", dir.file("alias.cnf"));
  ASSERT_TRUE(WriteTextFile("alias.cnf", {"via link"}));
  EXPECT_TRUE(fs::is_symlink(dir.file("alias.cnf")));
  EXPECT_EQ(dir.read("new.cnf"), "via link\r\n");
  EXPECT_EQ(leftovers(dir.path(), {"new.cnf", "empty.bat", "alias.cnf"}), std::set<std::string>{});
}

TEST(OsWrite, FailedWritesLeaveTheOldFileWhole) {
  TempDir dir;
  fs::create_directory(dir.file("Sub"));
  dir.write("Sub/inside", "");
  // Each failure leaves its reason in errno.
  errno = 0;
  EXPECT_FALSE(WriteTextFile("Sub", {"x"}));  // the name is a directory
  EXPECT_EQ(errno, EISDIR);
  EXPECT_TRUE(fs::is_directory(dir.file("Sub")));
  errno = 0;
  EXPECT_FALSE(WriteRecord("Sub", "x", 1));
  EXPECT_EQ(errno, EISDIR);
  errno = 0;
  EXPECT_FALSE(WriteTextFile("NoDir\\x.cnf", {"x"}));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(WriteTextFile("D:\\x.cnf", {"x"}));
  EXPECT_FALSE(WriteTextFile("", {"x"}));
  EXPECT_EQ(leftovers(dir.path(), {"Sub"}), std::set<std::string>{});

  // The write itself fails part way: a file size limit, which binds root too.
  dir.write("tea.cnf", "old contents\r\n");
  // A lowered hard limit can't be raised again by an ordinary process, so the limit is set in a
  // child. By default SIGXFSZ would kill that child; ignoring it makes the write fail with EFBIG,
  // which the save can then report.
  int code = RunInChild([] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 77;
    // Each line is 14 characters plus CR LF, so 2000 lines are 32000 bytes and the limit of 4096
    // is hit part way. The results tell the outcomes apart: 77 the limit could not be set, 1 the
    // save claimed success, 2 it failed with another errno.
    if (WriteTextFile("tea.cnf", std::vector<std::string>(2000, "a line of text"))) return 1;
    return errno == EFBIG ? 0 : 2;
  }, false);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(dir.read("tea.cnf"), "old contents\r\n");
  EXPECT_EQ(leftovers(dir.path(), {"Sub", "tea.cnf"}), std::set<std::string>{});
}

TEST(OsWrite, ReadOnlyDirectoryLeavesTheOldFileWhole) {
  TempDir dir;
  fs::create_directory(dir.file("ro"));
  dir.write("ro/tea.cnf", "old\r\n");
  chmod(dir.file("ro/tea.cnf").c_str(), 0666);
  // The file itself may be written by anyone, but no new name can be made beside it. Both kinds of
  // save must then refuse and leave the old contents alone, although overwriting the file directly
  // would be permitted.
  chmod(dir.file("ro").c_str(), 0555);
  chmod(dir.path().c_str(), 0755);
  std::string target = HostToDos(dir.file("ro/tea.cnf"));
  RunUnprivileged([&] {
    char record[4] = {1, 2, 3, 4};
    EXPECT_FALSE(WriteTextFile(target, {"new"}));
    EXPECT_FALSE(WriteRecord(target, record, sizeof record));
  });
  EXPECT_EQ(dir.read("ro/tea.cnf"), "old\r\n");
  EXPECT_EQ(leftovers(dir.file("ro"), {"tea.cnf"}), std::set<std::string>{});
}

// A save keeps the file the user's, as user nobody in a directory anyone
// may write to (where a rename would get through): a file the user may not
// write is not saved; one whose owner or second name a rename would lose
// is rewritten in place and keeps them, its group and its mode.
TEST(OsWrite, ASaveKeepsTheFileTheUsers) {
  TempDir dir;
  dir.openToOthers();
  const uid_t nobody = testing_support::NobodyId;
  struct Case {
    const char* what;
    uid_t owner;
    mode_t mode;
    bool linked;
    bool saved;
  } cases[] = {
      {"read-only file of the user's", nobody, 0444, false, false},
      {"another user's file the user's group may write", 4321, 0664, false, true},
      {"the user's file with a second name", nobody, 0640, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("f.cnf", "old\r\n");
    // The group is nobody's in each case, which is what lets the user write the file owned by 4321
    // through its 0664 mode. Giving a file to another owner needs privilege, so this runs in the
    // parent, before the child drops it.
    ASSERT_EQ(chown(dir.file("f.cnf").c_str(), c.owner, nobody), 0);
    ASSERT_EQ(chmod(dir.file("f.cnf").c_str(), c.mode), 0);
    if (c.linked) {
      ASSERT_EQ(link(dir.file("f.cnf").c_str(), dir.file("f.link").c_str()), 0);
    }
    struct stat before;
    ASSERT_EQ(stat(dir.file("f.cnf").c_str(), &before), 0);

    EXPECT_TRUE(RunUnprivileged([&] {
      errno = 0;
      EXPECT_EQ(static_cast<bool>(WriteTextFile("f.cnf", {"new"})), c.saved);
      if (!c.saved) {
        EXPECT_EQ(errno, EACCES);
      }
    }));

    EXPECT_EQ(dir.read("f.cnf"), c.saved ? "new\r\n" : "old\r\n");
    struct stat after;
    ASSERT_EQ(stat(dir.file("f.cnf").c_str(), &after), 0);
    // The same inode shows that the file was not swapped for a new one. A rename would bring a new
    // inode, owned by the saving user, and would leave the second name pointing at the old
    // contents.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, c.owner);
    EXPECT_EQ(after.st_gid, nobody);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(after.st_nlink, c.linked ? 2u : 1u);
    std::set<std::string> expected = {"f.cnf"};
    if (c.linked) expected.insert("f.link");
    EXPECT_EQ(leftovers(dir.path(), expected), std::set<std::string>{});  // no backup left
    // The next case must start with a fresh inode and a single name. Removing "f.link" when it was
    // not made is no error.
    fs::remove(dir.file("f.cnf"));
    fs::remove(dir.file("f.link"));
  }
}

TEST(OsWrite, Records) {
  TempDir dir;
  unsigned char out[870];
  // The values step by 7 modulo 256, so neighbouring bytes differ and a shifted or partly read
  // record can't compare equal.
  for (std::size_t i = 0; i < sizeof out; ++i) out[i] = static_cast<unsigned char>(i * 7);
  ASSERT_TRUE(WriteRecord("Switch.Dat", out, sizeof out));
  EXPECT_EQ(fs::file_size(dir.file("Switch.Dat")), sizeof out);
  unsigned char in[870] = {};
  ASSERT_TRUE(ReadRecord("Switch.Dat", in, sizeof in));
  EXPECT_EQ(0, memcmp(in, out, sizeof out));

  dir.write("short.dat", std::string(869, 'x'));
  unsigned char keep[870];
  // The filler shows that a refused read leaves the buffer alone. The file is 869 bytes, one short
  // of the 870 asked for, so ReadRecord must fail without handing over the part it could read.
  std::fill(std::begin(keep), std::end(keep), 0xAA);
  EXPECT_FALSE(ReadRecord("short.dat", keep, sizeof keep));
  EXPECT_FALSE(ReadRecord("missing.dat", keep, sizeof keep));
  EXPECT_TRUE(std::all_of(std::begin(keep), std::end(keep), [](unsigned char c) { return c == 0xAA; }));

  // Reading as much of a record as a file holds.
  std::size_t got = 99;
  // A short file is a success here, and the count says how much of the buffer is valid. An empty
  // file succeeds with 0, while a missing file or a directory fails and still sets the count to 0,
  // so the result and the count have to be read together.
  EXPECT_TRUE(ReadRecordPrefix("short.dat", keep, sizeof keep, got));
  EXPECT_EQ(got, 869u);
  EXPECT_EQ(keep[868], 'x');
  EXPECT_EQ(keep[869], 0xAA);  // past the file: left as it was
  // A file longer than the buffer is fine too: 10 of the 870 bytes are read and the rest is
  // ignored.
  EXPECT_TRUE(ReadRecordPrefix("Switch.Dat", in, 10, got));
  EXPECT_EQ(got, 10u);
  dir.write("empty.dat", "");
  EXPECT_TRUE(ReadRecordPrefix("empty.dat", keep, sizeof keep, got));
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(ReadRecordPrefix("missing.dat", keep, sizeof keep, got));
  EXPECT_EQ(got, 0u);
  fs::create_directory(dir.file("dir.dat"));
  EXPECT_FALSE(ReadRecordPrefix("dir.dat", keep, sizeof keep, got));
  EXPECT_EQ(got, 0u);
}

// --- machine figures -----------------------------------------------------------

TEST(OsMachine, FiguresArePlausible) {
  int64_t size = DiskSize(), free = DiskFree();
  EXPECT_GT(size, 0);
  EXPECT_GE(free, 0);
  EXPECT_LE(free, size);
  // Neither start value would pass the checks below, so a call that left them unset would show.
  int major = -1, minor = -1;
  SystemVersion(major, minor);
  EXPECT_GE(major, 2);
  EXPECT_GE(minor, 0);
  DateTime now = Now();
  EXPECT_GE(now.year, 2020);
  EXPECT_TRUE(now.month >= 1 && now.month <= 12 && now.day >= 1 && now.day <= 31);
  EXPECT_TRUE(now.hour >= 0 && now.hour < 24 && now.minute >= 0 && now.minute < 60);
  EXPECT_GT(MemoryTotalKB(), 0);
  EXPECT_GT(MemoryAvailable(), 0);
  // One figure is in bytes and the other in KB, so the first is divided by 1024 before they are
  // compared.
  EXPECT_LE(MemoryAvailable() / 1024, MemoryTotalKB());
}

}  // namespace
