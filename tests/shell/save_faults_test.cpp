// Every kind of save, run again and again with its first, second, ... call
// made to fail, be interrupted or write short (file_faults.h), until a run
// passes with no call left to fault. After every run the file on disk is
// the old one or the new one byte for byte, nothing else is left in the
// directory, the values in memory are the ones the user typed, the
// failed-save box came exactly when the new file is not in place, and the
// box that says a crash may undo the save exactly when the new file is in
// place but its directory could not be synced.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "file_faults.h"
#include "platform/terminal/keyboard.h"
#include "screen_recorder.h"
#include "script_run.h"
#include "shell/batch_editor.h"
#include "shell/program_entries.h"
#include "shell/project_settings.h"
#include "shell/switch_table.h"
#include "temp_dir.h"
#include "text_lines.h"
#include "toolkit/views/color_setup.h"
#include "toolkit/widgets/menu_bar.h"
#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/widgets.h"

namespace {
namespace keys = platform::keys;
namespace fs = std::filesystem;
using testing_support::Call;
using testing_support::Fault;
using testing_support::FileFaults;
using testing_support::RecordingBackend;


// One kind of save as the user makes it.
struct SaveKind {
  const char* file;  // as the failed-save box names it
  std::string old;   // the file's bytes before the save
  // Reads the old file into memory and types the user's change and the
  // keys of the save (and one key for the error box, should it come).
  std::function<void(RecordingBackend&)> prepare;
  std::function<void()> run;
  std::function<std::string()> memory;  // the values the save writes, as text
};

SaveKind teaCnf() {
  return {"tea.cnf", testing_support::CrlfLines({"old.c", "old.h"}),
          [](RecordingBackend& keys) {
            shell::readProjectSettings();
            keys.type("new").press(keys::F3).type("x");
          },
          shell::editFileNames,
          [] {
            const auto& s = shell::projectSettings;
            std::string v = s.mainFile.str();
            for (const auto& include : s.includeFiles) v += "|" + include.str();
            for (const auto* f : {&s.executeFile, &s.editorPath, &s.linkerPath, &s.commandPath,
                                  &s.compilerPath, &s.defaultExtension, &s.debuggerPath})
              v += "|" + f->str();
            return v;
          }};
}

SaveKind proCnf() {
  return {"pro.cnf", testing_support::CrlfLines({"old", "", "", "", "", "/bin/old"}),
          [](RecordingBackend& keys) {
            shell::readProgramEntries();
            keys.type("new").press(keys::F3).type("x");
          },
          shell::editProgramNames,
          [] {
            std::string v;
            for (const auto& e : shell::programEntries)
              v += e.menuName.str() + "|" + e.programPath.str() + "|" + e.commandLine.str() + "|";
            return v;
          }};
}

SaveKind switchDat() {
  std::string record(shell::SwitchRecordSize, '\0');
  record.replace(0, 4, "\x03old");
  return {"Switch.Dat", record,
          [](RecordingBackend& keys) {
            shell::readSwitchTable();
            keys.type("new ").press(keys::F3).type("x");
          },
          shell::configureSwitches,
          [] {
            const auto record = shell::encodeSwitchTable(shell::switchTable);
            return std::string(record.begin(), record.end());
          }};
}

SaveKind colorsDat() {
  // Read by StartScreen; a short file keeps the other colours.
  return {"colors.dat", testing_support::CrlfLines({"1", "2", "3"}),
          [](RecordingBackend& keys) {
            toolkit::menuAutoOpen = false;
            // The background one step on, then Save and its confirmation.
            keys.type("ba").press(keys::Right).key(keys::Enter).type("ss").type(" ");
          },
          toolkit::ColorSetup,
          [] {
            std::string v;
            for (auto field : toolkit::ColorFileOrder) v += std::to_string(toolkit::colors.*field) + "|";
            return v;
          }};
}

SaveKind batchFile() {
  return {"t.bat", testing_support::CrlfLines({"echo old", "echo two"}),
          [](RecordingBackend& keys) {
            for (auto& line : shell::batchLines) line.clear();
            shell::batchLines[1] = "echo old";
            shell::batchLines[2] = "echo two";
            shell::batchFileName = "t.bat";
            // Save File from the options, then a key for the error box.
            keys.type("new ").press(keys::F3).key('s').key(' ');
          },
          shell::editBatchFile,
          [] {
            std::string v;
            for (const auto& line : shell::batchLines) v += line.str() + "|";
            return v;
          }};
}

// What the file was before the save.
enum class Before {
  Plain,   // a file of this user's: replaced through a temporary file
  Linked,  // a file with a second hard link: rewritten in place
  None,    // no file yet
};
const char* BeforeName(Before b) {
  return b == Before::Plain ? "plain" : b == Before::Linked ? "hard-linked" : "new";
}
constexpr const char* LinkName = "second.link";

// What one run left.
struct Outcome {
  std::optional<std::string> disk;  // the file's bytes, none when missing
  bool told = false;                // the failed-save box came
  bool toldNotDurable = false;      // the box that the save may not last came
  RecordingBackend* keys = nullptr;
  std::string memory;
  std::set<std::string> others;  // names beside the file (and its link)
  std::string backupBytes;       // of the one other name, when there is one
  bool linkKept = true;          // the link is the same file as the name
};

Outcome runSave(const SaveKind& kind, Before before, FileFaults& faults, int nth, Fault fault,
                bool sticky = false) {
  testing_support::TempDir dir;
  if (before != Before::None) dir.write(kind.file, kind.old);
  if (before == Before::Linked) link(dir.file(kind.file).c_str(), dir.file(LinkName).c_str());
  Outcome out;
  out.keys = &testing_support::UseRecording();
  toolkit::InitToolkit();
  toolkit::StartScreen();
  kind.prepare(*out.keys);

  faults.arm(nth, fault, sticky);
  testing_support::RunUntilScriptEnds(kind.run);  // a failure leaves keys waiting or unread
  out.told = out.keys->wasShown(std::string("Cannot save ") + kind.file);
  out.toldNotDurable = out.keys->wasShown(std::string("Saved ") + kind.file) &&
                       out.keys->wasShown("A crash may still undo the save");
  out.memory = kind.memory();
  if (dir.exists(kind.file)) out.disk = dir.read(kind.file);
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name == kind.file || (before == Before::Linked && name == LinkName)) continue;
    out.others.insert(name);
    out.backupBytes = dir.read(name);
  }
  if (before == Before::Linked) {
    struct stat a, b;
    out.linkKept = stat(dir.file(kind.file).c_str(), &a) == 0 &&
                   stat(dir.file(LinkName).c_str(), &b) == 0 && a.st_ino == b.st_ino;
  }
  return out;
}

