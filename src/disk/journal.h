// The journal of a change to several files of the team disk: the disk is either as it was
// before the change or as it is after it, whatever moment a crash, a kill, a power cut or a
// failed write ends the program at.
//
// How an operation uses it:
//
//     Journal journal("merge");                    // names the change in messages
//     journal.appends("PLAYERS").appends("RPKCOL") // files that only grow: their lengths
//            .keeps("TEAMS").keeps("TSLOTS")       // files written in place or rewritten
//            .keeps("LEAGUE")                      //   whole
//            .derives_indexes();                   // the SRT_ files are rebuilt, not kept
//     journal.begin();   // every file checked writable; nothing written yet
//     ... the operation's writes, exactly as without a journal ...
//     journal.commit();  // everything flushed once, then the journal closed
//
// What the journal keeps is learnt through the file layer: before each write or cut of a
// file while the journal is open, the bytes it would overwrite (those the file held before
// the change) and the file's length before the change are added to TEAMDISK.JNL and
// flushed, and only then is the write made. The journal holds the records a change
// overwrites, never whole files, and nothing for the bytes appended past a file's length.
// A file the operation writes that was not named before begin() is kept all the same;
// naming files up front puts their lengths (and the whole of a small kept file) in the
// first batch, which saves a flush each. A change that writes nothing writes no journal and
// flushes nothing.
//
// TEAMDISK.JNL stays on the disk between changes, with a header that says no change is
// open: the first write of a change opens it, and commit() is three flushes: the journal's
// batches are already on the disk, every file written is flushed in one round (their
// writing started together, then waited for), and the header is written closed and
// flushed. Writing that closed header is the commit point. A power cut before it leaves
// the journal open and recovery undoes the change; after it the change is whole.
//
// Nothing may be written before begin(). begin() ends the program in the fatal-error window
// ("NAME is write-protected", ...) before any data file is touched, so that a
// write-protected file refuses the change before it starts; a journal that cannot be
// written ("could not write TEAMDISK.JNL", as on a full disk) ends it before the write it
// was to cover. Between begin() and commit() a failed write ends the program as it always
// has; as the Journal goes out of scope without commit() (the program ending unwinds
// through it, or the operation gave up) it undoes the change at once, and what a crash, a
// kill or a power cut leaves is undone by recovery at the next start.
//
// A Journal begun while another is open in the program adds its files to the open one; the
// outer journal's commit() is the commit point of both.
//
// While a journal is open a rewrite of a whole file goes in place (the journal keeps what it
// overwrites), not through a temporary file and a rename, and is flushed by commit(). The
// sort indexes of a change that derives them are not kept: recovery rebuilds them from
// PLAYERS as it puts that back, and commit() flushes them with the data, before the commit
// point, so that the companion game never reads indexes staler than the disk.
//
// Just before the commit point, commit() gives the pre-commit hook (set_pre_commit_hook)
// the change: its operation name and every file it wrote, with, for each range the journal
// kept, its offset and its bytes before and after, and each file's length before and after
// (for a file only appended to, that is all there is; a file that was not there has
// `existed` false; a derived index has `derived` set and no ranges). The hook may write
// files itself, through the file layer as any operation does: those writes join the same
// journal, so they are flushed in the same round and undone with the change. It may end
// the program as any failed write does, and the change is then undone.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>
namespace td {

// The journal's name on the disk; always upper case.
constexpr const char* journal_file_name = "TEAMDISK.JNL";

class Journal {
public:
    explicit Journal(std::string operation);
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;
    // A journal begun and neither committed nor undone undoes the change (see above).
    ~Journal();

    // The data file of the base name (BASE.NNN of this disk) or the file of the full name:
    // it is only appended to (or made when missing); recovery cuts it back to its length.
    Journal& appends(const char* base);
    Journal& appends_file(const std::string& name);
    // It is written in place or rewritten whole: recovery puts back all of its bytes (or
    // removes it when it did not exist).
    Journal& keeps(const char* base);
    Journal& keeps_file(const std::string& name);
    // The twenty sort indexes are rebuilt from PLAYERS by the operation; recovery rebuilds
    // them from PLAYERS as it puts it back, so their bytes are not kept.
    Journal& derives_indexes();
    // What the change did, in a commissioner's words ("moved ADAMS B (player 837) from
    // Riverton Otters to Lakeside Herons"): one line of the disk's log each; a change that
    // says nothing is logged by its operation name. Said inside a joined journal, the words
    // go to the outer change.
    Journal& says(std::string words);

