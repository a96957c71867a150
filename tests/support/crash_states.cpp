// The crash model: the file layer's recorded calls replayed into what is on
// the disk and what is only in memory, and the states a crash could leave.
//
// Sections: recording, the log file, replaying, listing the states.
#include "tests/support/crash_states.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_set>

#include "tests/support/child_run.h"

// ---------------------------------------------------------------------------
// Recording

static RecordedCall crash_own(const DosCall& c) {
  RecordedCall r;
  r.kind = c.kind;
  r.fd = c.fd;
  r.truncate = c.truncate;
  r.offset = c.offset;
  // The record outlives the call it describes, so the three texts are copied into strings of its
  // own.
  r.path = std::string(c.path);
  r.to = std::string(c.to);
  r.bytes = std::string(c.bytes);
  return r;
}

// The context is the caller's vector, only borrowed: it must stay alive until recording is stopped
// or pointed elsewhere.
static void crash_push(const DosCall& c, void* context) {
  static_cast<std::vector<RecordedCall>*>(context)->push_back(crash_own(c));
}

void crash_record_into(std::vector<RecordedCall>* calls) {
  if (calls) dos_record(crash_push, calls);
  else dos_record(nullptr, nullptr);
}

FolderFiles crash_folder_files(const std::string& dir) {
  FolderFiles files;
  DIR* d = opendir(dir.c_str());
  // A folder that cannot be opened gives the same empty map as an empty folder.
  if (!d) return files;
  while (dirent* e = readdir(d)) {
    std::string path = dir + "/" + e->d_name;
    struct stat st;
    // lstat does not follow symbolic links, so a link is skipped even when it leads to a regular
    // file; "." and ".." drop out here too.
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    files[e->d_name] = file_bytes(path);
  }
  closedir(d);
  return files;
}

// ---------------------------------------------------------------------------
// The log file: one record per call, its fixed fields then its three texts,
// each text as a 32-bit length and its bytes.

static int g_crash_log_fd = -1;

static void crash_put(std::string* out, const void* p, size_t n) { out->append(static_cast<const char*>(p), n); }

// Lengths and numbers go out as raw host bytes, so the log has to be read back on a machine of the
// same byte order.
static void crash_put_text(std::string* out, std::string_view t) {
  uint32_t n = uint32_t(t.size());
  crash_put(out, &n, sizeof n);
  out->append(t.data(), t.size());
}

// The fixed fields take 4 + 4 + 4 + 8 = 20 bytes and the three lengths 12 more, so a create of
// "A.TMP" with its other texts empty makes a record of 37 bytes. The field order and widths must
// match crash_log_load.
static void crash_log_call(const DosCall& c, void*) {
  std::string rec;
  int32_t kind = c.kind, fd = c.fd, truncate = c.truncate ? 1 : 0;
  int64_t offset = c.offset;
  crash_put(&rec, &kind, sizeof kind);
  crash_put(&rec, &fd, sizeof fd);
  crash_put(&rec, &truncate, sizeof truncate);
  crash_put(&rec, &offset, sizeof offset);
  crash_put_text(&rec, c.path);
  crash_put_text(&rec, c.to);
  crash_put_text(&rec, c.bytes);
  // write may take only part of the record, so the loop goes on from the first byte not yet
  // written.
  for (size_t off = 0; off < rec.size();) {
    ssize_t n = write(g_crash_log_fd, rec.data() + off, rec.size() - off);
    if (n <= 0) return;
    off += size_t(n);
  }
}

bool crash_log_start(const std::string& log_path) {
  g_crash_log_fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
  if (g_crash_log_fd < 0) return false;
  dos_record(crash_log_call, nullptr);
  return true;
}

// *at never passes the end of the input, so the subtraction cannot wrap. On failure neither *at
// nor *p is changed.
static bool crash_get(const std::string& in, size_t* at, void* p, size_t n) {
  if (in.size() - *at < n) return false;
  memcpy(p, in.data() + *at, n);
  *at += n;
  return true;
}