class SaveFaults : public ::testing::TestWithParam<SaveKind (*)()> {};

TEST_P(SaveFaults, EveryCallOfTheSaveFailsInTurn) {
  const SaveKind kind = GetParam()();
  FileFaults faults;
  std::string summary;
  int runs = 0, calls = 0;
  for (Before before : {Before::Plain, Before::Linked, Before::None}) {
    SCOPED_TRACE(BeforeName(before));
    const Outcome clean = runSave(kind, before, faults, 0, Fault::None);
    const std::vector<Call> cleanCalls = faults.calls();
    ASSERT_TRUE(clean.disk.has_value());
    ASSERT_FALSE(clean.told);
    ASSERT_NE(*clean.disk, kind.old) << "the user's change must change the file";
    ASSERT_TRUE(clean.others.empty());
    ASSERT_TRUE(clean.linkKept);
    const std::string& fresh = *clean.disk;
    ++runs;

    for (int n = 1; n <= static_cast<int>(cleanCalls.size()); ++n) {
      const Call call = cleanCalls[static_cast<std::size_t>(n - 1)];
      for (Fault fault : {Fault::Error, Fault::Interrupt, Fault::ShortWrite, Fault::Unsupported}) {
        if (!testing_support::FaultApplies(fault, call)) continue;
        SCOPED_TRACE(testing::Message() << "call " << n << " (" << testing_support::CallName(call)
                                        << "): " << testing_support::FaultName(fault));
        const Outcome o = runSave(kind, before, faults, n, fault);
        ++runs;
        ASSERT_TRUE(faults.injected()) << "the save took another way than the clean run";

        // The old file or the new one, whole; or still none.
        const bool isNew = o.disk == fresh;
        if (before == Before::None)
          EXPECT_TRUE(!o.disk || isNew) << "a new file half written";
        else
          EXPECT_TRUE(o.disk == kind.old || isNew) << "neither the old file nor the new one";
        EXPECT_TRUE(o.linkKept) << "the hard link was cut";
        EXPECT_EQ(o.memory, clean.memory) << "the values in memory changed";

        // Only the directory sync after the rename fails with the new file
        // there: the user is told that it is, and that a power cut could
        // still undo it.
        bool renamed = false;
        for (int i = 0; i < n - 1; ++i) renamed |= faults.calls()[static_cast<std::size_t>(i)] == Call::Rename;
        const bool unsynced = fault == Fault::Error && renamed &&
                              (call == Call::OpenDirectory || call == Call::SyncDirectory);
        EXPECT_EQ(o.told, !isNew);
        EXPECT_EQ(o.toldNotDurable, unsynced);
        if (unsynced) {
          EXPECT_TRUE(isNew);
        }
        if ((o.told || o.toldNotDurable) && fault == Fault::Error) {
          EXPECT_TRUE(o.keys->wasShown(std::strerror(testing_support::ErrorFor(call))));
        }
        if (o.told && fault == Fault::Unsupported) {
          EXPECT_TRUE(o.keys->wasShown(std::strerror(EINVAL)));
        }
        // A call made again or continued, and a directory that cannot be
        // synced, are no failure.
        if (fault == Fault::Interrupt || fault == Fault::ShortWrite ||
            (fault == Fault::Unsupported && call == Call::SyncDirectory)) {
          EXPECT_TRUE(isNew);
          EXPECT_FALSE(o.told);
          EXPECT_FALSE(o.toldNotDurable);
        }

        // Nothing left beside the file; only a backup whose removal failed
        // stays, and then it holds the old file whole.
        if (fault == Fault::Error && call == Call::Unlink) {
          EXPECT_LE(o.others.size(), 1u);
          if (!o.others.empty()) {
            EXPECT_EQ(o.backupBytes, kind.old);
          }
        } else {
          EXPECT_TRUE(o.others.empty()) << "left: " << *o.others.begin();
        }
      }
    }

    // Past the last call there is nothing left to fault: the save passes.
    const Outcome last = runSave(kind, before, faults, static_cast<int>(cleanCalls.size()) + 1, Fault::Error);
    ++runs;
    EXPECT_FALSE(faults.injected());
    EXPECT_EQ(last.disk, fresh);
    EXPECT_FALSE(last.told);
    EXPECT_FALSE(last.toldNotDurable);

    calls += static_cast<int>(cleanCalls.size());
    summary += std::string("\n  ") + BeforeName(before) + " (" + std::to_string(cleanCalls.size()) + " calls):";
    for (Call c : cleanCalls) summary += std::string(" ") + testing_support::CallName(c);
  }
  std::printf("%s: %d runs, %d calls faulted%s\n", kind.file, runs, calls, summary.c_str());
}

