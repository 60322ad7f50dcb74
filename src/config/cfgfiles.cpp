#include "config/cfgfiles.h"

#include "platform/ascii.h"
#include "platform/errors.h"
#include "platform/fileops.h"

#include <algorithm>
#include <cstring>
#include <deque>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <random>
#include <string_view>
#include <unistd.h>

namespace {

constexpr const char* FolderSeparators = "/\\:";

// Folder part of a path, separator included ("" when there is none).
std::string FolderOf(const std::string& path) {
    size_t p = path.find_last_of(FolderSeparators);
    return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

// The folder to flush after a change of path's entry (path is absolute, from RealPath).
std::string DirOf(const std::string& path) {
    size_t p = path.rfind('/');
    if (p == std::string::npos) {
        return ".";
    }
    return p == 0 ? std::string("/") : path.substr(0, p);
}

std::string BaseOf(const std::string& path) {
    size_t p = path.rfind('/');
    return p == std::string::npos ? path : path.substr(p + 1);
}

// Link errors that mean "this file system cannot do it", not "something is wrong".
bool LinkUnsupported(int e) {
    return e == EPERM || e == EMLINK || e == ENOTSUP || e == EOPNOTSUPP || e == EXDEV ||
           e == ENOSYS;
}

} // namespace

struct TCfgFiles::TImpl {
    // One file of the set in rewrite mode.
    struct TSetFile {
        std::string Name;   // as named (CurrentFile)
        std::string Target; // the real file written: symbolic links resolved
        std::string Dir;    // folder of Target
        std::string Backup;
        std::string Temp; // the new content, once written
        TFileStat Stat;   // of the original, when it was read
        bool Replaced = false;
    };

    TRealFileOps RealOps;
    TFileOps* Ops = nullptr;
    uint8_t Rewrite = 0;
    uint8_t BackupMode = 1;
    std::string BackupExt;

    // A file to read, and the Include line that named it ("file:line").
    struct TQueued {
        std::string Name;
        std::string NamedAt;
    };
    std::deque<TQueued> Queue;
    std::vector<std::pair<uint64_t, uint64_t>> Seen; // device and inode of every file opened
    std::vector<TSetFile> Files;                     // rewrite mode: the set in reading order
    std::vector<TOutput> Outputs;                    // index for index with Files

    // The file being read: in rewrite mode, or through file operations other than the real
    // ones, its whole content; else the part read so far and not yet handed out, read in blocks
    // from Fd. Buffer[0, Filled) holds the bytes, Pos is the scan position.
    std::string Buffer;
    size_t Filled = 0;
    int Fd = -1;
    bool AtEof = true; // nothing more to read into Buffer
    bool InputOpen = false;
    size_t Pos = 0;
    // Buffer[Pos, ScanFrom) holds no line end: the search for the next one goes on from there,
    // so each byte is searched once, a line that spans blocks too.
    size_t ScanFrom = 0;
    int LineNo = 0;
    bool HaveLast = false;
    size_t LastStart = 0; // the last returned line, its own line end included
    size_t LastNext = 0;
    std::string Eol = "\r\n";
    std::string MainEol;

    // Rewrite mode: the current file's new content as it is written, its length and its last
    // byte; in a compare-only preview (Comparing) only whether it differs from the old bytes
    // (Buffer) so far. NewRoom: what the new content gets at once at its first byte.
    size_t NewSize = 0;
    char NewLast = 0;
    bool Differs = false;
    size_t NewRoom = 0;
    bool Comparing = false;
    bool Started = false; // the first line read or written: Comparing is known
    // What each byte is to the pass (Delimiter, Comment), from the fields as they stand when
    // it starts.
    static constexpr uint8_t Delimiter = 1;
    static constexpr uint8_t Comment = 2;
    uint8_t Kinds[256] = {};

    bool Committed = false;
    std::vector<std::string> Garbage; // temporary names to remove unless the save succeeds
    std::string TempTag;
    unsigned TempCounter = 0;