static bool crash_get_text(const std::string& in, size_t* at, std::string* t) {
  uint32_t n;
  // The length is checked against the bytes left before it is used, so a cut-off record fails
  // instead of yielding a shortened text.
  if (!crash_get(in, at, &n, sizeof n) || in.size() - *at < n) return false;
  t->assign(in, *at, n);
  *at += n;
  return true;
}

bool crash_log_load(const std::string& log_path, std::vector<RecordedCall>* calls) {
  calls->clear();
  struct stat st;
  // file_bytes gives "" both for an unreadable file and an empty one; stat tells a missing log
  // from a run that recorded no calls.
  if (stat(log_path.c_str(), &st) != 0) return false;
  std::string in = file_bytes(log_path);
  size_t at = 0;
  while (at < in.size()) {
    RecordedCall r;
    int32_t kind, fd, truncate;
    // A record cut short makes the whole load fail, though the complete records before it are
    // already in *calls.
    if (!crash_get(in, &at, &kind, sizeof kind) || !crash_get(in, &at, &fd, sizeof fd) ||
        !crash_get(in, &at, &truncate, sizeof truncate) || !crash_get(in, &at, &r.offset, sizeof r.offset) ||
        !crash_get_text(in, &at, &r.path) || !crash_get_text(in, &at, &r.to) || !crash_get_text(in, &at, &r.bytes))
      return false;
    // The number is checked before the cast, so crash_model_apply sees only kinds below
    // DOS_CALL_COUNT.
    if (kind < 0 || kind >= DOS_CALL_COUNT) return false;
    r.kind = DosCallKind(kind);
    r.fd = fd;
    r.truncate = truncate != 0;
    calls->push_back(std::move(r));
  }
  return true;
}

// ---------------------------------------------------------------------------
// Replaying

static void crash_write_into(std::string* content, const CrashPending& p, size_t len) {
  // For a truncation offset is the new size and len is ignored; a file shorter than that grows
  // with zeros.
  if (p.truncate) {
    content->resize(size_t(p.offset), '\0');
    return;
  }
  size_t off = size_t(p.offset);
  // A write past the end fills the gap with zeros: 10 bytes at offset 100 of an empty file give
  // 110 bytes, the first 100 of them zero.
  if (content->size() < off + len) content->resize(off + len, '\0');
  memcpy(&(*content)[off], p.bytes.data(), len);
}

void crash_model_start(CrashModel* m, const FolderFiles& start) {
  *m = CrashModel{};
  for (const auto& [name, bytes] : start) {
    CrashInode in;
    // What is in the folder at the start counts as already on the disk, so no crash state loses it
    // unless a later call changes it.
    in.durable = in.now = bytes;
    m->inodes.push_back(in);
    m->names_now[name] = m->names_durable[name] = int(m->inodes.size()) - 1;
  }
}

// Only the first error is kept, since later ones may merely follow from it. Replaying goes on, so
// the caller has to look at m->error.
static void crash_fail(CrashModel* m, const std::string& why) {
  if (m->error.empty()) m->error = why;
}

static int crash_fd_inode(CrashModel* m, const RecordedCall& c) {
  auto it = m->fds.find(c.fd);
  if (it == m->fds.end()) {
    crash_fail(m, "a call on descriptor " + std::to_string(c.fd) + " that no create opened");
    return -1;
  }
  return it->second;
}

