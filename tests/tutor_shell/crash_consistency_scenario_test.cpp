// A power cut at any point of a day's work leaves every file whole. tutor's
// main sequence runs on a key script with the file layer's system calls
// recorded: a student takes the lesson POLE to its end, then the teacher
// changes the password and rewrites a question of POLE in the editor. For
// every prefix of the record, each state a crash there could leave
// (tests/support/crash_states.h) is checked:
// - a results file holds every line written before the last key the
//   program read, only lines written to it and in their order, its surname
//   line first, and ends at a line end (or at a block boundary past those
//   lines: the kernel may have written back part of the one write not yet
//   synced);
// - a lesson and PAROL.AOS are never missing, and are a version that was
//   put in place whole (the old one or a new one), never older than the one
//   in place at the last key read.
// The same check of the record without one of the syncs finds the loss,
// which shows that it would catch a missing sync in the code.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/support/crash_states.h"
#include "tests/tutor_shell/screen_check.h"
#include "tutor/files/password_file.h"
#include "tutor/shell/title_menu.h"

namespace {

bool is_results(const std::string& n) { return dos_name_matches("OT*.stu", n); }
bool is_whole_file(const std::string& n) { return dos_name_matches("*.alb", n) || dos_name_matches("PAROL.AOS", n); }
bool is_checked(const std::string& n) { return is_results(n) || is_whole_file(n); }

// The answers typed in POLE, in the order asked (as the classroom benchmark
// types them): 1 wrong and asked again, 1 and 2 right, 4 wrong (on to 7),
// 7 and 8 right, 9 wrong.
const char* const ANSWERS[] = {"не знаю", "звено A и звено B, промежуточные линии", "12", "не знаю совсем",
                               "1 - свободна, 0 - занята", "сбросить в 0 разряды ПЛ и выхода", "два"};

Script day_script() {
  Script s;
  script_clock(&s, 9, 30, 15);
  script_text(&s, "x\r");           // the title, "Обучение"
  script_text(&s, "Иванов\r\r");    // the surname, the first topic (POLE)
  script_text(&s, ANSWERS[0]);
  script_text(&s, "\r");            // asked again at once
  for (int i = 1; i < 7; ++i) {
    script_text(&s, ANSWERS[i]);
    script_text(&s, "\r ");         // the answer, the key after the score box
  }
  script_text(&s, " ");             // the end-of-lesson screen
  script_ext(&s, SC_DOWN);          // "Создание нового курса"
  script_text(&s, "\r");
  script_text(&s, "prepod\rДкот\r");  // the password, changed to "кот"
  // Edit mode: question 5 of POLE entered again, not the last, V 6 only.
  script_text(&s, "Rpole\r5\rн6\rн\r\r\r\r");
  script_text(&s, " Новый вопрос пять\x1bД Новый ответ\x1bДзвено\rн");
  script_text(&s, "+\r");  // back to the main menu; the script ends there
  return s;
}

struct DayRecord {
  FolderFiles start, end;
  std::vector<RecordedCall> calls;
  int status = -1;
  bool loaded = false;
};

const DayRecord& day() {
  static DayRecord d;
  static bool done = false;
  if (done) return d;
  done = true;
  TempDir dir, out;
  EXPECT_TRUE(dir.copy_files_from(source_path("course").c_str()));
  d.start = crash_folder_files(dir.path);
  std::string log = out.file("calls.log");
  d.status = run_scripted(dir, day_script(), [&] {
    if (!crash_log_start(log)) text_exit(2);
    tutor_main();
  });
  d.loaded = crash_log_load(log, &d.calls);
  d.end = crash_folder_files(dir.path);
  return d;
}

// What the check found, and how much it looked at.
struct CrashCheck {
  std::vector<std::string> problems;  // each kind once, at its first cut
  std::set<std::string> seen;
  int cuts = 0, states = 0, sampled = 0;
  void problem(size_t cut, const std::string& name, const std::string& what) {
    std::string p = name + ": " + what;
    if (seen.insert(p).second) problems.push_back("cut " + std::to_string(cut) + " " + p);
  }
  bool names(const std::string& file) const {
    for (const std::string& q : problems)
      if (q.find(" " + file + ":") != std::string::npos) return true;
    return false;
  }
};

std::string describe(const std::string& bytes) {
  return std::to_string(bytes.size()) + " bytes";
}

CrashCheck check_every_cut(const FolderFiles& start, const std::vector<RecordedCall>& calls) {
  CrashCheck r;
  CrashModel m;
  crash_model_start(&m, start);
  // Whole files: every version put in place (the first, then each renamed
  // over it), and the one in place at the last key. Results files: the
  // bytes in them at the last key.
  std::map<std::string, std::vector<std::string>> versions;
  std::map<std::string, size_t> acked_version;
  std::map<std::string, CrashFileState> acked;
  for (const auto& [name, bytes] : start) {
    if (!is_checked(name)) continue;
    versions[name] = {bytes};
    acked_version[name] = 0;
    acked[name] = CrashFileState{true, bytes};
  }
  for (size_t cut = 0; cut <= calls.size(); ++cut) {
    if (cut > 0) {
      const RecordedCall& c = calls[cut - 1];
      crash_model_apply(&m, c);
      if (c.kind == DOS_CALL_RENAME && is_whole_file(c.to)) versions[c.to].push_back(crash_model_now(m, c.to).bytes);
      if (c.kind == DOS_CALL_NOTE && c.path == "key") {
        acked.clear();
        for (const std::string& name : crash_model_names(m, is_checked)) acked[name] = crash_model_now(m, name);
        for (auto& [name, v] : versions) acked_version[name] = v.empty() ? 0 : v.size() - 1;
      }
    }
    if (!m.error.empty()) {
      r.problem(cut, "model", m.error);
      return r;
    }
    ++r.cuts;
    for (const std::string& name : crash_model_names(m, is_checked)) {
      std::vector<CrashFileState> states;
      bool sampled = false;
      crash_model_file_states(m, name, &states, &sampled);
      r.states += int(states.size());
      r.sampled += sampled ? 1 : 0;
      auto a = acked.find(name);
      bool was_there = a != acked.end() && a->second.exists;
      for (const CrashFileState& s : states) {
        if (was_there && !s.exists) {
          r.problem(cut, name, "missing, though it was there when the program read the last key");
          continue;
        }
        if (!s.exists) continue;
        if (is_whole_file(name)) {
          const std::vector<std::string>& v = versions[name];
          size_t from = acked_version.count(name) ? acked_version[name] : 0;
          bool whole = false, older = false;
          for (size_t i = 0; i < v.size(); ++i)
            if (v[i] == s.bytes) (i >= from ? whole : older) = true;
          if (!whole)
            r.problem(cut, name, older ? "an older version than the one in place at the last key"
                                       : "neither the old nor a new version (" + describe(s.bytes) + ")");
          continue;
        }
        const std::string& before = was_there ? a->second.bytes : std::string();
        CrashFileState now = crash_model_now(m, name);
        if (s.bytes.compare(0, before.size(), before) != 0)
          r.problem(cut, name, "lost lines written before the last key (" + describe(s.bytes) + " of " +
                                   describe(before) + ")");
        else if (now.exists && now.bytes.compare(0, s.bytes.size(), s.bytes) != 0)
          r.problem(cut, name, "holds bytes that were not written there in that order");
        if (!s.bytes.empty() && s.bytes.rfind(cp866("Фамилия: "), 0) != 0)
          r.problem(cut, name, "does not begin with the surname line");
        bool line_end = s.bytes.empty() || (s.bytes.size() >= 2 && s.bytes.compare(s.bytes.size() - 2, 2, "\r\n") == 0);
        bool torn_unsynced = s.bytes.size() % CRASH_BLOCK == 0 && s.bytes.size() > before.size();
        if (!line_end && !torn_unsynced) r.problem(cut, name, "ends in half a line");
      }
    }
  }
  return r;
}

std::string list(const CrashCheck& r) {
  std::string out;
  for (const std::string& p : r.problems) out += p + "\n";
  return out;
}

// The record without some of its calls: what the code would have recorded
// without them (a left-out sync changes no other call).
using DropRule = bool (*)(const std::vector<RecordedCall>& calls, size_t i, const std::map<int, std::string>& open);

std::vector<RecordedCall> without(const std::vector<RecordedCall>& calls, DropRule drop) {
  std::vector<RecordedCall> out;
  std::map<int, std::string> open;  // descriptor -> name it was created as
  for (size_t i = 0; i < calls.size(); ++i) {
    const RecordedCall& c = calls[i];
    if (c.kind == DOS_CALL_CREATE) open[c.fd] = c.path;
    if (!drop(calls, i, open)) out.push_back(c);
    if (c.kind == DOS_CALL_CLOSE) open.erase(c.fd);
  }
  return out;
}

// The nearest call of `kind` before call i and after the folder's last
// sync, or nullptr.
const RecordedCall* earlier_call(const std::vector<RecordedCall>& calls, size_t i, DosCallKind kind) {
  while (i-- > 0) {
    if (calls[i].kind == kind) return &calls[i];
    if (calls[i].kind == DOS_CALL_SYNC_FOLDER) return nullptr;
  }
  return nullptr;
}

bool results_sync(const std::vector<RecordedCall>& calls, size_t i, const std::map<int, std::string>& open) {
  auto it = open.find(calls[i].fd);
  return calls[i].kind == DOS_CALL_SYNC && it != open.end() && is_results(it->second);
}
bool folder_sync_after_results_create(const std::vector<RecordedCall>& calls, size_t i,
                                      const std::map<int, std::string>&) {
  const RecordedCall* c = calls[i].kind == DOS_CALL_SYNC_FOLDER ? earlier_call(calls, i, DOS_CALL_CREATE) : nullptr;
  return c && is_results(c->path);
}
bool temp_file_sync(const std::vector<RecordedCall>& calls, size_t i, const std::map<int, std::string>& open) {
  auto it = open.find(calls[i].fd);
  return calls[i].kind == DOS_CALL_SYNC && it != open.end() && it->second.rfind('.', 0) == 0;
}
bool folder_sync_after_rename(const std::vector<RecordedCall>& calls, size_t i, const std::map<int, std::string>&) {
  return calls[i].kind == DOS_CALL_SYNC_FOLDER && earlier_call(calls, i, DOS_CALL_RENAME) != nullptr;
}

int count_calls(const std::vector<RecordedCall>& calls, DosCallKind kind, bool (*name_ok)(const std::string&)) {
  std::map<int, std::string> open;
  int n = 0;
  for (const RecordedCall& c : calls) {
    if (c.kind == DOS_CALL_CREATE) open[c.fd] = c.path;
    std::string name = c.kind == DOS_CALL_RENAME ? c.to : c.fd >= 0 ? open[c.fd] : c.path;
    if (c.kind == kind && name_ok(name)) ++n;
  }
  return n;
}

TEST(CrashConsistency, TheDayRanAndWasRecorded) {
  const DayRecord& d = day();
  EXPECT_EQ(d.status, PLATFORM_EXIT_SCRIPT_END);
  ASSERT_TRUE(d.loaded);
  // The run did what the check relies on: a whole results file, the new
  // password, question 5 of POLE rewritten.
  std::string results;
  for (const auto& [name, bytes] : d.end)
    if (is_results(name)) results = bytes;
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(results.rfind(cp866("Фамилия: Иванов\r\n"), 0), 0u);
  EXPECT_NE(results.find(cp866("Ваша ориентировочная оценка: ")), std::string::npos);
  for (const char* a : ANSWERS) EXPECT_NE(results.find("\r\n" + utf8_to_cp866(a) + "\r\n"), std::string::npos) << a;
  EXPECT_EQ(d.end.at("PAROL.AOS"), password_file_text(cp866("кот")));
  EXPECT_NE(d.end.at("POLE.alb").find(cp866("Новый вопрос пять")), std::string::npos);
  EXPECT_NE(d.end.at("POLE.alb"), d.start.at("POLE.alb"));
  // Every answer group, the surname, the topic and the totals synced; the
  // new file's folder synced; both replacements renamed into place.
  EXPECT_EQ(count_calls(d.calls, DOS_CALL_SYNC, is_results), 1 + 1 + 7 + 1);
  EXPECT_EQ(count_calls(d.calls, DOS_CALL_RENAME, is_whole_file), 2);
  EXPECT_GE(count_calls(d.calls, DOS_CALL_SYNC_FOLDER, [](const std::string&) { return true; }), 3);
}

TEST(CrashConsistency, EveryCutLeavesEveryFileWhole) {
  const DayRecord& d = day();
  ASSERT_TRUE(d.loaded);
  CrashCheck r = check_every_cut(d.start, d.calls);
  EXPECT_TRUE(r.problems.empty()) << list(r);
  EXPECT_EQ(r.cuts, int(d.calls.size()) + 1);
  EXPECT_EQ(r.sampled, 0);  // every state listed, none sampled
  EXPECT_GT(r.states, r.cuts * 4);  // four lessons, the password and the results file
}

TEST(CrashConsistency, TheCheckFindsEachMissingSync) {
  const DayRecord& d = day();
  ASSERT_TRUE(d.loaded);
  std::string results_name;
  for (const auto& [name, bytes] : d.end)
    if (is_results(name)) results_name = name;
  const struct {
    const char* what;
    DropRule drop;
    std::vector<std::string> files;  // named among the problems
  } cases[] = {
      {"the results file's fdatasync", results_sync, {results_name}},
      {"the folder sync after the results file's creation", folder_sync_after_results_create, {results_name}},
      {"the temporary file's sync before its rename", temp_file_sync, {"POLE.alb", "PAROL.AOS"}},
      {"the folder sync after a rename", folder_sync_after_rename, {"POLE.alb", "PAROL.AOS"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<RecordedCall> fewer = without(d.calls, c.drop);
    ASSERT_LT(fewer.size(), d.calls.size());
    CrashCheck r = check_every_cut(d.start, fewer);
    for (const std::string& f : c.files) EXPECT_TRUE(r.names(f)) << f << "\n" << list(r);
  }
}

}  // namespace
