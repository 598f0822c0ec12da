// Placeholder bodies; the real implementation replaces this file.
#include "platform/os_services.h"

#include <unistd.h>

namespace platform {

std::string DosToHost(std::string_view dosPath) { return std::string(dosPath); }
std::string HostToDos(std::string_view hostPath) { return "C:" + std::string(hostPath); }
std::string GetCurrentDir() {
  char b[4096];
  return getcwd(b, sizeof b) ? HostToDos(b) : "C:\\";
}
int ChangeDir(std::string_view) { return 0; }
std::string FExpand(std::string_view p) { return std::string(p); }
void FSplit(std::string_view, std::string& d, std::string& n, std::string& e) { d = n = e = ""; }
bool WildcardMatch(std::string_view, std::string_view) { return false; }
bool GetFileAttr(std::string_view, uint8_t&) { return false; }
int DirSearch::findFirst(std::string_view, uint8_t, SearchRec&) { return ErrNoMoreFiles; }
int DirSearch::findNext(SearchRec&) { return ErrNoMoreFiles; }
int DeleteFile(std::string_view) { return ErrFileNotFound; }
TextReader::~TextReader() { close(); }
bool TextReader::open(std::string_view) { return false; }
bool TextReader::eof() { return true; }
bool TextReader::readLine(std::string& line, std::size_t) { line.clear(); return false; }
void TextReader::close() {}
bool WriteTextFile(std::string_view, const std::vector<std::string>&) { return false; }
bool ReadRecord(std::string_view, void*, std::size_t) { return false; }
bool WriteRecord(std::string_view, const void*, std::size_t) { return false; }
int ProbeOpen(std::string_view) { return ErrFileNotFound; }
int64_t DiskSize() { return -1; }
int64_t DiskFree() { return -1; }
void SystemVersion(int& major, int& minor) { major = minor = 0; }
DateTime Now() { return {}; }
int64_t MemoryTotalKB() { return 0; }
int64_t MemoryAvailable() { return 0; }

}  // namespace platform