    // Where the first LF or CR at or after from stands in the buffer, Filled when none: both
    // line ends in one pass over the bytes.
    size_t LineEndFrom(size_t from) const {
        const char* d = Buffer.data();
        size_t i = from;
#if defined(__SSE2__)
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        const auto hitsAt = [&](size_t at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at));
            return static_cast<uint32_t>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
        };
        for (; i + 32 <= Filled; i += 32) {
            const uint32_t hits = hitsAt(i) | hitsAt(i + 16) << 16;
            if (hits != 0) {
                return i + static_cast<size_t>(__builtin_ctz(hits));
            }
        }
        if (i + 16 <= Filled) {
            const uint32_t hits = hitsAt(i);
            if (hits != 0) {
                return i + static_cast<size_t>(__builtin_ctz(hits));
            }
            i += 16;
        }
#endif
        for (; i < Filled; ++i) {
            if (d[i] == '\n' || d[i] == '\r') {
                return i;
            }
        }
        return Filled;
    }

    // Reads the next block of the file being read behind what Buffer holds, the bytes already
    // handed out dropped first (a line longer than the buffer grows it). False at the end of
    // the file. fileName names the file in an error.
    bool More(const std::string& fileName, size_t blockSize) {
        if (AtEof) {
            return false;
        }
        if (Pos > 0) {
            std::memmove(Buffer.data(), Buffer.data() + Pos, Filled - Pos);
            Filled -= Pos;
            ScanFrom = ScanFrom > Pos ? ScanFrom - Pos : 0;
            Pos = 0;
        }
        if (Filled == Buffer.size()) {
            Buffer.resize(std::max(std::max<size_t>(blockSize, 1), Buffer.size() * 2));
        }
        size_t got = 0;
        const int e = RealOps.ReadSome(Fd, Buffer.data() + Filled, Buffer.size() - Filled, got);
        if (e != 0) {
            throw TIoError(fileName, "cannot read: " + ErrnoText(e));
        }
        if (got == 0) {
            AtEof = true;
            return false;
        }
        Filled += got;
        return true;
    }

    void CloseInput() {
        if (Fd >= 0) {
            RealOps.Close(Fd);
            Fd = -1;
        }
        AtEof = true;
    }

    // Appends a line of the file as it stood, its line end included, to the current file's
    // new content; a line copied without its end (the last line of a file) is ended first, so
    // the appended text never joins it.
    void AppendCopied(const char* data, size_t size) {
        if (NewSize == 0) {
            // A copied line that comes to stand first (the lines before it left out) decides
            // the line end the file is read with from now on: the lines written into it take
            // that one, so the next reading and the next save find the same.
            FollowFirstLine(data, size);
        } else {
            EndOpenLine();
        }
        Put(data, size);
    }

    // A last line copied without its end is ended, so what follows stands on its own line.
    void EndOpenLine() {
        if (NewSize != 0 && NewLast != '\n' && NewLast != '\r') {
            Put(Eol.data(), Eol.size());
        }
    }

    // The bytes go to the end of the current file's new content; in a compare-only preview
    // they are compared with the old bytes at the same place instead, until one differs.
    // endFollows: a line end is put right after them, so their last byte is not kept (in a
    // compare-only preview that differs already, the bytes are then not read at all).
    void Put(const char* data, size_t size, bool endFollows = false) {
        if (size == 0) {
            return;
        }
        if (Comparing) {
            if (!Differs) {
                // A line copied to where it stood needs no comparing.
                const char* old = Buffer.data() + NewSize;
                Differs = NewSize + size > Buffer.size() ||
                          (data != old && std::memcmp(data, old, size) != 0);
            }
        } else {
            std::string& out = Outputs.back().NewContent;
            if (NewSize == 0) {
                out.reserve(NewRoom);
            }
            out.append(data, size);
        }
        NewSize += size;
        if (!endFollows) {
            NewLast = data[size - 1];
        }
    }

    // Once, before the pass reads or writes its first line: the fields it runs with are set.
    void Start(bool comparing, const std::string& delimiters, const std::string& commentChars) {
        Started = true;
        Comparing = comparing;
        for (const char c : delimiters) {
            Kinds[static_cast<unsigned char>(c)] |= Delimiter;
        }
        for (const char c : commentChars) {
            Kinds[static_cast<unsigned char>(c)] |= Comment;
        }
    }
    uint8_t KindOf(char c) const {
        return Kinds[static_cast<unsigned char>(c)];
    }

    void FollowFirstLine(const char* data, size_t size) {
        if (size == 0 || (data[size - 1] != '\n' && data[size - 1] != '\r')) {
            return; // a last line without its end: the file keeps the line end it has
        }
        const bool lf = data[size - 1] == '\n' && (size == 1 || data[size - 2] != '\r');
        Eol = lf ? "\n" : "\r\n";
        if (Outputs.size() == 1) {
            MainEol = Eol; // the main file: what an include file without line ends takes
        }
    }

    std::string NewTempName(const std::string& dir, const std::string& base) {
        return dir + (dir == "/" ? "" : "/") + "." + base + ".morvane-" + TempTag + "-" +
               std::to_string(++TempCounter);
    }

    void RemoveGarbage() {
        for (const std::string& g : Garbage) {
            Ops->Remove(g);
        }
        Garbage.clear();
    }

    void Forget(const std::string& name) {
        auto it = std::find(Garbage.begin(), Garbage.end(), name);
        if (it != Garbage.end()) {
            Garbage.erase(it);
        }
    }

    // Writes content to a new file beside target, flushed, with the given mode and owner;
    // returns its name. forFile names the configuration file in errors.
    std::string WriteNewFile(const std::string& forFile, const std::string& dir,
                             const std::string& base, const std::string& content,
                             const TFileStat& like) {
        std::string name;
        int fd = -1;
        for (int attempt = 0;; ++attempt) {
            name = NewTempName(dir, base);
            int e = Ops->CreateExclusive(name, 0600, fd);
            if (e == 0) {
                break;
            }
            if (e != EEXIST || attempt >= 100) {
                throw TIoError(forFile, "cannot create the new file " + name + ": " + ErrnoText(e) +
                                            (e == EACCES ? " (the new content is written "
                                                           "beside the file first, so its "
                                                           "folder must allow creating files)"
                                                         : ""));
            }
        }
        Garbage.push_back(name);
        auto fail = [&](const std::string& what, int e) {
            Ops->Close(fd);
            throw TIoError(forFile, what + " " + name + ": " + ErrnoText(e));
        };
        int e = Ops->Write(fd, content.data(), content.size());
        if (e != 0) {
            fail("cannot write the new file", e);
        }
        e = Ops->SetOwner(fd, like.Uid, like.Gid);
        if (e == EPERM) {
            // Not allowed to give the file away: keep at least the group where we may.
            e = Ops->SetOwner(fd, static_cast<uint32_t>(-1), like.Gid);
            if (e == EPERM) {
                e = 0;
            }
        }
        if (e != 0) {
            fail("cannot set the owner of", e);
        }
        e = Ops->SetMode(fd, like.Mode);
        if (e != 0) {
            fail("cannot set the permissions of", e);
        }
        e = Ops->Sync(fd);
        if (e != 0) {
            fail("cannot flush the new file", e);
        }
        e = Ops->Close(fd);
        if (e != 0) {
            throw TIoError(forFile, "cannot close the new file " + name + ": " + ErrnoText(e));
        }
        return name;
    }

    // Makes f's backup: a hard link to the original, else a flushed copy; an older backup is
    // replaced in one step, so it stays until the new one is complete.
    void MakeBackup(const TSetFile& f, const std::string& oldContent) {
        TFileStat bs;
        int e = Ops->Stat(f.Backup, bs);
        if (e == 0 && bs.SameFile(f.Stat)) {
            if (EqualNoCase(BaseOf(f.Backup), BaseOf(f.Target))) {
                // A file system that ignores letter case: the backup would be the file itself.
                throw TIoError(f.Name, "refused to rewrite: its backup name " + f.Backup +
                                           " differs from its own name only in letter case, "
                                           "and this file system takes both for one file");
            }
            return; // the backup already is the original under a second name
        }
        if (e != 0 && e != ENOENT) {
            throw TIoError(f.Name, "cannot look at the backup " + f.Backup + ": " + ErrnoText(e));
        }
        std::string tmp = NewTempName(f.Dir, BaseOf(f.Backup));
        e = Ops->Link(f.Target, tmp);
        if (e == 0) {
            Garbage.push_back(tmp);
        } else if (LinkUnsupported(e)) {
            tmp = WriteNewFile(f.Name, f.Dir, BaseOf(f.Backup), oldContent, f.Stat);
        } else {
            throw TIoError(f.Name, "cannot make the backup " + f.Backup + ": " + ErrnoText(e));
        }
        e = Ops->Rename(tmp, f.Backup);
        if (e != 0) {
            throw TIoError(f.Name, "cannot make the backup " + f.Backup + ": " + ErrnoText(e));
        }
        Forget(tmp);
    }

    // Puts a committed file back from its backup, keeping the backup where possible: a second
    // name for the backup, else a copy of the old content, else the backup itself moved back.
    // False when nothing worked.
    bool PutBack(const TSetFile& f, const std::string& oldContent) {
        std::string tmp = NewTempName(f.Dir, BaseOf(f.Target));
        int e = Ops->Link(f.Backup, tmp);
        if (e != 0) {
            try {
                tmp = WriteNewFile(f.Name, f.Dir, BaseOf(f.Target), oldContent, f.Stat);
                Forget(tmp);
                e = 0;
            } catch (const TIoError&) {
                e = EIO; // the backup itself is moved back below
            }
        }
        if (e == 0) {
            e = Ops->Rename(tmp, f.Target);
            if (e != 0) {
                Ops->Remove(tmp);
            }
        }
        if (e != 0) {
            e = Ops->Rename(f.Backup, f.Target);
        }
        if (e != 0) {
            return false;
        }
        Ops->SyncDir(f.Dir);
        return true;
    }

    // After a failure while committing file i: files 0 to i that were replaced get their old
    // content back. Returns the note for the error message.
    std::string PutBackUpTo(size_t i) {
        std::string notPutBack;
        for (size_t j = std::min(i + 1, Files.size()); j-- > 0;) {
            if (Files[j].Replaced && !PutBack(Files[j], Outputs[j].OldContent)) {
                notPutBack += (notPutBack.empty() ? "" : ", ") + Files[j].Name +
                              " (its old content is in " + Files[j].Backup + ")";
            }
            Files[j].Replaced = false;
        }
        RemoveGarbage();
        return notPutBack.empty() ? "; every file of the set was left as it was"
                                  : "; could not put back " + notPutBack;
    }

    void Commit() {
        // Nothing is committed if any file changed under us since it was read.
        for (const TSetFile& f : Files) {
            TFileStat now;
            int e = Ops->Stat(f.Target, now);
            if (e != 0) {
                throw TIoError(f.Name, "cannot look at the file before saving: " + ErrnoText(e) +
                                           "; nothing was saved");
            }
            if (!now.Unchanged(f.Stat)) {
                throw TIoError(f.Name, "was changed by another program while it was being "
                                       "rewritten; nothing was saved");
            }
        }
        size_t i = 0;
        try {
            for (; i < Files.size(); ++i) {
                TSetFile& f = Files[i];
                if (!Outputs[i].Rewritten()) {
                    continue; // left alone, its backup too
                }
                MakeBackup(f, Outputs[i].OldContent);
                int e = Ops->Rename(f.Temp, f.Target);
                if (e != 0) {
                    throw TIoError(f.Name,
                                   "cannot replace the file by its new content: " + ErrnoText(e));
                }
                Forget(f.Temp);
                f.Replaced = true;
                e = Ops->SyncDir(f.Dir);
                if (e != 0) {
                    throw TIoError(f.Name,
                                   "cannot flush the folder " + f.Dir + ": " + ErrnoText(e));
                }
            }
        } catch (const TIoError& err) {
            std::string note = PutBackUpTo(i);
            throw TIoError(err.FileName, err.Reason + note);
        } catch (...) {
            PutBackUpTo(i);
            throw;
        }
        Committed = true;
    }
};

