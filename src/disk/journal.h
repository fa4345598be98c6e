// The journal of a change to several files of the team disk: the disk is either as it was
// before the change or as it is after it, whatever moment a crash, a kill, a power cut or a
// failed write ends the program at.
//
// How an operation uses it:
//
//     Journal journal("merge");                    // names the change in messages
//     journal.appends("PLAYERS").appends("RPKCOL") // files that only grow: their lengths
//            .keeps("TEAMS").keeps("TSLOTS")       // files written in place or rewritten
//            .keeps("LEAGUE")                      //   whole: their bytes as they are now
//            .derives_indexes();                   // the SRT_ files are rebuilt, not kept
//     journal.begin();   // every file checked writable, TEAMDISK.JNL written and flushed
//     ... the operation's writes, exactly as without a journal ...
//     journal.commit();  // everything flushed once, then the journal removed
//
// Nothing may be written before begin(). begin() ends the program in the fatal-error window
// ("NAME is write-protected", "could not write TEAMDISK.JNL", ...) before any data file is
// touched, so a write-protected file or a full disk refuses the change before it starts.
// Between begin() and commit() a failed write ends the program as it always has; as the
// Journal goes out of scope without commit() (the program ending unwinds through it, or
// the operation gave up) it undoes the change at once, and what a crash or a kill leaves
// is undone by recovery at the next start. commit() is the commit point: once the journal
// is gone the change is whole.
//
// A file the operation writes that was not named before begin() is still kept: its bytes
// are added to the journal (and flushed) before the first write to it. Naming files up
// front only saves that flush. A Journal begun while another is open in the program adds
// its files to the open one; the outer journal's commit() is the commit point of both.
//
// While a journal is open the rewrites of whole files are not flushed one by one: commit()
// flushes what was written once before the journal goes, and until then recovery puts back
// what a lost rewrite would have cost. A file the journal keeps whole is rewritten in place.
#pragma once

#include <cstdint>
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

    // Checks that every named file can be written, then writes the journal and flushes it
    // and the directory. Ends the program when it cannot, with nothing changed.
    void begin();
    // The same, but false (with nothing changed and no journal open) when the journal itself
    // cannot be written, as on a full disk: for repair, which must work there, and then
    // goes on without one. A file that may not be written still ends the program.
    bool try_begin();
    // The change is whole: flushes the disk, removes the journal and flushes the directory.
    // A failure ends the program with the journal left for recovery.
    void commit();
    // Puts the disk back as it was before begin() and removes the journal, as recovery
    // would; the same as leaving the scope without commit(), but where the caller says.
    void undo();

    bool begun() const { return begun_; }

private:
    std::string operation_;
    std::vector<std::string> appended_, kept_;
    bool indexes_ = false;
    bool begun_ = false;
    bool joined_ = false;  // begun inside another open journal
    bool done_ = false;
};

// Before a write to a file while a journal is open: makes sure the journal can put the
// file back (adding its bytes to the journal first when it was not named). The file
// layer calls it; operations need not.
void journal_before_write(const std::string& name);
// True while a journal is open in this program.
bool journal_open();
// True when recovery would put back every byte of the file (it is kept whole, or it is a
// sort index that the change rebuilds): a rewrite of it may then go in place, without a
// temporary file and a rename.
bool journal_covers(const std::string& name);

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

// Undoes the change a journal on the disk in the current directory describes: appended
// files cut back, kept files written back in place (which needs no free space), files that
// were missing removed, the sort indexes rebuilt from PLAYERS when the change rebuilt them,
// every file flushed and then the journal removed. Run under the disk's lock before
// anything else reads the disk. Killed at any step and run again, it ends with the same
// disk. Never ends the program.
RecoveryResult recover_interrupted_change();

// Removes the temporary files of whole-file rewrites that a crash cut short (a regular file
// NAME.new beside a file NAME) from the current directory; returns how many. Recovery does
// it too; at start-up it also tidies after a program that kept no journal.
int remove_unfinished_rewrites();

// The name of the change a journal on the disk describes, or none when there is no
// journal; changes nothing.
std::optional<std::string> interrupted_change();

}  // namespace td