// A file rewritten in place on a disk that fills up half way through the
// new contents: the old ones cannot be put back either, and the backup
// beside the file is then the whole copy that is left, and the user is told.
TEST(SaveFaultsInPlace, ABackupStaysWhenTheOldContentsCannotComeBack) {
  const SaveKind kind = batchFile();
  FileFaults faults;
  runSave(kind, Before::Linked, faults, 0, Fault::None);
  const std::vector<Call> clean = faults.calls();
  // The rewrite is the write after the backup's directory sync.
  int rewrite = 0;
  for (std::size_t i = 2; i < clean.size() && !rewrite; ++i)
    if (clean[i] == Call::Write && clean[i - 1] == Call::Close && clean[i - 2] == Call::SyncDirectory)
      rewrite = static_cast<int>(i) + 1;
  ASSERT_NE(rewrite, 0);

  const Outcome o = runSave(kind, Before::Linked, faults, rewrite, Fault::ShortWrite, true);
  ASSERT_TRUE(faults.injected());
  EXPECT_TRUE(o.told);
  EXPECT_TRUE(o.keys->wasShown(std::strerror(ENOSPC)));
  EXPECT_NE(o.disk, kind.old);  // half rewritten: why the backup is kept
  ASSERT_EQ(o.others.size(), 1u);
  EXPECT_EQ(o.backupBytes, kind.old);
  EXPECT_TRUE(o.linkKept);
}

std::string kindName(const ::testing::TestParamInfo<SaveKind (*)()>& info) {
  static const char* const names[] = {"TeaCnf", "ProCnf", "SwitchDat", "Colors", "BatchFile"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SaveFaults,
                         ::testing::Values(teaCnf, proCnf, switchDat, colorsDat, batchFile), kindName);

}  // namespace