std::string TCfgFiles::BackupName(const std::string& fileName, uint8_t backupMode,
                                  const std::string& backupExt) {
    if (backupMode == 0) {
        return fileName + backupExt;
    }
    size_t sep = fileName.find_last_of(FolderSeparators);
    size_t dot = fileName.rfind('.');
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) {
        return fileName.substr(0, dot) + backupExt;
    }
    return fileName + backupExt;
}

TCfgFiles::TCfgFiles(const std::string& fileName, uint8_t rewrite, uint8_t backupMode,
                     const std::string& backupExt, TFileOps* ops)
    : MainFile(fileName), Rewrite(rewrite), BackupMode(backupMode), BackupExt(backupExt),
      Impl(std::make_unique<TImpl>()) {
    Impl->Ops = ops ? ops : &Impl->RealOps;
    Impl->Rewrite = rewrite;
    Impl->BackupMode = backupMode;
    Impl->BackupExt = backupExt;
    if (rewrite) {
        std::random_device rd;
        Impl->TempTag = std::to_string(::getpid()) + "-" + std::to_string(rd() % 100000);
    }
    OpenFile(fileName);
}

TCfgFiles::~TCfgFiles() {
    Impl->CloseInput();
    if (!Impl->Committed) {
        Impl->RemoveGarbage();
    }
}

