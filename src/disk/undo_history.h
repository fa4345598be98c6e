// What undo needs to take the disk's last changes back (UNDO.NNN), and the pre-commit hook
// that keeps it and the log.
//
// UNDO.NNN is a stack of records, the newest last, each framed so that the file can be
// read from the front and a damaged or cut record is seen:
//
//     "TDUNDO1\n"                                   once, at the start
//     u32 body length, body, u32 FNV-1a of body,    each record (little-endian)
//     u32 body length again
//
// so that the last record, the one undo takes, is found from the end (a change appends its
// record after reading only the last one), and damage before it leaves it undoable.
// A record holds, for each file the change wrote (the log, this file and the derived sort
// indexes aside): its name, whether it existed, its lengths before and after, a hash of the
// bytes it appended, and for each range the journal kept the range's offset and length
// after, a hash of its bytes after, and the runs of it whose bytes before differ from the
// bytes after (with those bytes before). Whether the change rebuilt the sort indexes, its
// time, operation and words come first. Past undo_most_bytes the oldest records are
// dropped until the file is at most three quarters of that; the newest is always kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disk/journal.h"

namespace td {

constexpr size_t undo_most_bytes = 48 * 1024;
// The operation name of an undo: its change is logged but not kept for undo.
constexpr const char* undo_operation = "undo";

struct UndoSpan {
    uint32_t offset = 0;  // from the range's offset
    std::vector<uint8_t> before;
};
struct UndoRange {
    int64_t offset = 0;
    uint32_t length_after = 0;
    uint64_t hash_after = 0;
    std::vector<UndoSpan> spans;
};
struct UndoFile {
    std::string name;
    bool existed = true;
    int64_t length_before = 0, length_after = 0;
    uint64_t appended_hash = 0;  // of bytes [length_before, length_after) after the change
    std::vector<UndoRange> ranges;
};
struct UndoRecord {
    int64_t time = 0;  // seconds since 1970, UTC
    std::string operation;
    std::vector<std::string> words;
    bool derived = false;
    std::vector<UndoFile> files;
};

uint64_t fnv1a64(const uint8_t* bytes, size_t count, uint64_t hash = 0xcbf29ce484222325ull);

// The record of a change as the pre-commit hook is given it; appended bytes are hashed
// from the files in the current directory.
UndoRecord undo_record_of(const Change& change);
std::vector<uint8_t> encode_undo_record(const UndoRecord& record);

struct UndoStack {
    std::vector<UndoRecord> records;
    std::vector<int64_t> starts;  // where each record begins in the file
    bool damaged = false;         // something after the last good record could not be read
    int64_t damaged_at = 0;       // the byte where that begins
};
UndoStack parse_undo_stack(const std::vector<uint8_t>& bytes);

// The words that tell a record in one line: its words joined by "; ", or its operation.
std::string undo_record_words(const UndoRecord& record);

// Installs the hook that appends each change's log entries and its undo record in the
// same journalled change. Once, at start-up of each program.
void install_change_history();

// What undo would do, or did, to the disk in the current directory.
struct UndoOutcome {
    bool possible = false;  // false: refused, nothing written
    std::string words;      // of the change undone (or that would be)
    std::string refusal;    // why not, when refused
};
// Looks at the last change: whether it can be undone, and its words; writes nothing.
UndoOutcome plan_undo();
// Puts the disk back as it was before its last change, under a journal of its own, logged
// as "undid: WORDS"; a refusal writes nothing. A failed write ends the program, the undo
// then undone in turn.
UndoOutcome undo_last_change();

}  // namespace td
