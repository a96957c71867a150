// The file layer's record of system calls, and the crash model built on it:
// what a power cut at each point could leave of a file.
#include <algorithm>
#include <set>

#include "tests/platform_base/dos_fixture.h"
#include "tests/support/crash_states.h"
#include "tests/support/syncs_fail.h"

namespace {

bool every_name(const std::string&) { return true; }

class Crash : public DosFolder {
 protected:
  std::vector<RecordedCall> calls;
  CrashModel model;
  size_t applied = 0;

  void SetUp() override {
    DosFolder::SetUp();
    crash_model_start(&model, crash_folder_files(dir.path));
    crash_record_into(&calls);
  }
  void TearDown() override {
    crash_record_into(nullptr);
    DosFolder::TearDown();
  }
  // The states of `name` a crash now could leave: nullptr for "missing".
  std::set<std::string> states(const std::string& name, bool* sampled = nullptr) {
    for (; applied < calls.size(); ++applied) crash_model_apply(&model, calls[applied]);
    EXPECT_EQ(model.error, "");
    std::vector<CrashFileState> all;
    crash_model_file_states(model, name, &all, sampled);
    std::set<std::string> out;
    for (const CrashFileState& s : all) out.insert(s.exists ? s.bytes : "<missing>");
    return out;
  }
  std::vector<DosCallKind> kinds() const {
    std::vector<DosCallKind> k;
    for (const RecordedCall& c : calls) k.push_back(c.kind);
    return k;
  }
};

using Set = std::set<std::string>;

TEST_F(Crash, ANewFileNeedsItsFolderSyncedAndItsLinesTheirSync) {
  DosFile f;
  ASSERT_EQ(dos_create(&f, "r.stu", DOS_EXCLUSIVE), 0);
  EXPECT_EQ(states("r.stu"), (Set{"<missing>", ""}));
  ASSERT_EQ(dos_write_line(&f, "one"), 0);
  ASSERT_EQ(dos_flush(&f), 0);  // in the file, not on the disk
  EXPECT_EQ(states("r.stu"), (Set{"<missing>", "", "one\r\n"}));
  ASSERT_EQ(dos_sync(&f), 0);
  EXPECT_EQ(states("r.stu"), (Set{"<missing>", "one\r\n"}));  // the name may still be lost
  ASSERT_EQ(dos_sync_folder("r.stu"), 0);
  EXPECT_EQ(states("r.stu"), (Set{"one\r\n"}));
  ASSERT_EQ(dos_write_line(&f, "two"), 0);
  ASSERT_EQ(dos_sync(&f), 0);
  ASSERT_EQ(dos_close(&f), 0);
  EXPECT_EQ(states("r.stu"), (Set{"one\r\ntwo\r\n"}));
  EXPECT_EQ(kinds(), (std::vector<DosCallKind>{DOS_CALL_CREATE, DOS_CALL_WRITE, DOS_CALL_SYNC, DOS_CALL_SYNC_FOLDER,
                                               DOS_CALL_WRITE, DOS_CALL_SYNC, DOS_CALL_CLOSE}));
  EXPECT_EQ(calls[4].offset, 5);
  EXPECT_EQ(calls[4].bytes, "two\r\n");
}

// Unsynced writes are kept or lost each on its own, and a write is written
// back block by block: a crash can keep it up to a block boundary inside it.
TEST_F(Crash, UnsyncedWritesAreLostEachOnItsOwnAndTornAtBlockBoundaries) {
  const std::string first(4000, 'a');
  DosFile f;
  ASSERT_EQ(dos_create(&f, "big", DOS_TRUNCATE), 0);
  ASSERT_EQ(dos_sync_folder("big"), 0);
  ASSERT_EQ(dos_write(&f, first), 0);
  ASSERT_EQ(dos_sync(&f), 0);
  ASSERT_EQ(dos_write(&f, std::string(200, 'b')), 0);  // 4000-4200, over the boundary at 4096
  ASSERT_EQ(dos_flush(&f), 0);
  EXPECT_EQ(states("big"), (Set{first, first + std::string(96, 'b'), first + std::string(200, 'b')}));
  ASSERT_EQ(dos_write(&f, "c"), 0);
  ASSERT_EQ(dos_close(&f), 0);
  Set s = states("big");
  EXPECT_EQ(s.size(), 6u);
  EXPECT_TRUE(s.count(first + std::string(200, '\0') + "c"));  // the later write without the earlier
}

// A replacement leaves the old file or the new one at every point of its
// record; before its folder sync the rename may be undone.
TEST_F(Crash, AReplacementIsOldOrNewAtEveryPoint) {
  ASSERT_TRUE(dir.write_file("PAROL.AOS", "old\r\n"));
  const FolderFiles start = crash_folder_files(dir.path);
  ASSERT_EQ(dos_replace("PAROL.AOS", "new\r\n"), 0);
  EXPECT_EQ(kinds(), (std::vector<DosCallKind>{DOS_CALL_CREATE, DOS_CALL_WRITE, DOS_CALL_SYNC, DOS_CALL_CLOSE,
                                               DOS_CALL_RENAME, DOS_CALL_SYNC_FOLDER}));
  EXPECT_EQ(calls[4].to, "PAROL.AOS");
  const std::vector<RecordedCall> all = calls;
  for (size_t cut = 0; cut <= all.size(); ++cut) {
    SCOPED_TRACE(cut);
    crash_model_start(&model, start);
    calls.assign(all.begin(), all.begin() + long(cut));
    applied = 0;
    Set want = cut < 5 ? Set{"old\r\n"} : cut == 5 ? Set{"old\r\n", "new\r\n"} : Set{"new\r\n"};
    EXPECT_EQ(states("PAROL.AOS"), want);
  }
}

// A replacement whose temporary file was never synced could be renamed in
// place empty: the model finds that state.
TEST_F(Crash, ARenameOfAnUnsyncedFileCanLeaveItEmpty) {
  ASSERT_TRUE(dir.write_file("L.alb", "old"));
  crash_model_start(&model, crash_folder_files(dir.path));
  DosFile f;
  ASSERT_EQ(dos_create(&f, "tmp", DOS_EXCLUSIVE), 0);
  ASSERT_EQ(dos_write(&f, "new"), 0);
  ASSERT_EQ(dos_close(&f), 0);
  crash_record_into(nullptr);
  RecordedCall rename;
  rename.kind = DOS_CALL_RENAME;
  rename.path = "tmp";
  rename.to = "L.alb";
  calls.push_back(rename);
  RecordedCall sync;
  sync.kind = DOS_CALL_SYNC_FOLDER;
  calls.push_back(sync);
  EXPECT_EQ(states("L.alb"), (Set{"", "new"}));  // on the disk, and maybe empty
}

TEST_F(Crash, ManyChoicesAreSampledBothEndsIncluded) {
  DosFile f;
  ASSERT_EQ(dos_create(&f, "r.stu", DOS_EXCLUSIVE), 0);
  ASSERT_EQ(dos_sync_folder("r.stu"), 0);
  std::string all;
  for (int i = 0; i < 12; ++i) {  // 2^12 combinations
    std::string line = "line " + std::to_string(i);
    ASSERT_EQ(dos_write_line(&f, line), 0);
    ASSERT_EQ(dos_flush(&f), 0);
    all += line + "\r\n";
  }
  ASSERT_EQ(dos_close(&f), 0);
  bool sampled = false;
  Set s = states("r.stu", &sampled);
  EXPECT_TRUE(sampled);
  EXPECT_LE(s.size(), size_t(CRASH_STATES_MAX));
  EXPECT_GT(s.size(), 100u);
  EXPECT_TRUE(s.count(""));
  EXPECT_TRUE(s.count(all));
}

// The crash model trusts the record, so a sync in the record must be a sync
// that the disk made. With every real sync failing (a seccomp filter in a
// child), each way the layer syncs fails with the disk's error, the record
// holds no sync at all and a replacement leaves the old file: a sync that
// was recorded but never called would pass every other test.
TEST_F(Crash, ASyncIsRecordedOnlyWhenTheDiskMadeIt) {
  ASSERT_TRUE(dir.write_file("PAROL.AOS", "old\r\n"));
  std::string out;
  int status = run_in_child(dir.path.c_str(), [&] {
    DosFile f;
    if (dos_create(&f, "r.stu", DOS_EXCLUSIVE) || dos_write_line(&f, "one")) _exit(3);
    if (!syncs_fail_from_now(EIO)) _exit(SYNCS_FAIL_UNAVAILABLE);
    int sync = dos_sync(&f);
    int later = dos_write_line(&f, "two");  // the file keeps its error
    int folder = dos_sync_folder("r.stu");
    int replace = dos_replace("PAROL.AOS", "new\r\n");
    int mode = dos_replace_mode("PAROL.AOS", "new\r\n", 0600);
    int fresh = dos_replace("NEW.TXT", "new\r\n");
    dos_close(&f);
    int synced = 0;
    for (const RecordedCall& c : calls) synced += c.kind == DOS_CALL_SYNC || c.kind == DOS_CALL_SYNC_FOLDER;
    printf("sync %d later %d folder %d replace %d mode %d new %d synced %d", sync, later, folder, replace, mode,
           fresh, synced);
    fflush(stdout);
    _exit(0);
  }, &out);
  if (status == SYNCS_FAIL_UNAVAILABLE) GTEST_SKIP() << "this kernel or container refuses seccomp filters";
  ASSERT_EQ(status, 0) << out;
  const std::string eio = std::to_string(EIO);
  EXPECT_EQ(out, "sync " + eio + " later " + eio + " folder " + eio + " replace " + eio + " mode " + eio + " new " +
                     eio + " synced 0");
  EXPECT_EQ(contents("PAROL.AOS"), "old\r\n");
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"PAROL.AOS", "r.stu"}));  // no temporary file, no NEW.TXT
}