const std::vector<TCfgFiles::TOutput>& TCfgFiles::Outputs() const {
    return Impl->Outputs;
}

std::vector<TCfgFiles::TOutput> TCfgFiles::TakeOutputs() {
    return std::move(Impl->Outputs);
}

bool TCfgFiles::OpenFile(const std::string& fileName) {
    TImpl& m = *Impl;
    std::string target = fileName;
    int e = 0;
    if (m.Rewrite) {
        std::string own = BackupName(fileName, m.BackupMode, m.BackupExt);
        if (own == fileName) {
            throw TIoError(fileName, m.BackupMode == 0
                                         ? "refused to rewrite: the backup extension is empty, "
                                           "so the backup name would be the file's own name"
                                         : "refused to rewrite: the file's extension already is "
                                           "the backup extension \"" +
                                               m.BackupExt +
                                               "\", so the backup name would be its own name");
        }
        e = m.Ops->RealPath(fileName, target);
        if (e != 0) {
            throw TIoError(fileName, "cannot open: " + ErrnoText(e));
        }
    }
    TFileStat st;
    // Read mode on the real file system reads in blocks, so that no file is held whole.
    const bool inBlocks = !m.Rewrite && m.Ops == &m.RealOps;
    int fd = -1;
    e = inBlocks ? m.RealOps.OpenForReading(target, fd, st) : m.Ops->ReadFile(target, m.Buffer, st);
    if (e != 0) {
        throw TIoError(fileName, "cannot read: " + ErrnoText(e));
    }
    auto id = std::make_pair(st.Dev, st.Ino);
    if (std::find(m.Seen.begin(), m.Seen.end(), id) != m.Seen.end()) {
        if (fd >= 0) {
            m.RealOps.Close(fd);
        }
        return false; // named again, or a loop of includes: read once
    }
    if (m.Rewrite) {
        TImpl::TSetFile f;
        f.Name = fileName;
        f.Target = target;
        f.Dir = DirOf(target);
        f.Backup = BackupName(target, m.BackupMode, m.BackupExt);
        f.Stat = st;
        if (f.Backup == f.Target) {
            throw TIoError(fileName, "refused to rewrite: its backup name would be the name of "
                                     "the file itself (" +
                                         target + ")");
        }
        for (const TImpl::TSetFile& o : m.Files) {
            std::string why;
            if (f.Backup == o.Target) {
                why = "its backup name " + f.Backup + " is the name of " + o.Name +
                      ", a file of the same configuration";
            } else if (f.Backup == o.Backup) {
                why = "its backup " + f.Backup + " would also be the backup of " + o.Name;
            } else if (f.Target == o.Backup) {
                why = "its name is the backup name of " + o.Name;
            }
            if (!why.empty()) {
                throw TIoError(fileName, "refused to rewrite: " + why);
            }
        }
        m.Files.push_back(std::move(f));
        m.Outputs.push_back({fileName, std::string(), std::string()});
        // The new content is about as long as the old: room for it (and a little more) at
        // once, instead of a buffer doubled and copied as it grows.
        m.NewRoom = m.Buffer.size() + m.Buffer.size() / 16 + 256;
        m.NewSize = 0;
        m.Differs = false;
    }
    m.Seen.push_back(id);
    CurrentFile = fileName;
    m.InputOpen = true;
    m.Pos = 0;
    m.LineNo = 0;
    m.HaveLast = false;
    m.ScanFrom = 0;
    if (inBlocks) {
        m.CloseInput();
        m.Fd = fd;
        m.AtEof = false;
        m.Filled = 0;
        return true; // the line end of the file is for writing only
    }
    m.Filled = m.Buffer.size();
    m.AtEof = true;
    // The line end of this file: its first line's, else the main file's, else CR LF.
    const size_t first = m.LineEndFrom(0);
    if (first < m.Filled) {
        m.Eol = m.Buffer[first] == '\n' ? "\n" : "\r\n";
    } else {
        m.Eol = m.MainEol.empty() ? "\r\n" : m.MainEol;
    }
    if (m.MainEol.empty()) {
        m.MainEol = m.Eol;
    }
    return true;
}