    // Checks that every named file can be written and opens the journal in the program; the
    // journal reaches the disk with the change's first write. Ends the program when a file
    // may not be written, with nothing changed.
    void begin();
    // The same, but when the journal cannot be written at the change's first write, as on
    // a full disk, the change goes on without one (journal_open() is then false): for
    // repair, which must work there. A file that may not be written still ends the
    // program. True when begun.
    bool try_begin();
    // The change is whole: the pre-commit hook, one flush round of every file written, then
    // the journal closed and flushed. A failure ends the program, naming the file that
    // failed, and the change is undone.
    void commit();
    // Puts the disk back as it was before begin() and removes the journal, as recovery
    // would; the same as leaving the scope without commit(), but where the caller says.
    void undo();

    bool begun() const { return begun_; }

private:
    std::string operation_;
    std::vector<std::string> appended_, kept_;
    std::vector<std::string> words_;  // said before begin()
    bool indexes_ = false;
    bool begun_ = false;
    bool joined_ = false;  // begun inside another open journal
    bool done_ = false;
};

// True while a journal is open in this program.
bool journal_open();
// True when recovery would put back every byte of the file that a rewrite overwrites: a
// rewrite of it may then go in place, without a temporary file and a rename.
bool journal_covers(const std::string& name);

// What a change did, as the pre-commit hook is given it.
struct ChangedRange {
    int64_t offset = 0;
    std::vector<uint8_t> before, after;  // after: as long as before, or cut at the new end
};
struct ChangedFile {
    std::string name;  // as on the disk, in the disk's directory
    bool existed = true;
    bool derived = false;  // a sort index the change rebuilt: no ranges kept
    int64_t length_before = 0, length_after = 0;
    std::vector<ChangedRange> ranges;  // in the order the change wrote them
};
struct Change {
    std::string operation;
    std::vector<std::string> words;  // what the operation said it did, in order
    std::vector<ChangedFile> files;
};
using PreCommitHook = std::function<void(const Change&)>;
// One for the whole program; an empty function removes it. The data files of the base names
// in `appends`, which the hook appends to, are named by every change as appends() names
// them: their lengths go in the first batch, and a write-protected one refuses the change
// before it starts.
void set_pre_commit_hook(PreCommitHook hook, std::vector<std::string> appends = {});

// What recovery did to the disk in the current directory.
enum class Recovery {
    nothing,          // no journal: the last change finished
    undone,           // an interrupted change was undone
    write_protected,  // a journal is there but the disk may not be written: left as it is
    failed,           // a journal is there and could not be applied; the message says why
};
struct RecoveryResult {
    Recovery outcome = Recovery::nothing;
    std::string operation;  // the interrupted change's name, when the journal names one
    std::string message;    // for failed: what could not be done
};

// The one line the program shows (and teamdisk-util writes on standard error) after
// recovery undid a change.
extern const char* const interrupted_change_undone;
// What check and export report for a disk with a journal, which they do not touch.
extern const char* const interrupted_change_found;

// Undoes the change an open journal on the disk in the current directory describes: files
// that grew cut back, the kept bytes written back in place (which needs no free space),
// files that were missing removed, the sort indexes rebuilt from PLAYERS when the change
// rebuilt them, every file flushed and then the journal removed. A journal that says no
// change is open is left as it is. The journals of earlier programs, which kept whole
// files, are undone the same way. Run under the disk's lock before
// anything else reads the disk. Killed at any step and run again, it ends with the same
// disk. Never ends the program.
RecoveryResult recover_interrupted_change();

// Removes the temporary files of whole-file rewrites that a crash cut short (a regular file
// NAME.new beside a file NAME) from the current directory; returns how many. Recovery does
// it too; at start-up it also tidies after a program that kept no journal.
int remove_unfinished_rewrites();

// The name of the change an open journal on the disk describes, or none when no change is
// open; changes nothing.
std::optional<std::string> interrupted_change();

}  // namespace td