// A program run in a child records into a log file that survives its _exit.
TEST_F(Crash, LogOfAChildSurvivesItsEnd) {
  std::string log = dir.path + ".log";
  int status = run_in_child(dir.path.c_str(), [&] {
    if (!crash_log_start(log)) _exit(2);
    DosFile f;
    if (dos_create(&f, "x.stu", DOS_EXCLUSIVE) || dos_write_line(&f, "\x1a\r\nbytes") || dos_sync(&f)) _exit(3);
    dos_record_note("key");
    _exit(0);  // no close
  });
  ASSERT_EQ(status, 0);
  std::vector<RecordedCall> got;
  ASSERT_TRUE(crash_log_load(log, &got));
  unlink(log.c_str());
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].kind, DOS_CALL_CREATE);
  EXPECT_EQ(got[0].path, "x.stu");
  EXPECT_EQ(got[1].kind, DOS_CALL_WRITE);
  EXPECT_EQ(got[1].bytes, "\x1a\r\nbytes\r\n");
  EXPECT_EQ(got[1].fd, got[0].fd);
  EXPECT_EQ(got[2].kind, DOS_CALL_SYNC);
  EXPECT_EQ(got[3].kind, DOS_CALL_NOTE);
  EXPECT_EQ(got[3].path, "key");
  CrashModel m;
  crash_model_start(&m, {});
  for (const RecordedCall& c : got) crash_model_apply(&m, c);
  EXPECT_EQ(crash_model_names(m, every_name), std::vector<std::string>{"x.stu"});
}

}  // namespace