void TCfgFiles::QueueInclude(const std::string& fileName) {
    std::string namedAt = CurrentFile + ":" + std::to_string(Impl->LineNo);
    if (IncludeRelative && fileName.find_first_of(FolderSeparators) == std::string::npos) {
        Impl->Queue.push_back({FolderOf(MainFile) + fileName, std::move(namedAt)});
    } else {
        Impl->Queue.push_back({fileName, std::move(namedAt)});
    }
}

bool TCfgFiles::NextFile() {
    std::deque<TImpl::TQueued>& q = Impl->Queue;
    while (!q.empty()) {
        TImpl::TQueued next;
        if (IncludeFifo) {
            next = std::move(q.front());
            q.pop_front();
        } else {
            next = std::move(q.back());
            q.pop_back();
        }
        try {
            if (OpenFile(next.Name)) {
                return true;
            }
        } catch (const TIoError& e) {
            throw TIoError(e.FileName,
                           e.Reason + " (named by the Include line at " + next.NamedAt + ")");
        }
    }
    return false;
}

// The end of the current file: its new content goes to its temporary file.
void TCfgFiles::CloseFile() {
    TImpl& m = *Impl;
    if (!m.InputOpen) {
        return;
    }
    m.InputOpen = false;
    m.HaveLast = false;
    m.CloseInput();
    if (!m.Rewrite) {
        return;
    }
    if (m.Comparing) {
        // Nothing of the file is kept; its buffer takes the next file.
        TOutput& out = m.Outputs.back();
        out.CompareOnly = true;
        out.Differs = m.Differs || m.NewSize != m.Buffer.size();
        return;
    }
    m.Outputs.back().OldContent = std::move(m.Buffer);
    m.Buffer = std::string();
    if (!Preview && m.Outputs.back().Rewritten()) {
        TImpl::TSetFile& f = m.Files.back();
        f.Temp =
            m.WriteNewFile(f.Name, f.Dir, BaseOf(f.Target), m.Outputs.back().NewContent, f.Stat);
    }
}