void crash_model_apply(CrashModel* m, const RecordedCall& c) {
  // This notes the error but still replays the call under the name as given.
  if (c.path.find('/') != std::string::npos || c.to.find('/') != std::string::npos)
    crash_fail(m, "a name outside the current folder: " + c.path + c.to);
  switch (c.kind) {
    case DOS_CALL_CREATE: {
      auto it = m->names_now.find(c.path);
      int inode;
      if (it != m->names_now.end()) {
        // Opening an existing name keeps its inode and changes no folder entry. With truncate, the
        // emptying is a pending data change to size 0, so a crash may still show the old bytes.
        inode = it->second;
        if (c.truncate) {
          CrashPending p;
          p.truncate = true;
          m->inodes[size_t(inode)].pending.push_back(p);
          m->inodes[size_t(inode)].now.clear();
        }
      } else {
        // Inodes are only ever appended, so the indices held in fds, the name maps and dir_pending
        // stay valid even after a file is unlinked or replaced.
        m->inodes.push_back(CrashInode{});
        inode = int(m->inodes.size()) - 1;
        m->names_now[c.path] = inode;
        m->dir_pending.push_back({DOS_CALL_CREATE, c.path, "", inode});
      }
      m->fds[c.fd] = inode;
      break;
    }
    case DOS_CALL_WRITE:
    case DOS_CALL_TRUNCATE: {
      int inode = crash_fd_inode(m, c);
      if (inode < 0) break;
      CrashPending p;
      p.truncate = c.kind == DOS_CALL_TRUNCATE;
      p.offset = c.offset;
      p.bytes = c.bytes;
      CrashInode& in = m->inodes[size_t(inode)];
      // A reader sees the change at once, while the disk copy waits for a sync. This must come
      // before the move below, which empties p.
      crash_write_into(&in.now, p, p.bytes.size());
      in.pending.push_back(std::move(p));
      break;
    }
    case DOS_CALL_SYNC: {
      int inode = crash_fd_inode(m, c);
      if (inode < 0) break;
      CrashInode& in = m->inodes[size_t(inode)];
      // Syncing a file settles its bytes but not its name: a new file synced here can still vanish
      // until the folder is synced.
      in.durable = in.now;
      in.pending.clear();
      break;
    }
    case DOS_CALL_CLOSE:
      // Closing syncs nothing; the inode's pending changes stay pending.
      m->fds.erase(c.fd);
      break;
    case DOS_CALL_RENAME: {
      auto it = m->names_now.find(c.path);
      if (it == m->names_now.end()) {
        crash_fail(m, "a rename of " + c.path + ", which the model does not have");
        break;
      }
      // The index is copied out first because erase invalidates the iterator. A file already named
      // c.to keeps its inode, which names_durable may still point to, so a crash can bring the old
      // file back.
      int inode = it->second;
      m->names_now.erase(it);
      m->names_now[c.to] = inode;
      m->dir_pending.push_back({DOS_CALL_RENAME, c.path, c.to, inode});
      break;
    }
    case DOS_CALL_UNLINK: {
      auto it = m->names_now.find(c.path);
      if (it == m->names_now.end()) {
        crash_fail(m, "an unlink of " + c.path + ", which the model does not have");
        break;
      }
      m->dir_pending.push_back({DOS_CALL_UNLINK, c.path, "", it->second});
      m->names_now.erase(it);
      break;
    }
    case DOS_CALL_SYNC_FOLDER:
      // This settles names only. A renamed file whose data was not synced can now be found for
      // certain under its new name, yet with its bytes missing.
      m->names_durable = m->names_now;
      m->dir_pending.clear();
      break;
    case DOS_CALL_NOTE:
    case DOS_CALL_COUNT:
      break;
  }
}