bool TCfgFiles::IsIncludeLine(std::string_view line) {
    // Most lines are told apart by their first word alone, without splitting.
    const std::string& kw = IncludeKeyword;
    size_t p = line.find_first_not_of(Delimiters);
    if (p == std::string_view::npos || kw.empty()) {
        return false;
    }
    bool split = line[p] == '"';
    for (size_t i = 0; !split && i < kw.size(); ++i) {
        if (p + i >= line.size()) {
            return false;
        }
        char c = line[p + i];
        if (c == '"') {
            split = true;
        } else if (UpperAscii(c) != UpperAscii(kw[i])) {
            return false;
        }
    }
    if (!split) {
        size_t q = p + kw.size();
        if (q >= line.size()) {
            return false; // the keyword alone
        }
        if (line[q] != '"' && Delimiters.find(line[q]) == std::string::npos) {
            return false; // a longer word
        }
    }
    SplitWords(line, Delimiters, Words, UpperCaseWords, KeepQuotes);
    return Words.Last >= 1 && EqualNoCase(Words.Word(0), kw);
}

bool TCfgFiles::ReadLine(std::string& line) {
    std::string_view view;
    const bool got = ReadLine(view);
    line.assign(view.data(), view.size());
    return got;
}

bool TCfgFiles::ReadLine(std::string_view& line) {
    line = std::string_view();
    if (Finished) {
        return false;
    }
    TImpl& m = *Impl;
    if (!m.Started) {
        m.Start(Rewrite && Preview && PreviewKind == TPreviewKind::CompareOnly, Delimiters,
                CommentChars);
    }
    try {
        for (;;) {
            if (!m.InputOpen || (m.Pos >= m.Filled && !m.More(CurrentFile, ReadBlockSize))) {
                if (m.InputOpen && AtFileEnd) {
                    m.HaveLast = false;
                    AtFileEnd();
                }
                CloseFile();
                if (!NextFile()) {
                    Finished = true;
                    if (m.Rewrite && !Preview) {
                        m.Commit();
                    }
                    return false;
                }
                continue;
            }
            // The line's end within the buffer; more of the file is read while none is there,
            // and after a CR that ends the buffer, for the LF that may follow it.
            size_t end = m.LineEndFrom(std::max(m.Pos, m.ScanFrom));
            while (end == m.Filled || (m.Buffer[end] == '\r' && end + 1 == m.Filled)) {
                m.ScanFrom = end; // nothing before it; a CR there is found again
                const bool more = m.More(CurrentFile, ReadBlockSize);
                end = m.LineEndFrom(m.ScanFrom); // moved with the bytes
                if (!more) {
                    break; // the end of the file: a last line without its end, or a CR
                }
            }
            size_t next = end;
            if (end < m.Filled) {
                next = (m.Buffer[end] == '\r' && end + 1 < m.Filled && m.Buffer[end + 1] == '\n')
                           ? end + 2
                           : end + 1;
            }
            const size_t start = m.Pos;
            m.Pos = next;
            ++m.LineNo;
            std::string_view text(m.Buffer.data() + start, end - start);
            bool skip = false;
            bool copy = false;
            if (text.empty()) {
                skip = SkipEmptyLines;
                copy = CopyEmptyLines;
            } else if (SkipCommentLines && (m.KindOf(text[0]) & TImpl::Comment) != 0) {
                skip = true;
                copy = CopyCommentLines;
            }
            // Most lines begin at once with a letter other than the keyword's first: no
            // include line, told without a call.
            const bool mayInclude = !text.empty() && !IncludeKeyword.empty() &&
                                    (UpperAscii(text[0]) == UpperAscii(IncludeKeyword[0]) ||
                                     text[0] == '"' || (m.KindOf(text[0]) & TImpl::Delimiter) != 0);
            if (!skip && !IgnoreIncludes && mayInclude && IsIncludeLine(text)) {
                QueueInclude(Words.Word(1));
                // A skipped include line is not returned, so the caller cannot write it back:
                // it is kept here, or the rewritten set would lose the include.
                skip = SkipIncludeLines;
                copy = true;
            }
            if (skip) {
                if (copy && m.Rewrite) {
                    m.AppendCopied(m.Buffer.data() + start, next - start);
                }
                continue;
            }
            line = text;
            m.HaveLast = true;
            m.LastStart = start;
            m.LastNext = next;
            CurrentLine = m.LineNo;
            return true;
        }
    } catch (...) {
        // The pass ends here: nothing of it is committed and no temporary file stays.
        Finished = true;
        m.InputOpen = false;
        m.CloseInput();
        if (!m.Committed) {
            m.RemoveGarbage();
        }
        throw;
    }
}

void TCfgFiles::WriteLine(std::string_view line) {
    TImpl& m = *Impl;
    if (Finished || !m.Rewrite || m.Outputs.empty()) {
        return;
    }
    if (!m.Started) {
        m.Start(Preview && PreviewKind == TPreviewKind::CompareOnly, Delimiters, CommentChars);
    }
    m.EndOpenLine();
    m.Put(line.data(), line.size(), true);
    m.Put(m.Eol.data(), m.Eol.size());
}

void TCfgFiles::CopyLine() {
    TImpl& m = *Impl;
    if (Finished || !m.Rewrite || !m.HaveLast) {
        return;
    }
    m.AppendCopied(m.Buffer.data() + m.LastStart, m.LastNext - m.LastStart);
}