std::vector<std::string> crash_model_names(const CrashModel& m, CrashKeep keep) {
  std::vector<std::string> names;
  auto add = [&](const std::string& n) {
    if (!n.empty() && keep(n) && std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  };
  for (const auto& [n, inode] : m.names_now) add(n);
  for (const auto& [n, inode] : m.names_durable) add(n);
  // A temporary file created and renamed away since the last folder sync is in neither map, yet a
  // crash could leave it; only the pending operations still name it. The empty `to` of a create or
  // unlink is dropped by add.
  for (const CrashDirOp& op : m.dir_pending) {
    add(op.name);
    add(op.to);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A missing name gives exists = false, which differs from an existing empty file although bytes is
// empty in both.
CrashFileState crash_model_now(const CrashModel& m, const std::string& name) {
  CrashFileState s;
  auto it = m.names_now.find(name);
  if (it == m.names_now.end()) return s;
  s.exists = true;
  s.bytes = m.inodes[size_t(it->second)].now;
  return s;
}

// ---------------------------------------------------------------------------
// Listing the states

namespace {

// One thing a crash may or may not have kept: a folder change touching the
// name, or a write or truncation of a file that can end up under it.
struct CrashChoice {
  int dir_op = -1;                // index in dir_pending, or
  int inode = -1, pending = -1;   // a pending data change
  std::vector<size_t> lengths;    // a write's ways after "absent": how many of its bytes
  // Way 0 is always "not kept". A folder change has one other way; a data change has one for each
  // entry of lengths.
  int ways() const { return dir_op >= 0 ? 2 : 1 + int(lengths.size()); }
};

struct CrashLister {
  const CrashModel* m;
  std::string name;
  std::vector<CrashChoice> choices;
  std::vector<int> dir_choice;  // dir op index -> its choice, or -1
};

// Gathers what can affect the name: pending folder changes that mention it, then pending data
// changes of each inode it could lead to. For a temporary file written and renamed over the name
// without any sync, these are the rename and the write, so one state is the name leading to an
// empty file. Data choices of one inode stay in call order, which crash_build relies on.
void crash_choices(CrashLister* l) {
  const CrashModel& m = *l->m;
  std::vector<int> inodes;
  auto add_inode = [&](int i) {
    if (i >= 0 && std::find(inodes.begin(), inodes.end(), i) == inodes.end()) inodes.push_back(i);
  };
  if (auto it = m.names_durable.find(l->name); it != m.names_durable.end()) add_inode(it->second);
  l->dir_choice.assign(m.dir_pending.size(), -1);
  for (size_t i = 0; i < m.dir_pending.size(); ++i) {
    const CrashDirOp& op = m.dir_pending[i];
    if (op.name != l->name && op.to != l->name) continue;
    CrashChoice c;
    c.dir_op = int(i);
    l->dir_choice[i] = int(l->choices.size());
    l->choices.push_back(c);
    add_inode(op.inode);
  }
  for (int inode : inodes) {
    const CrashInode& in = m.inodes[size_t(inode)];
    for (size_t p = 0; p < in.pending.size(); ++p) {
      const CrashPending& pd = in.pending[p];
      CrashChoice c;
      c.inode = inode;
      c.pending = int(p);
      if (!pd.truncate) {
        // Written back up to a block boundary inside the write, or whole.
        uint64_t begin = uint64_t(pd.offset), end = begin + pd.bytes.size();
        // Starts at the first boundary strictly after begin, since keeping 0 bytes equals absent,
        // and stops before end, since the whole write is added below. A write of 5000 bytes at
        // offset 4000 gets lengths 96, 4192 and 5000, so it has four ways.
        for (uint64_t b = (begin / CRASH_BLOCK + 1) * CRASH_BLOCK; b < end; b += CRASH_BLOCK)
          c.lengths.push_back(size_t(b - begin));
      }
      // The full size goes last, so the highest way means "wholly kept"; the sampling of the two
      // ends depends on it. A truncation gets a single entry of 0, giving it two ways.
      c.lengths.push_back(pd.bytes.size());
      l->choices.push_back(c);
    }
  }
}

// The state for one way of each choice (way 0: not kept; for a write, way
// k > 0 keeps lengths[k - 1] bytes).
CrashFileState crash_build(const CrashLister& l, const std::vector<int>& way) {
  const CrashModel& m = *l.m;
  int inode = -1;
  // Starts from the name on the disk and applies the kept folder changes in call order.
  if (auto it = m.names_durable.find(l.name); it != m.names_durable.end()) inode = it->second;
  for (size_t i = 0; i < m.dir_pending.size(); ++i) {
    int c = l.dir_choice[i];
    if (c < 0 || way[size_t(c)] == 0) continue;
    const CrashDirOp& op = m.dir_pending[i];
    // Create and rename set the inode outright, even if an earlier change was lost. Moving away or
    // unlinking clears the name only if it still leads to the inode that call acted on: when a
    // rename over the name is lost but the later unlink of the new file is kept, the old file
    // stays.
    if (op.kind == DOS_CALL_CREATE && op.name == l.name) inode = op.inode;
    else if (op.kind == DOS_CALL_RENAME && op.to == l.name) inode = op.inode;
    else if (op.kind == DOS_CALL_RENAME && op.name == l.name && inode == op.inode) inode = -1;
    else if (op.kind == DOS_CALL_UNLINK && inode == op.inode) inode = -1;
  }
  CrashFileState s;
  if (inode < 0) return s;
  s.exists = true;
  const CrashInode& in = m.inodes[size_t(inode)];
  s.bytes = in.durable;
  for (size_t c = 0; c < l.choices.size(); ++c) {
    const CrashChoice& ch = l.choices[c];
    // Data choices of other inodes do not matter for this combination, so many combinations give
    // equal states; crash_add drops the repeats.
    if (ch.inode != inode || way[c] == 0) continue;
    const CrashPending& p = in.pending[size_t(ch.pending)];
    crash_write_into(&s.bytes, p, p.truncate ? 0 : ch.lengths[size_t(way[c] - 1)]);
  }
  return s;
}

// Repeats are told by a hash of the state (a sample holds up to
// CRASH_STATES_MAX of them).
void crash_add(std::vector<CrashFileState>* out, std::unordered_set<size_t>* seen, CrashFileState s) {
  // The low bit keeps a missing file apart from an empty one, whose bytes hash alike.
  size_t h = std::hash<std::string>()(s.bytes) * 2 + (s.exists ? 1 : 0);
  if (seen->insert(h).second) out->push_back(std::move(s));
}

}  // namespace

void crash_model_file_states(const CrashModel& m, const std::string& name, std::vector<CrashFileState>* out,
                             bool* sampled) {
  out->clear();
  CrashLister l;
  l.m = &m;
  l.name = name;
  crash_choices(&l);
  const size_t n = l.choices.size();
  // A double, because the product of many choices could overflow an integer. Ten two-way choices
  // make 1024 and are listed in full; eleven make 2048 and are sampled.
  double total = 1;
  for (const CrashChoice& c : l.choices) total *= c.ways();
  const double most = CRASH_STATES_MAX;
  if (sampled) *sampled = total > most;
  std::vector<int> way(n, 0);
  std::unordered_set<size_t> seen;
  if (total <= most) {
    for (;;) {
      crash_add(out, &seen, crash_build(l, way));
      // Counts like an odometer with the first choice fastest: two choices of 2 and 3 ways run 00,
      // 10, 01, 11, 02, 12. When every wheel has wrapped, i reaches n; with no choices that
      // happens after the single state.
      size_t i = 0;
      while (i < n && ++way[i] == l.choices[i].ways()) way[i++] = 0;
      if (i == n) return;
    }
  }
  // The two ends, each choice in each of its ways against both ends, then
  // pseudo-random combinations.
  for (int end = 0; end < 2; ++end) {
    for (size_t i = 0; i < n; ++i) way[i] = end ? l.choices[i].ways() - 1 : 0;
    crash_add(out, &seen, crash_build(l, way));
    for (size_t i = 0; i < n; ++i) {
      // The end value is put back after the inner loop, so that only one choice at a time departs
      // from the end.
      int keep = way[i];
      for (int w = 0; w < l.choices[i].ways(); ++w) {
        way[i] = w;
        crash_add(out, &seen, crash_build(l, way));
      }
      way[i] = keep;
    }
  }
  uint64_t seed = 0x2545F4914F6CDD1Dull;
  // The limit on tries ends the loop when fewer distinct states exist than the cap asks for. The
  // cap holds for this loop only; the states from the two ends are all added.
  for (int tries = 0; tries < 4 * CRASH_STATES_MAX && out->size() < size_t(CRASH_STATES_MAX); ++tries) {
    for (size_t i = 0; i < n; ++i) {
      // The high bits are used because the low bits of such a generator repeat after short
      // periods.
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      way[i] = int((seed >> 33) % uint64_t(l.choices[i].ways()));
    }
    crash_add(out, &seen, crash_build(l, way));
  }
}
