/*
 * Turns the files of a team disk into one JSON document and such a document back into a disk. On
 * the way out dump_disk decodes leagues, teams and players, encodes each again with the code that
 * loading uses, and adds the bytes as "raw" where the two differ. On the way in parse_dump runs
 * DocumentBuilder over the text, which takes the players out as they are read, and fills a
 * LoadedDisk with file images. Mistakes gather in one shared list of problems, and the LoadedDisk
 * is fit for use only when parse_dump returns true. load_disk_beside then has write_loaded_disk
 * fill a neighbouring directory and renames it into place.
 */
#include "interchange/disk_dump.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "disk/blank_disk.h"
#include "disk/disk_files.h"
#include "disk/index_rebuild.h"
#include "disk/league_table.h"
#include "disk/locators.h"
#include "disk/own_files.h"
#include "disk/team_slots.h"
#include "interchange/disk_import.h"
#include "interchange/player_columns.h"
#include "interchange/text_source.h"
#include "platform/cp437.h"
#include "platform/disk_lock.h"
#include "platform/dos.h"
#include "platform/program_end.h"

namespace td {

namespace {

using Json = nlohmann::ordered_json;  // the document as it is written, in column order
using PJson = Json;                   // as it is read: a player's fields come in column order
using Bytes = std::vector<uint8_t>;

Bytes whole_file(const std::string& base) {
    DiskFile file = open_disk_file(base.c_str(), Access::read);
    Bytes bytes(static_cast<size_t>(file.size()));
    // The buffer is cut to the count that was read, so that a short read does not leave zeros at
    // the end that would pass for file data.
    bytes.resize(file.read_at(0, bytes.data(), bytes.size()));
    return bytes;
}

// Two lower-case digits a byte, high half first: the byte 167 gives 167 >> 4 = 10, "a", then 167 &
// 15 = 7, "7".
std::string hex(const uint8_t* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}
std::string hex(const Bytes& bytes) {
    return hex(bytes.data(), bytes.size());
}

// The reverse of hex, taking capitals as well: "a7" gives 10, then 10 * 16 + 7 = 167. An empty
// text is valid and gives no bytes. After false, out may hold the bytes decoded before the bad
// digit, so a caller must not use it.
bool unhex(const std::string& text, Bytes& out) {
    if (text.size() % 2) return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int v = 0;
        for (size_t k = 0; k < 2; ++k) {
            const char c = text[i + k];
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        out.push_back(static_cast<uint8_t>(v));
    }
    return true;
}

// Decides which league entries become null and which trailing places are dropped. Encoding starts
// from zeroed bytes, so what is left out for being zero comes back as it was.
bool all_zero(const uint8_t* b, size_t n) {
    return std::all_of(b, b + n, [](uint8_t v) { return v == 0; });
}

// Reads the fields of a document's object, noting every problem under `where`.
template <class J>
struct FieldsOf {
    // A reference, because the readers of nested objects append to the same list: one pass over a
    // document reports its mistakes together, and an empty list at the end means success.
    std::vector<std::string>& problems;
    std::string where;

    void fail(const std::string& key, const std::string& what) {
        problems.push_back(where + ": " + key + ": " + what);
    }
    // Null means either that o is not an object or that it lacks the key; needed decides only
    // whether that is noted as a problem. A field that is present with the value null still gives
    // a pointer. The pointer leads into the document and lasts no longer than the value there.
    const J* get(const J& o, const char* key, bool needed = true) {
        if (!o.is_object()) {
            if (needed) problems.push_back(where + ": not an object");
            return nullptr;
        }
        const auto it = o.find(key);
        if (it == o.end()) {
            if (needed) fail(key, "missing");
            return nullptr;
        }
        return &*it;
    }
    // The fallback stands for an absent field alone. A field that is there but wrong gives 0 from
    // integer_of, along with a problem.
    int integer(const J& o, const char* key, int low, int high, int fallback = 0,
                bool needed = true) {
        const J* v = get(o, key, needed);
        if (!v) return fallback;
        return integer_of(*v, key, low, high);
    }
    // A refused value returns 0 so that the caller can go on and find further mistakes. With the
    // range 0..255, the value 256 adds "256 is outside 0..255" to the list.
    int integer_of(const J& v, const std::string& key, int low, int high) {
        if (!v.is_number_integer()) {
            fail(key, "not a whole number");
            return 0;
        }
        // Compared as 64 bits and narrowed afterwards: a number too big for int must fail the
        // range test, not wrap round into the range.
        const auto n = v.template get<int64_t>();
        if (n < low || n > high) {
            fail(key, std::to_string(n) + " is outside " + std::to_string(low) + ".." +
                          std::to_string(high));
            return 0;
        }
        return static_cast<int>(n);
    }
    // A missing or mistyped field is noted and counts as false.
    bool flag(const J& o, const char* key) {
        const J* v = get(o, key);
        if (v && !v->is_boolean()) fail(key, "not true or false");
        return v && v->is_boolean() && v->template get<bool>();
    }
    std::string name(const J& o, const char* key, size_t limit) {
        const J* v = get(o, key);
        if (!v) return "";
        if (!v->is_string()) {
            fail(key, "not a text");
            return "";
        }
        std::string bytes, bad;
        if (!cp437_bytes(v->template get<std::string>(), bytes, bad)) {
            fail(key, bad);
            return "";
        }
        // The limit is held against the converted bytes, not the UTF-8 text: an accented e takes
        // two bytes in the document but one in code page 437, and the field on disk counts the
        // latter.
        if (bytes.size() > limit) {
            fail(key, std::to_string(bytes.size()) + " characters, more than the " +
                          std::to_string(limit) + " the field holds");
            return "";
        }
        return bytes;
    }
    // Hex of exactly n bytes into out; an absent optional field leaves zeros.
    void hex_field(const J& o, const char* key, uint8_t* out, size_t n, bool needed) {
        const J* v = get(o, key, needed);
        if (!v) return;
        Bytes b;
        // Nothing is copied unless the whole field is right, so out keeps the caller's zeros after
        // a mistake too. The message counts digits, two a byte: a field of 4 bytes asks for 8.
        if (!v->is_string() || !unhex(v->template get<std::string>(), b) || b.size() != n) {
            fail(key, "not " + std::to_string(2 * n) + " hex digits");
            return;
        }
        std::memcpy(out, b.data(), n);
    }
    // Checks the digits but not the length. Callers that need a fixed size compare out.size()
    // themselves, and must not rely on out after false.
    bool any_hex(const J& v, const std::string& key, Bytes& out) {
        if (!v.is_string() || !unhex(v.template get<std::string>(), out)) {
            fail(key, "not hex digits");
            return false;
        }
        return true;
    }
};

// ---- LEAGUE ------------------------------------------------------------------------------

Json named_head(const NamedEntry& e, const char* count_name) {
    // The head that leagues, conferences and divisions share. The count is the one stored in the
    // entry, not the number of entries found below it, so a count that disagrees with them
    // survives a dump and a load.
    Json j = Json::object();
    j["exists"] = e.exists();
    j[count_name] = e.count();
    j["name"] = cp437_text_to_utf8(e.name());
    return j;
}

// The reverse of named_head. The entry comes by value but is a view: its setters write into the
// bytes that the caller's entry refers to.
template <class J>
void set_head(FieldsOf<J>& f, const J& j, NamedEntry e, const char* count_name, size_t limit) {
    e.set_exists(f.flag(j, "exists"));
    e.set_count(f.integer(j, count_name, 0, 255));
    e.set_name(f.name(j, "name", limit));
}

Json decode_league(uint8_t* b) {
    // A wholly zero entry becomes null, which encode_league turns back into zeros. An entry that
    // does not exist but still holds old bytes is written out in full, so those bytes are kept.
    if (all_zero(b, league_entry_size)) return nullptr;
    const League league(b);
    Json j = named_head(league, "conference_count");
    Json conferences = Json::array();
    for (int c = 0; c < conferences_per_league; ++c) {
        const Conference conf = league.conference(c);
        if (all_zero(conf.bytes(), conference_entry_size)) {
            // The null holds the place: a conference's number is its position in the array, and
            // encode_league insists on the full length.
            conferences.push_back(nullptr);
            continue;
        }
        Json cj = named_head(conf, "division_count");
        Json divisions = Json::array();
        for (int d = 0; d < divisions_per_conference; ++d) {
            const Division div = conf.division(d);
            if (all_zero(div.bytes(), division_entry_size)) {
                divisions.push_back(nullptr);
                continue;
            }
            Json dj = named_head(div, "team_count");
            // One past the last place with a byte set. If places 1 and 3 are in use and 2 is zero,
            // last is 3 and three places are written, the middle one as zeros; the empty places
            // after them are left out.
            int last = 0;
            for (int p = 0; p < places_per_division; ++p)
                if (!all_zero(div.place(p).bytes(), team_place_size)) last = p + 1;
            Json places = Json::array();
            for (int p = 0; p < last; ++p) {
                const TeamPlace place = div.place(p);
                Json pj = {{"tslot", place.tslot()},
                           {"won", place.won()},
                           {"lost", place.lost()},
                           {"tied", place.tied()}};
                // Bytes 8 to 11 of the place have no field of their own. They appear only when one
                // of them is set, and their absence loads as zeros.
                if (!all_zero(place.bytes() + 8, 4)) pj["reserved"] = hex(place.bytes() + 8, 4);
                places.push_back(pj);
            }
            dj["places"] = places;
            divisions.push_back(dj);
        }
        cj["divisions"] = divisions;
        conferences.push_back(cj);
    }
    j["conferences"] = conferences;
    return j;
}

template <class J>
void encode_league(FieldsOf<J>& f, const J& j, uint8_t* b) {
    // Everything below may stop early or skip a null, so the entry has to be zero beforehand; what
    // is not given stays zero.
    std::memset(b, 0, league_entry_size);
    if (j.is_null()) return;
    const League league(b);
    set_head(f, j, league, "conference_count", league_name_limit);
    const J* conferences = f.get(j, "conferences");
    if (!conferences) return;
    // The length must be exact, since a shorter array would leave it open which conference is
    // meant. The same holds for divisions, but not for places.
    if (!conferences->is_array() || conferences->size() != conferences_per_league)
        return f.fail("conferences", "not an array of 2");
    for (int c = 0; c < conferences_per_league; ++c) {
        const J& cj = (*conferences)[static_cast<size_t>(c)];
        if (cj.is_null()) continue;
        // Each level reads with a longer `where`, so that a mistake deep down names its spot, as
        // in "league 1 conference 2 division 3 place 4".
        FieldsOf<J> cf{f.problems, f.where + " conference " + std::to_string(c + 1)};
        const Conference conf = league.conference(c);
        set_head(cf, cj, conf, "division_count", conference_name_limit);
        const J* divisions = cf.get(cj, "divisions");
        if (!divisions) continue;
        if (!divisions->is_array() || divisions->size() != divisions_per_conference) {
            cf.fail("divisions", "not an array of 4");
            continue;
        }
        for (int d = 0; d < divisions_per_conference; ++d) {
            const J& dj = (*divisions)[static_cast<size_t>(d)];
            if (dj.is_null()) continue;
            FieldsOf<J> df{f.problems, cf.where + " division " + std::to_string(d + 1)};
            const Division div = conf.division(d);
            set_head(df, dj, div, "team_count", division_name_limit);
            const J* places = df.get(dj, "places");
            if (!places) continue;
            // Fewer than 8 places are fine: decode_league drops the empty ones at the end, and
            // they are already zero here.
            if (!places->is_array() || places->size() > places_per_division) {
                df.fail("places", "not an array of at most 8");
                continue;
            }
            for (size_t p = 0; p < places->size(); ++p) {
                const J& pj = (*places)[p];
                FieldsOf<J> pf{f.problems, df.where + " place " + std::to_string(p + 1)};
                TeamPlace place = div.place(static_cast<int>(p));
                place.set_tslot(pf.integer(pj, "tslot", -32768, 32767));
                place.set_won(pf.integer(pj, "won", -32768, 32767));
                place.set_lost(pf.integer(pj, "lost", -32768, 32767));
                place.set_tied(pf.integer(pj, "tied", -32768, 32767));
                pf.hex_field(pj, "reserved", place.bytes() + 8, 4, false);
            }
        }
    }
}

// ---- TEAMS -------------------------------------------------------------------------------

constexpr int reserved_offsets[] = {34, 35, 36, 37, 40, 41, 42, 43};
// 13 units of 11 slots make 143 slots of two bytes each. The messages in encode_team state 13 and
// 11 as text and must change with these.
constexpr int units = 13, unit_slots = 11;

Json decode_team(TeamRecord& r, int64_t n) {
    Json j = Json::object();
    j["record"] = n;
    j["city"] = cp437_text_to_utf8(r.city());
    j["nickname"] = cp437_text_to_utf8(r.nickname());
    j["year"] = r.year();
    j["tslot"] = r.tslot();
    j["roster_count"] = r.roster_count();
    j["home_disk"] = r.home_disk();
    uint8_t reserved[8];
    // Gathers eight bytes from two runs, 34 to 37 and 40 to 43, into one field: reserved[4] is
    // byte 40 of the record. encode_team spreads them again by the same table.
    for (int i = 0; i < 8; ++i) reserved[i] = r.bytes[static_cast<size_t>(reserved_offsets[i])];
    j["reserved"] = hex(reserved, 8);
    // The last roster place that is not 0. Zeros before it are written so that later players keep
    // their places; those after it are left out.
    int last = 0;
    for (int k = 1; k <= roster_places; ++k)
        if (r.roster_player(k) != 0) last = k;
    Json roster = Json::array();
    for (int k = 1; k <= last; ++k) roster.push_back(r.roster_player(k));
    j["roster"] = roster;
    Json unit_list = Json::array();
    uint8_t seconds[units * unit_slots];
    for (int u = 1; u <= units; ++u) {
        Json slots = Json::array();
        for (int k = 1; k <= unit_slots; ++k) {
            slots.push_back(r.unit_slot(k, u)[0]);
            // The second byte of each slot goes into a flat table, unit by unit: slot 3 of unit 2
            // is at 1 * 11 + 2 = 13. encode_team reads it back with the same formula, so the two
            // must agree.
            seconds[(u - 1) * unit_slots + (k - 1)] = r.unit_slot(k, u)[1];
        }
        unit_list.push_back(slots);
    }
    j["units"] = unit_list;
    // Left out when all 143 are zero, which keeps the usual record short; encode_team starts from
    // zeros when the field is absent.
    if (!all_zero(seconds, sizeof seconds))
        j["unit_slot_second_bytes"] = hex(seconds, sizeof seconds);
    Json blocks = Json::array();
    for (int i = 0; i < locator_categories; ++i)
        blocks.push_back(hex(r.locator_block(i), locator_block_size));
    j["locator_summaries"] = blocks;
    return j;
}

template <class J>
void encode_team(FieldsOf<J>& f, const J& j, TeamRecord& r) {
    // The roster may be shorter than the record's and some fields are optional, so the record is
    // cleared first. dump_disk compares the result with the original byte for byte, and leftovers
    // would show as differences.
    r.bytes.fill(0);
    r.set_city(f.name(j, "city", team_name_limit));
    r.set_nickname(f.name(j, "nickname", team_name_limit));
    r.set_year(f.integer(j, "year", -32768, 32767));
    r.set_tslot(f.integer(j, "tslot", 0, 255));
    r.set_roster_count(f.integer(j, "roster_count", 0, 255));
    r.set_home_disk(f.integer(j, "home_disk", -32768, 32767));
    uint8_t reserved[8] = {};
    f.hex_field(j, "reserved", reserved, 8, true);
    for (int i = 0; i < 8; ++i) r.bytes[static_cast<size_t>(reserved_offsets[i])] = reserved[i];
    if (const J* roster = f.get(j, "roster")) {
        if (!roster->is_array() || roster->size() > roster_places) {
            f.fail("roster", "not an array of at most 44");
        } else {
            // The array counts from 0 and the record's places from 1, hence k + 1. Places past the
            // array's end stay 0.
            for (size_t k = 0; k < roster->size(); ++k)
                r.set_roster_player(static_cast<int>(k + 1),
                                    f.integer_of((*roster)[k], "roster", -32768, 32767));
        }
    }
    if (const J* list = f.get(j, "units")) {
        if (!list->is_array() || list->size() != units) {
            f.fail("units", "not an array of 13");
        } else {
            for (int u = 1; u <= units; ++u) {
                const J& slots = (*list)[static_cast<size_t>(u - 1)];
                if (!slots.is_array() || slots.size() != unit_slots) {
                    f.fail("units", "a unit that is not an array of 11");
                    continue;
                }
                for (int k = 1; k <= unit_slots; ++k)
                    r.unit_slot(k, u)[0] = static_cast<uint8_t>(
                        f.integer_of(slots[static_cast<size_t>(k - 1)], "units", 0, 255));
            }
        }
    }
    // Written back for all slots, whether or not the field was given. The first bytes came from
    // "units" above, so a slot is complete only after both steps.
    uint8_t seconds[units * unit_slots] = {};
    f.hex_field(j, "unit_slot_second_bytes", seconds, sizeof seconds, false);
    for (int u = 1; u <= units; ++u)
        for (int k = 1; k <= unit_slots; ++k)
            r.unit_slot(k, u)[1] = seconds[(u - 1) * unit_slots + (k - 1)];
    if (const J* blocks = f.get(j, "locator_summaries")) {
        if (!blocks->is_array() || blocks->size() != locator_categories) {
            f.fail("locator_summaries", "not an array of 3");
        } else {
            // The number of a block is its position in the array, and a block must fill its
            // locator category exactly. One of another length is refused and not padded.
            for (int i = 0; i < locator_categories; ++i) {
                Bytes b;
                if (f.any_hex((*blocks)[static_cast<size_t>(i)], "locator_summaries", b) &&
                    b.size() == locator_block_size)
                    std::memcpy(r.locator_block(i), b.data(), locator_block_size);
                else
                    f.fail("locator_summaries", "a block that is not 64 hex digits");
            }
        }
    }
}

// ---- PLAYERS -----------------------------------------------------------------------------

Json decode_player(const FullPlayer& p, int64_t n) {
    // The fields follow the order of full_player_columns. encode_player is quickest with that
    // order but does not depend on it.
    Json j = Json::object();
    // The columns are all different: each goes at the end without a search for it.
    auto& fields = j.get_ref<Json::object_t&>();
    // The one extra place is for the "raw" field that dump_disk adds when the columns do not give
    // the record back exactly.
    fields.reserve(full_player_columns().size() + 1);
    // What he has not (a statistics record, a rating column, a locator entry) is left out.
    for (const PlayerColumn& c : full_player_columns()) {
        Json v(column_value(c, p, n));
        // These three parts belong to records a player may lack, so their nulls are dropped. A
        // null in another column is written as null and stays visible in the document.
        const bool carried = c.part == ColumnPart::rpkcol || c.part == ColumnPart::stat ||
                             c.part == ColumnPart::locator;
        if (!carried || !v.is_null()) fields.emplace_back(c.name, std::move(v));
    }
    return j;
}

// The text a cell of the document stands for; none for null.
template <class J>
std::optional<std::string> cell_text(FieldsOf<J>& f, const std::string& key, const J& v) {
    if (v.is_null()) return std::nullopt;
    if (v.is_string()) return v.template get<std::string>();
    // A number becomes its decimal text, 27 giving "27", so that parse_cell treats numbers and
    // texts alike.
    if (v.is_number_integer()) return v.dump();
    f.fail(key, "neither a whole number nor a text");
    return std::nullopt;
}

// The player of a document's row: his record (from "raw" when it is there) and the
// records he carries. Reference columns are taken as they are.
template <class J>
FullPlayer encode_player(FieldsOf<J>& f, const J& j) {
    FullPlayer p;
    Bytes raw;
    const J* raw_field = f.get(j, "raw", false);
    // 160 digits are the 80 bytes of a player record. "raw" is optional and appears only where the
    // columns cannot express the record.
    if (raw_field && (!f.any_hex(*raw_field, "raw", raw) || raw.size() != player_record_size)) {
        f.fail("raw", "not 160 hex digits");
        // raw_field stays set although the bytes are dropped, so the record's own columns are
        // still skipped below and one bad "raw" does not bring a "missing" for each of them.
        raw.clear();
    }
    // Counts of the cells stored for each carried record. They are checked at the end, because a
    // record that is given in part could not be written to its file.
    std::array<int, rpkcol_rows> row_cells{};
    std::array<int, stat_kinds> stat_cells{};
    int locator_cells = 0;
    // Each field by its column, found by name once; a name no column has is a problem. The
    // fields come in column order, some left out: the next few columns are looked at
    // before the table of names.
    const std::vector<PlayerColumn>& columns = full_player_columns();
    // One pointer for each column, at the column's own position; null means the field was not
    // given. Sorting the fields by column first lets the loop below run in table order, whatever
    // the order of the document.
    std::vector<const J*> given(columns.size(), nullptr);
    size_t next = 0;
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it) {
            // finish_player has its own check of "pindex", and "raw" is already read above.
            if (it.key() == "pindex" || it.key() == "raw") continue;
            const PlayerColumn* c = nullptr;
            // Tries the 12 columns from the expected one on: with next at 5, those at 5 to 16. A
            // dump that leaves out a few columns is still matched here, and a longer gap or a
            // changed order falls through to the search by name.
            for (size_t k = next; k < columns.size() && k < next + 12; ++k)
                if (columns[k].name == it.key()) {
                    c = &columns[k];
                    break;
                }
            if (!c) c = find_player_column(it.key());
            // The search goes on after the column just found, also when that lies further back.
            // Taking the difference needs find_player_column to point into this same table.
            if (c) next = static_cast<size_t>(c - columns.data()) + 1;
            // DocumentBuilder leaves repeated names in a player's object to this test. The first
            // value stands and the second is reported.
            if (c && given[static_cast<size_t>(c - columns.data())]) {
                f.fail(it.key(), "given twice");
                continue;
            }
            if (!c || c->part == ColumnPart::team) {
                f.fail(it.key(), "not a player column");
                continue;
            }
            given[static_cast<size_t>(c - columns.data())] = &it.value();
        }
    for (size_t at = 0; at < columns.size(); ++at) {
        const PlayerColumn& c = columns[at];
        if (c.part == ColumnPart::team || c.part == ColumnPart::pindex) continue;
        const bool in_record = c.part == ColumnPart::record || c.part == ColumnPart::name ||
                               c.part == ColumnPart::unused;
        // With "raw" the record's bytes come from there, so its columns are neither needed nor
        // read, even when the document gives both. The carried records are still read from their
        // cells.
        if (in_record && raw_field) continue;
        const J* v = given[at];
        if (!v) {
            // Left out: he has no such record; the record's own fields must all be there.
            if (in_record) f.fail(c.name, "missing");
            continue;
        }
        CellValue value;
        long long low = 0, high = 0;
        // The short way for whole numbers: the range of the column's kind is tested directly,
        // without making a text for parse_cell to read again. Kinds without a range take the long
        // way.
        if (v->is_number_integer() && column_range(c.kind, low, high)) {
            const auto n = v->template get<int64_t>();
            if (n < low || n > high)
                value.error = std::to_string(n) + " is outside " + std::to_string(low) + ".." +
                              std::to_string(high);
            // The narrowed number may be wrong when the range test failed; that does no harm, as
            // the error set above makes the test below skip the cell.
            value.number = static_cast<int>(n);
        } else {
            const std::optional<std::string> text = cell_text(f, c.name, *v);
            // A null cell is passed over and not counted, so a record with one null among its
            // values shows up below as given in part.
            if (!text) continue;
            value = parse_cell(c, *text);
        }
        if (!value.error.empty()) {
            f.fail(c.name, value.error);
            continue;
        }
        if (c.kind == ColumnKind::reference)
            set_le16(&p.record.bytes[static_cast<size_t>(c.a)], value.number);
        else
            store_cell(c, value, p);
        if (c.part == ColumnPart::rpkcol) ++row_cells[static_cast<size_t>(c.a)];
        if (c.part == ColumnPart::stat) ++stat_cells[static_cast<size_t>(c.a)];
        if (c.part == ColumnPart::locator) ++locator_cells;
    }
    // The raw bytes go in last, over whatever the columns above stored in the record, so that they
    // win as a whole.
    if (raw_field && raw.size() == player_record_size)
        std::copy(raw.begin(), raw.end(), p.record.bytes.begin());
    static const char* const rows[] = {"run", "pass", "kick"};
    // A name cannot be given twice, so the remainder is 0 when none or all 36 cells of a row came.
    // With 20 cells, 20 % 36 leaves 20 and the row is reported.
    for (int r = 0; r < rpkcol_rows; ++r)
        if (row_cells[static_cast<size_t>(r)] % rpkcol_record_size)
            f.fail(rows[r], "some of the 36 values given, not all");
    // No cells at all means he has no such record, which is fine; between one and all of them is a
    // mistake.
    for (int k = 0; k < stat_kinds; ++k)
        if (stat_cells[static_cast<size_t>(k)] &&
            stat_cells[static_cast<size_t>(k)] != static_cast<int>(stat_fields(k).size()))
            f.fail(stat_prefixes[static_cast<size_t>(k)], "some of the fields given, not all");
    // Follows the same rule for the four locator bytes: 0 or 4 cells pass, 3 do not.
    if (locator_cells % 4) f.fail("locator", "some of the four bytes given, not all");
    return p;
}

// ---- the pool's files as records placed at their numbers ---------------------------------

struct Placed {
    // A file whose records arrive in no fixed order, from players and from the list of records no
    // one carries. It is sized from record_counts before the first record comes, and finish in
    // parse_dump checks for gaps.
    const char* base;
    size_t size;
    // by.size() records of `size` bytes, one after another. An entry of 0 in `by` marks a record
    // not yet given, so `who` must not be 0.
    Bytes image;
    std::vector<int64_t> by;  // who filled each record: a player, or -1 for a listed one
};

// Puts one record at its number, counting from 1. Two players may point at the same record as long
// as both give the same bytes; the first to come is noted in `by`, and a differing second one is a
// problem. A number past the count is refused and the file does not grow.
template <class J>
void place(FieldsOf<J>& f, Placed& file, int64_t n, const uint8_t* bytes, int64_t who) {
    if (n < 1 || static_cast<size_t>(n) > file.by.size()) {
        f.fail(file.base, "record " + std::to_string(n) + " is past the file's record count");
        return;
    }
    // Record 3 of a file with 36-byte records starts at byte 2 * 36 = 72.
    uint8_t* at = &file.image[static_cast<size_t>(n - 1) * file.size];
    int64_t& filled = file.by[static_cast<size_t>(n - 1)];
    if (filled != 0) {
        if (std::memcmp(at, bytes, file.size) != 0)
            f.fail(file.base, "record " + std::to_string(n) + " is given two different ways");
        return;
    }
    std::memcpy(at, bytes, file.size);
    filled = who;
}

std::vector<SortKey> keys_of(const Bytes& players) {
    std::vector<SortKey> keys;
    // Stops before a partial record at the end, and at 65535 players, the highest number that a
    // two-byte list entry can hold. The key at position i belongs to player i + 1.
    for (size_t at = 0; at + player_record_size <= players.size() && keys.size() < 65535;
         at += player_record_size)
        keys.push_back(sort_key_of(&players[at]));
    return keys;
}

// Entries take two bytes, low byte first: 300 becomes 44 and 1, since 300 = 256 + 44. The result
// can be compared with a list file or written as one.
Bytes list_bytes(const BuiltList& built) {
    Bytes bytes(built.entries.size() * 2);
    for (size_t i = 0; i < built.entries.size(); ++i) set_le16(&bytes[2 * i], built.entries[i]);
    return bytes;
}

// ---- writing the document ----------------------------------------------------------------

bool scalar(const Json& v) {
    return !v.is_array() && !v.is_object();
}

std::string text_of(const Json& v) {
    // On one line, with characters outside ASCII left as UTF-8. Bytes that are not valid UTF-8
    // turn into the replacement character; the library would otherwise throw in the middle of a
    // dump.
    return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// One field a line; arrays of numbers, small objects of scalars and the elements of an
// array marked `each_on_a_line` on one line each.
void put(std::string& out, const Json& v, int indent, bool each_on_a_line = false) {
    const std::string pad(static_cast<size_t>(indent) + 2, ' ');
    if (v.is_array()) {
        // An empty array must be caught here, or it would come out as brackets with an empty line
        // between them.
        if (v.empty() || std::all_of(v.begin(), v.end(), scalar)) {
            out += text_of(v);
            return;
        }
        out += "[\n";
        for (size_t i = 0; i < v.size(); ++i) {
            out += pad;
            if (each_on_a_line)
                out += text_of(v[i]);
            else
                put(out, v[i], indent + 2);
            out += i + 1 < v.size() ? ",\n" : "\n";
        }
        out += std::string(static_cast<size_t>(indent), ' ') + "]";
        return;
    }
    if (v.is_object()) {
        // A place with its tslot, three results and reserved bytes has 5 fields and fits the
        // limit. An empty object passes too and becomes {}.
        if (v.size() <= 6 && std::all_of(v.begin(), v.end(), scalar)) {
            out += text_of(v);
            return;
        }
        out += "{\n";
        size_t i = 0;
        for (auto it = v.begin(); it != v.end(); ++it, ++i) {
            out += pad + text_of(Json(it.key())) + ": ";
            put(out, it.value(), indent + 2, it.key() == "players");
            out += i + 1 < v.size() ? ",\n" : "\n";
        }
        out += std::string(static_cast<size_t>(indent), ' ') + "}";
        return;
    }
    out += text_of(v);
}

// The files whose records the document gives one by one, and their record sizes.
struct RecordFile {
    const char* base;
    size_t size;
};
// Files whose length is a whole number of fixed records, apart from a partial one at the end.
// dump_disk takes record_counts and partial_records from this list, and the bases must match those
// its image lookup knows.
std::vector<RecordFile> record_files() {
    std::vector<RecordFile> files = {{"TEAMS", team_record_size},
                                     {"PLAYERS", player_record_size},
                                     {"LOCATORS", locator_entry_size},
                                     {"RPKCOL", rpkcol_record_size}};
    for (const StatFileSpec& s : stat_files)
        files.push_back({s.base, static_cast<size_t>(s.record_size)});
    return files;
}

// Builds the document as it is read. Each object's fields go on at its end without the
// search for an earlier field of the same name that the library's own reading makes,
// which costs more than all the rest for a player's two hundred fields; of a name given
// twice, the first is the one found.
struct DocumentBuilder : nlohmann::json_sax<PJson> {
    PJson root;
    // The arrays and objects not yet ended, outermost first. A new value goes into the last of
    // them. While a child is open its parent gets nothing new, so the pointers on this stack hold
    // although the containers keep their items in vectors.
    std::vector<PJson*> open;
    // The name last read by key(), waiting for its value. The parser gives the two separately, and
    // add() moves the name into the finished field.
    std::string key_text;
    std::string error;
    // The players are read one at a time as each object ends, into his records, so that the
    // document is never held as JSON whole: the array of them stays empty.
    std::vector<std::string>& problems;
    // Set when the value of "players" directly in the document turns out to be an array; null
    // until then. A second "players" is reported as a repeated key and does not replace it.
    PJson* players_array = nullptr;
    std::vector<FullPlayer> players;
    // Counts the elements of the array, objects or not, while `players` holds the objects alone.
    // After a bad row the two differ, and the count is what gets compared with record_counts.
    size_t player_entries = 0;

    explicit DocumentBuilder(std::vector<std::string>& p) : problems(p) {}

    // Runs when an element of the players array is complete. It reads the element into a
    // FullPlayer and then takes it out of the array, so memory holds the JSON of one player at a
    // time.
    void finish_player() {
        auto& items = players_array->template get_ref<PJson::array_t&>();
        const PJson& j = items.back();
        const auto n = static_cast<int64_t>(++player_entries);
        FieldsOf<PJson> f{problems, "player " + std::to_string(n)};
        if (!j.is_object()) {
            f.fail("(row)", "not an object");
        } else {
            // The number must match the position, so the third element needs pindex 3: references
            // and sort lists name players by position, and a row moved or removed by hand would
            // shift them unnoticed.
            if (f.integer(j, "pindex", 0, 1 << 24) != n)
                f.fail("pindex", "not its place in the list");
            players.push_back(encode_player(f, j));
        }
        items.pop_back();
    }

    // Puts a value where the parser stands: as the root, at the end of an open array, or as a
    // field under the pending key. A container is also pushed on `open`, so that the values that
    // follow go into it. `made` points at the stored value, not at the argument, which has been
    // moved from.
    bool add(PJson&& value) {
        PJson* made = nullptr;
        if (open.empty()) {
            root = std::move(value);
            made = &root;
        } else if (open.back()->is_array()) {
            auto& items = open.back()->template get_ref<PJson::array_t&>();
            items.push_back(std::move(value));
            made = &items.back();
        } else {
            // With one container open, the parser is directly in the document; a "players" deeper
            // down is an ordinary field.
            const bool players_field = open.size() == 1 && key_text == "players";
            auto& fields = open.back()->template get_ref<PJson::object_t&>();
            // A key given twice in one object is a mistake, not a choice of the first: a
            // player's fields are checked as he is read, the few of other objects here.
            const bool player = open.size() == 3 && open[1] == players_array;
            if (!player && std::any_of(fields.begin(), fields.end(),
                                       [&](const auto& f) { return f.first == key_text; }))
                problems.push_back("document: " + shown_bytes(key_text) +
                                   ": given twice in one object");
            fields.emplace_back(std::move(key_text), std::move(value));
            made = &fields.back().second;
            if (players_field && made->is_array() && !players_array) players_array = made;
        }
        if (made->is_array() || made->is_object())
            open.push_back(made);
        else if (open.back() == players_array)
            finish_player();
        return true;
    }
    bool close() {
        open.pop_back();
        // Tested after the pop, when the last open container is the one that held what has just
        // ended. If that is the players array, a whole player is complete.
        if (!open.empty() && open.back() == players_array && players_array) finish_player();
        return true;
    }
    // The handlers for values return true even after noting a problem, so the reading goes on to
    // the end; a syntax error is what stops it.
    bool null() override { return add(nullptr); }
    bool boolean(bool v) override { return add(v); }
    bool number_integer(number_integer_t v) override { return add(v); }
    bool number_unsigned(number_unsigned_t v) override { return add(v); }
    bool number_float(number_float_t v, const string_t&) override { return add(v); }
    bool string(string_t& v) override { return add(std::move(v)); }
    bool binary(binary_t& v) override { return add(PJson::binary(std::move(v))); }
    bool start_object(std::size_t) override { return add(PJson::object()); }
    bool key(string_t& v) override {
        key_text = std::move(v);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return add(PJson::array()); }
    bool end_array() override { return close(); }
    size_t error_at = 0;
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& e) override {
        error = json_error_text(e, token);
        error_at = position;
        // Makes sax_parse give up and return false; parse_dump then reports the text kept in
        // `error`.
        return false;
    }
};

}  // namespace

// The text is handed to write in pieces, in order. Files that do not have the expected shape go
// out whole as hex, under a name ending in _hex or in an object with "hex", so a damaged disk can
// be dumped as well.
void dump_disk(const DumpWriter& write) {
    // Everything is read before the first byte is written, so that a file that cannot be
    // read ends the dump before it starts; then the document goes out a field at a time,
    // each player as his line is made.
    Json doc = Json::object();
    Bytes teamdisk;
    read_whole_file(dos::find_file("TEAMDISK").value_or("TEAMDISK"), teamdisk);
    // Bytes from 32 to 126 go into a JSON text unchanged and stay readable. One byte outside, such
    // as a line end of 10, sends the whole file to teamdisk_hex.
    const bool printable =
        std::all_of(teamdisk.begin(), teamdisk.end(), [](uint8_t b) { return b >= 32 && b < 127; });
    if (printable)
        doc["teamdisk"] = std::string(teamdisk.begin(), teamdisk.end());
    else
        doc["teamdisk_hex"] = hex(teamdisk);

    Bytes league = whole_file("LEAGUE");
    // A file of another length cannot be divided into entries with certainty, so it is kept in one
    // piece.
    if (league.size() == league_file_size) {
        Json leagues = Json::array();
        for (int l = 0; l < league_count; ++l) {
            uint8_t* entry = &league[static_cast<size_t>(l) * league_entry_size];
            Json j = decode_league(entry);
            std::vector<std::string> problems;
            FieldsOf<Json> f{problems, ""};
            uint8_t again[league_entry_size];
            // The trial load: what parse_dump would make of this entry is worked out now and
            // compared. Any difference, or any problem noted on the way, means the fields do not
            // carry all the bytes.
            encode_league(f, j, again);
            if (!problems.empty() || std::memcmp(again, entry, league_entry_size) != 0) {
                // "raw" needs an object to go into. parse_dump takes "raw" before the other
                // fields, which then serve the reader alone.
                if (j.is_null()) j = Json::object();
                j["raw"] = hex(entry, league_entry_size);
            }
            leagues.push_back(j);
        }
        doc["leagues"] = leagues;
    } else {
        doc["league_hex"] = hex(league);
    }

    const Bytes tslots = whole_file("TSLOTS");
    // A list of the numbers in use says everything when the bytes are just 0 and 1: the bytes 1,
    // 0, 1 at the start give 1 and 3. A byte of 2 would be lost that way, so such a file goes out
    // as hex.
    if (tslots.size() == max_tslots &&
        std::all_of(tslots.begin(), tslots.end(), [](uint8_t b) { return b <= 1; })) {
        Json used = Json::array();
        for (int t = 1; t <= max_tslots; ++t)
            if (tslots[static_cast<size_t>(t - 1)]) used.push_back(t);
        doc["tslots"] = used;
    } else {
        doc["tslots_hex"] = hex(tslots);
    }

    Json partial = Json::object();
    Json counts = Json::object();
    const Bytes teams = whole_file("TEAMS");
    Json team_list = Json::array();
    // Whole records only; bytes left at the end go to partial_records further down.
    for (size_t at = 0; at + team_record_size <= teams.size(); at += team_record_size) {
        TeamRecord r;
        std::memcpy(r.bytes.data(), &teams[at], team_record_size);
        Json j = decode_team(r, static_cast<int64_t>(at / team_record_size + 1));
        std::vector<std::string> problems;
        FieldsOf<Json> f{problems, ""};
        TeamRecord again;
        // The same trial load as for the leagues. Byte 514 starts the second record, which is
        // numbered 514 / 514 + 1 = 2.
        encode_team(f, j, again);
        if (!problems.empty() || again.bytes != r.bytes)
            j["raw"] = hex(r.bytes.data(), team_record_size);
        team_list.push_back(j);
    }
    doc["teams"] = team_list;

    const PoolFiles pool = read_pool_files();
    // One flag a record, with a partial record at the end left out by the division.
    std::vector<bool> rpkcol_given(pool.rpkcol.size() / rpkcol_record_size, false);
    std::array<std::vector<bool>, stat_kinds> stat_given;
    for (int k = 0; k < stat_kinds; ++k)
        stat_given[static_cast<size_t>(k)].assign(
            pool.stats[static_cast<size_t>(k)].size() /
                static_cast<size_t>(stat_files[static_cast<size_t>(k)].record_size),
            false);
    // Which records the players carry, worked out before the document goes out: the
    // records no player carries follow the players in it.
    for (int64_t n = 1; n <= pool.player_count(); ++n) {
        // The players are put together here and once more when they are written. Keeping them all
        // between the two passes would cost the memory that writing them one at a time saves.
        const FullPlayer p = full_player(pool, n);
        // References count from 1 and the flags from 0: a reference to record 5 sets flag 4.
        // Records shared by several players are simply marked again.
        for (int r = 0; r < rpkcol_rows; ++r)
            if (p.rows[static_cast<size_t>(r)])
                rpkcol_given[static_cast<size_t>(p.record.rpkcol_ref(r) - 1)] = true;
        for (int k = 0; k < stat_kinds; ++k)
            if (p.stats[static_cast<size_t>(k)])
                stat_given[static_cast<size_t>(k)][static_cast<size_t>(p.record.stat_ref(k) - 1)] =
                    true;
    }

    // What no player carries: rating columns and statistics records no one points at, and
    // locator entries past the players.
    Json extra = Json::array();
    // Together with the cells of the players this covers each whole record once or more, which
    // finish in parse_dump requires: a record given nowhere is refused there.
    for (size_t i = 0; i < rpkcol_given.size(); ++i)
        if (!rpkcol_given[i])
            extra.push_back(
                {{"file", "RPKCOL"},
                 {"record", i + 1},
                 {"hex", hex(&pool.rpkcol[i * rpkcol_record_size], rpkcol_record_size)}});
    for (int k = 0; k < stat_kinds; ++k) {
        const size_t size = static_cast<size_t>(stat_files[static_cast<size_t>(k)].record_size);
        const auto& given = stat_given[static_cast<size_t>(k)];
        for (size_t i = 0; i < given.size(); ++i)
            if (!given[i])
                extra.push_back(
                    {{"file", stat_files[static_cast<size_t>(k)].base},
                     {"record", i + 1},
                     {"hex", hex(&pool.stats[static_cast<size_t>(k)][i * size], size)}});
    }
    // Locator entry n belongs to player n, so what is left starts right after the last player:
    // with 3 players, i starts at 3 and the first record listed is 4.
    for (size_t i = static_cast<size_t>(pool.player_count());
         (i + 1) * locator_entry_size <= pool.locators.size(); ++i)
        extra.push_back({{"file", "LOCATORS"},
                         {"record", i + 1},
                         {"hex", hex(&pool.locators[i * locator_entry_size], locator_entry_size)}});
    doc["records_no_player_carries"] = extra;

    // Finds the bytes already read for a base name. It returns a reference, as the files are large
    // and the caller just measures them and takes the tail. The last line is not reached with the
    // names record_files gives.
    const auto image = [&](const std::string& base) -> const Bytes& {
        if (base == "TEAMS") return teams;
        if (base == "PLAYERS") return pool.players;
        if (base == "LOCATORS") return pool.locators;
        if (base == "RPKCOL") return pool.rpkcol;
        for (int k = 0; k < stat_kinds; ++k)
            if (base == stat_files[static_cast<size_t>(k)].base)
                return pool.stats[static_cast<size_t>(k)];
        return teams;
    };
    for (const RecordFile& rf : record_files()) {
        const Bytes& b = image(rf.base);
        counts[rf.base] = b.size() / rf.size;
        // The bytes after the last whole record. A TEAMS file of 1030 bytes counts 2 records of
        // 514 and keeps the last 2 bytes here, starting at 1030 - 2 = 1028.
        if (b.size() % rf.size)
            partial[rf.base] = hex(&b[b.size() - b.size() % rf.size], b.size() % rf.size);
    }
    doc["record_counts"] = counts;
    doc["partial_records"] = partial;

    // Built once from the player records just read; the lists below are all made from it.
    const IndexPool index = index_pool(keys_of(pool.players));
    Json sorts = Json::object();
    for (int n = 0; n < rebuild_list_count; ++n) {
        const char* base = rebuild_lists[static_cast<size_t>(n)].base;
        const Bytes b = whole_file(base);
        // A list equal to the one that the players' data gives is replaced by a word. Loading
        // works it out again, so after an edit of the players such a list follows the new data,
        // while one given as numbers stays as written.
        if (b == list_bytes(build_index_list(index, n))) {
            sorts[base] = "rebuilt";
        } else if (b.size() % 2 == 0) {
            Json list = Json::array();
            for (size_t i = 0; i < b.size(); i += 2) list.push_back(le16u(&b[i]));
            sorts[base] = list;
        } else {
            // An odd number of bytes cannot be a list of two-byte entries, so it is kept as it is.
            sorts[base] = Json{{"hex", hex(b)}};
        }
    }
    doc["sort_indexes"] = sorts;

    // The files of our own, byte for byte, when the disk has any: a disk without them
    // dumps as it always has.
    Json own = Json::object();
    for (const char* base : own_file_bases) {
        const std::optional<std::string> name = dos::find_file(disk_file_name(base));
        if (!name) continue;
        Bytes bytes;
        // A file that was not there is skipped above, but one that was found and cannot be read
        // ends the dump. Nothing has been written yet at this point.
        if (!read_whole_file(*name, bytes))
            fatal_error(format_message("could not open %s", name->c_str()));
        own[base] = hex(bytes);
    }
    if (!own.empty()) doc["own_files"] = own;

    // The document as put() would write it whole, with the players made one by one in
    // their place.
    std::string out = "{\n";
    bool first = true;
    // The comma goes before a field and not after it, since the players are written outside the
    // document object and no step knows which field is last.
    const auto field = [&](const std::string& key) {
        if (!first) out += ",\n";
        first = false;
        out += "  " + text_of(Json(key)) + ": ";
    };
    // Clearing after each hand-over keeps the buffer small; write has to be done with the text
    // when it returns.
    const auto flush = [&] {
        write(out);
        out.clear();
    };
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        field(it.key());
        put(out, it.value(), 2);
        // The players follow the teams. They have no field in doc, so they have to be written from
        // here.
        if (it.key() != "teams") continue;
        field("players");
        if (pool.player_count() == 0) {
            out += "[]";
            continue;
        }
        out += "[\n";
        for (int64_t n = 1; n <= pool.player_count(); ++n) {
            const FullPlayer p = full_player(pool, n);
            Json j = decode_player(p, n);
            std::vector<std::string> problems;
            FieldsOf<Json> f{problems, ""};
            // The trial load for a player, through the same encode_player that reads a document.
            // The comparison covers his own record, which is what "raw" can replace.
            const FullPlayer again = encode_player(f, j);
            if (!problems.empty() || again.record.bytes != p.record.bytes)
                j["raw"] = hex(p.record.bytes.data(), player_record_size);
            out += "    " + text_of(j) + (n < pool.player_count() ? ",\n" : "\n");
            // Hands over at 65536 bytes or a little more, as a player's line is not split.
            if (out.size() >= 1 << 16) flush();
        }
        out += "  ]";
    }
    out += "\n}\n";
    flush();
}

// The whole dump as one text, for callers that can afford to hold it.
std::string dump_disk() {
    std::string out;
    dump_disk([&](std::string_view text) { out += text; });
    return out;
}

bool parse_dump(const std::string& text, LoadedDisk& disk, std::vector<std::string>& problems) {
    TextSource source(text);
    return parse_dump(source, disk, problems);
}

// Returns true when problems is empty at the end, so the list has to come in empty. After a syntax
// error it stops at once; mistakes in the content are gathered to the end, and the disk must then
// not be used.
bool parse_dump(TextSource& text, LoadedDisk& disk, std::vector<std::string>& problems) {
    DocumentBuilder builder(problems);
    bool parsed = false;
    // Syntax errors come through parse_error as a return of false. The library's exceptions are
    // turned into the same kind of message, with parsed left false.
    try {
        parsed = PJson::sax_parse(text.begin(), text.end(), &builder);
    } catch (const nlohmann::json::exception& e) {
        builder.error = json_error_text(e, "");
    }
    // The parser takes a NUL byte for the end of the text, and would not see what follows.
    if (text.nul_line()) {
        problems.push_back(std::to_string(text.nul_line()) + ": a NUL byte: the file is not text");
        return false;
    }
    // Tested after the NUL byte, because a text that seems to end early often fails to parse as
    // well, and the NUL is the cause worth reporting.
    if (!parsed) {
        problems.push_back(std::to_string(text.mark_line()) + ": " + builder.error);
        return false;
    }
    // The rest of the document. Its "players" array is empty by now, as the players themselves are
    // in builder.players.
    const PJson& doc = builder.root;
    FieldsOf<PJson> top{problems, "document"};
    if (!doc.is_object()) {
        problems.push_back("document: not a JSON object");
        return false;
    }
    disk = LoadedDisk{};
    // Either form will do, and the readable one is taken first when both are given.
    if (const PJson* t = top.get(doc, "teamdisk", false)) {
        if (!t->is_string())
            top.fail("teamdisk", "not a text");
        else {
            const std::string digits = t->template get<std::string>();
            disk.teamdisk.assign(digits.begin(), digits.end());
        }
    } else if (const PJson* h = top.get(doc, "teamdisk_hex", false)) {
        top.any_hex(*h, "teamdisk_hex", disk.teamdisk);
    } else {
        top.fail("teamdisk", "missing");
    }
    // The number stands in the first four bytes, and a shorter file is read as far as it goes. It
    // matters beyond TEAMDISK itself, because write_loaded_disk builds the names of the other
    // files from it.
    const int number =
        parse_disk_number(disk.teamdisk.data(), std::min<size_t>(disk.teamdisk.size(), 4));
    if (number < lowest_disk_number || number > highest_disk_number)
        top.fail("teamdisk", "does not hold a disk number from 1000 to 2999");
    disk.disk_number = number;
    // write_loaded_disk writes the files in the order in which they are added here.
    const auto add = [&](const char* base, Bytes bytes) {
        disk.files.emplace_back(base, std::move(bytes));
    };

    // Begins as a file of empty leagues. league_hex replaces it whole and may have another length,
    // since a dump gives that form to files of the wrong size.
    Bytes league(league_file_size, 0);
    if (const PJson* h = top.get(doc, "league_hex", false)) {
        top.any_hex(*h, "league_hex", league);
    } else if (const PJson* leagues = top.get(doc, "leagues")) {
        if (!leagues->is_array() || leagues->size() != league_count) {
            top.fail("leagues", "not an array of 6");
        } else {
            for (int l = 0; l < league_count; ++l) {
                const PJson& j = (*leagues)[static_cast<size_t>(l)];
                FieldsOf<PJson> f{problems, "league " + std::to_string(l + 1)};
                uint8_t* entry = &league[static_cast<size_t>(l) * league_entry_size];
                // "raw" wins over the fields beside it: to change such a league by its fields, the
                // user has to take "raw" out. A null league has no fields to look in and goes to
                // encode_league.
                if (const PJson* raw = j.is_object() ? f.get(j, "raw", false) : nullptr) {
                    Bytes b;
                    if (f.any_hex(*raw, "raw", b) && b.size() == league_entry_size)
                        std::memcpy(entry, b.data(), league_entry_size);
                    else
                        f.fail("raw", "not the 1028 bytes of a league entry");
                } else {
                    encode_league(f, j, entry);
                }
            }
        }
    }
    add("LEAGUE", league);

    Bytes tslots(max_tslots, 0);
    if (const PJson* h = top.get(doc, "tslots_hex", false)) {
        top.any_hex(*h, "tslots_hex", tslots);
    } else if (const PJson* used = top.get(doc, "tslots")) {
        if (!used->is_array())
            top.fail("tslots", "not an array");
        else
            for (const PJson& t : *used) {
                const int n = top.integer_of(t, "tslots", 1, max_tslots);
                // integer_of gives 0 for a refused value, which the range from 1 up cannot
                // produce. The number 3 sets byte 2, and a number given twice sets the same byte
                // again.
                if (n) tslots[static_cast<size_t>(n - 1)] = 1;
            }
    }
    add("TSLOTS", tslots);

    // Stays an empty object when record_counts is missing, so that count_of can still be called
    // and gives 0.
    PJson counts = PJson::object();
    if (const PJson* c = top.get(doc, "record_counts")) counts = *c;
    FieldsOf<PJson> cf{problems, "record_counts"};
    const auto count_of = [&](const char* base) {
        return static_cast<size_t>(cf.integer(counts, base, 0, 1 << 24));
    };
    PJson partial = PJson::object();
    if (const PJson* p = top.get(doc, "partial_records")) partial = *p;
    // Appends the bytes of a partial record. It must run after the whole records are in the image,
    // since these bytes stood at the end of the file. No entry for a base means no such bytes.
    const auto tail = [&](const char* base, Bytes& image) {
        if (!partial.is_object() || !partial.contains(base)) return;
        Bytes b;
        if (top.any_hex(partial[base], std::string("partial_records ") + base, b))
            image.insert(image.end(), b.begin(), b.end());
    };

    Bytes teams;
    if (const PJson* list = top.get(doc, "teams")) {
        if (!list->is_array()) {
            top.fail("teams", "not an array");
        } else {
            // The count is stored apart from the list so that a team dropped or added by accident
            // does not go unnoticed: the position of a record in TEAMS is its number.
            if (list->size() != count_of("TEAMS"))
                top.fail("teams", "not as many as record_counts says");
            for (size_t i = 0; i < list->size(); ++i) {
                const PJson& j = (*list)[i];
                FieldsOf<PJson> f{problems, "team record " + std::to_string(i + 1)};
                if (f.integer(j, "record", 0, 1 << 24) != static_cast<int>(i + 1))
                    f.fail("record", "not its place in the list");
                TeamRecord r;
                if (const PJson* raw = j.is_object() ? f.get(j, "raw", false) : nullptr) {
                    Bytes b;
                    if (f.any_hex(*raw, "raw", b) && b.size() == team_record_size)
                        std::copy(b.begin(), b.end(), r.bytes.begin());
                    else
                        f.fail("raw", "not the 514 bytes of a team record");
                } else {
                    encode_team(f, j, r);
                }
                teams.insert(teams.end(), r.bytes.begin(), r.bytes.end());
            }
        }
    }
    tail("TEAMS", teams);
    add("TEAMS", teams);

    Placed rpkcol{"RPKCOL", rpkcol_record_size, {}, {}};
    Placed locators{"LOCATORS", locator_entry_size, {}, {}};
    std::vector<Placed> stats;
    for (const StatFileSpec& s : stat_files)
        stats.push_back({s.base, static_cast<size_t>(s.record_size), {}, {}});
    // The image is zeroed and sized from the counts before a record is placed: 5 records of 36
    // bytes make 180. A count that is missing or refused gives 0 records, and placing into the
    // file then reports the number as too high.
    for (Placed* p : {&rpkcol, &locators}) {
        p->by.assign(count_of(p->base), 0);
        p->image.assign(p->by.size() * p->size, 0);
    }
    for (Placed& p : stats) {
        p.by.assign(count_of(p.base), 0);
        p.image.assign(p.by.size() * p.size, 0);
    }

    Bytes players;
    if (const PJson* list = top.get(doc, "players")) {
        if (!list->is_array()) {
            top.fail("players", "not an array");
        } else {
            // Compared with the builder's own count, because the array in the document was emptied
            // while reading.
            if (builder.player_entries != count_of("PLAYERS"))
                top.fail("players", "not as many as record_counts says");
            players.reserve(builder.players.size() * player_record_size);
            for (size_t i = 0; i < builder.players.size(); ++i) {
                const FullPlayer& p = builder.players[i];
                const auto n = static_cast<int64_t>(i + 1);
                FieldsOf<PJson> f{problems, "player " + std::to_string(n)};
                players.insert(players.end(), p.record.bytes.begin(), p.record.bytes.end());
                // What a player carries goes to the record that his own reference names, so the
                // references must already be in p.record; encode_player has put them there.
                for (int r = 0; r < rpkcol_rows; ++r)
                    if (const auto& row = p.rows[static_cast<size_t>(r)])
                        place(f, rpkcol, p.record.rpkcol_ref(r), row->data(), n);
                for (int k = 0; k < stat_kinds; ++k)
                    if (const auto& s = p.stats[static_cast<size_t>(k)])
                        place(f, stats[static_cast<size_t>(k)], p.record.stat_ref(k),
                              s->bytes.data(), n);
                // The locator entry has no reference: its number is the player's number.
                if (p.locator) place(f, locators, n, p.locator->data(), n);
            }
            // The players now exist as bytes in the images, so their memory is given back before
            // the sort lists are built.
            builder.players = {};
        }
    }
    if (const PJson* extra = top.get(doc, "records_no_player_carries")) {
        if (!extra->is_array())
            top.fail("records_no_player_carries", "not an array");
        else
            for (const PJson& e : *extra) {
                FieldsOf<PJson> f{problems, "records_no_player_carries"};
                const PJson* file = f.get(e, "file");
                // Stays null for a name that is missing, is not a text or matches none of the
                // files. TEAMS and PLAYERS are not accepted, as their records have lists of their
                // own.
                Placed* target = nullptr;
                if (file && file->is_string()) {
                    const std::string base = file->template get<std::string>();
                    if (base == "RPKCOL") target = &rpkcol;
                    if (base == "LOCATORS") target = &locators;
                    for (Placed& s : stats)
                        if (base == s.base) target = &s;
                }
                if (!target) {
                    f.fail("file", "not RPKCOL, LOCATORS or an ST_ file");
                    continue;
                }
                const int n = f.integer(e, "record", 1, 1 << 24);
                Bytes b;
                const PJson* h = f.get(e, "hex");
                if (!h || !f.any_hex(*h, "hex", b)) continue;
                if (b.size() != target->size) {
                    f.fail("hex", "not one record of " + std::string(target->base));
                    continue;
                }
                // The -1 marks the record as filled without belonging to a player. If a player
                // gave the same record, the bytes have to agree here too.
                place(f, *target, n, b.data(), -1);
            }
    }
    // Closes a file: its records must all have been given, as a gap would otherwise load as zeros
    // without a word. With a count of 3 and records 1 and 3 given, record 2 is reported; the first
    // gap is enough. The image is moved away at the end, so finish runs once for each file, after
    // the last call of place.
    const auto finish = [&](Placed& p) {
        for (size_t i = 0; i < p.by.size(); ++i)
            if (p.by[i] == 0) {
                top.fail(p.base, "record " + std::to_string(i + 1) + " is given nowhere");
                break;
            }
        tail(p.base, p.image);
        add(p.base, std::move(p.image));
    };
    tail("PLAYERS", players);
    add("PLAYERS", players);
    finish(locators);
    finish(rpkcol);
    for (Placed& s : stats) finish(s);

    if (const PJson* sorts = top.get(doc, "sort_indexes")) {
        // Made from the players of this document, not from the disk it was dumped from. Bytes of a
        // partial record do not matter, as keys_of takes whole records.
        const IndexPool index = index_pool(keys_of(players));
        for (int n = 0; n < rebuild_list_count; ++n) {
            const char* base = rebuild_lists[static_cast<size_t>(n)].base;
            const PJson* v = top.get(*sorts, base);
            if (!v) continue;
            Bytes b;
            if (v->is_string() && v->template get<std::string>() == "rebuilt") {
                b = list_bytes(build_index_list(index, n));
            } else if (v->is_array()) {
                for (const PJson& e : *v) {
                    const int p = top.integer_of(e, base, 0, 65535);
                    // Low byte first, like list_bytes: 300 gives 44 and then 1.
                    b.push_back(static_cast<uint8_t>(p & 0xFF));
                    b.push_back(static_cast<uint8_t>(p >> 8));
                }
            } else if (v->is_object() && v->contains("hex")) {
                top.any_hex((*v)["hex"], base, b);
            } else {
                top.fail(base, "not \"rebuilt\", a list of player numbers or {\"hex\": ...}");
            }
            add(base, std::move(b));
        }
    }
    if (const PJson* own = top.get(doc, "own_files", false)) {
        if (!own->is_object()) {
            top.fail("own_files", "not an object");
        } else {
            for (auto it = own->begin(); it != own->end(); ++it) {
                const auto known =
                    std::find_if(std::begin(own_file_bases), std::end(own_file_bases),
                                 [&](const char* base) { return it.key() == base; });
                // The base that is added comes from the table and not from the document, so a
                // document cannot name a file outside that list.
                if (known == std::end(own_file_bases)) {
                    top.fail("own_files",
                             shown_bytes(it.key()) + " is not a file of teamdisk's own");
                    continue;
                }
                Bytes b;
                if (top.any_hex(it.value(), "own_files " + it.key(), b)) add(*known, std::move(b));
            }
        }
    }
    // Every file of a team disk must be given.
    for (const DiskFileSpec& file_spec : team_disk_files()) {
        const bool given = std::any_of(disk.files.begin(), disk.files.end(),
                                       [&](const auto& f) { return f.first == file_spec.base; });
        // Mentioned only when nothing else is wrong: a file is often absent here because of a
        // mistake already noted, such as a missing entry in sort_indexes, and a second message
        // would not help.
        if (!given && problems.empty())
            problems.push_back(std::string("document: ") + file_spec.base + ": missing");
    }
    return problems.empty();
}

// Writes into the current directory, which the caller has to choose first, and ends through
// fatal_error at the first failure; load_disk_beside catches that and clears up. The disk should
// come from a parse_dump that returned true.
void write_loaded_disk(const LoadedDisk& disk) {
    // Every file written first, TEAMDISK last, then all of them flushed in one round (each
    // started, then each waited for) and the directory's names after them.
    std::vector<File> written;
    const auto write = [&](const std::string& name, const Bytes& bytes) {
        File file = dos::open_or_create(name);
        if (!file.is_open()) fatal_error(format_message("could not create %s", name.c_str()));
        size_t done = 0;
        // A write may take fewer bytes than asked, so it is repeated from where it stopped; a
        // return of 0 counts as a failure, or the loop would not end. An empty file skips the loop
        // but has been created.
        while (done < bytes.size()) {
            const int64_t n = file.write(bytes.data() + done, bytes.size() - done);
            if (n <= 0) fatal_error(format_message("could not write %s", name.c_str()));
            done += static_cast<size_t>(n);
        }
        file.start_sync();
        // Keeps the file open for the round of sync calls below, which need it.
        written.push_back(std::move(file));
    };
    for (const auto& [base, bytes] : disk.files)
        write(disk_file_name(base.c_str(), disk.disk_number), bytes);
    write("TEAMDISK", disk.teamdisk);
    for (File& file : written)
        if (!file.sync()) fatal_error(format_message("could not write %s", file.name().c_str()));
    // Syncing the files secures their contents. The names are entries of the directory and need
    // this step of their own.
    if (!dos::sync_directory()) fatal_error("could not write the directory");
}

namespace {

namespace fs = std::filesystem;

// A directory that a load cut off left: nothing but plain files.
bool only_files(const fs::path& dir) {
    std::error_code ec;
    // is_regular_file follows links, so a link to a plain file would pass it; the second test
    // catches that. An empty directory passes.
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (!e.is_regular_file(ec) || e.is_symlink(ec)) return false;
    // A directory that could not be opened gives no entries, and the error keeps it from passing
    // for an empty one.
    return !ec;
}

}  // namespace

// Returns 0 when the disk stands under its name. Refusals before the writing return 1 with the
// reason in error; a failure during the writing returns the status of the ProgramEnd and leaves
// error alone. The current directory changes on the way and is set back, so other threads must not
// depend on it meanwhile.
int load_disk_beside(const std::string& directory, const LoadedDisk& disk, std::string& error) {
    std::error_code ec;
    fs::path target = fs::absolute(directory, ec).lexically_normal();
    // "disk/" has an empty last part after normalising. Without this step the neighbour would be
    // "disk/.loading", inside the target, and not "disk.loading" beside it.
    if (target.filename().empty()) target = target.parent_path();
    const fs::path beside = target.parent_path() / (target.filename().string() + ".loading");
    const std::string shown = directory, shown_beside = directory + ".loading";

    DiskLock target_lock;
    // exists follows links, so a link that leads nowhere looks absent; is_symlink makes sure that
    // it is seen and refused.
    if (fs::exists(target, ec) || fs::is_symlink(target, ec)) {
        if (!fs::is_directory(target, ec) || fs::is_symlink(target, ec)) {
            error = shown + " is not a directory; nothing was written";
            return 1;
        }
        // Asked before looking inside, so that a directory another program is working in is
        // refused as in use, whatever it holds. The lock lasts until this function returns.
        if (target_lock.take(target.string()) == DiskLock::Outcome::in_use) {
            error = shown + " is in use by another program; nothing was written";
            return 1;
        }
        // The rename at the end can take the place of an empty directory but not of one with files
        // in it, so a full target is refused before the work starts.
        if (!fs::is_empty(target, ec)) {
            error = fs::exists(target / "TEAMDISK", ec)
                        ? shown + " already holds a team disk; nothing was changed"
                        : shown +
                              " holds other files: load makes a team disk of a new or an "
                              "empty directory; nothing was written";
            return 1;
        }
    }
    // What a load cut off left beside it goes first; anything else of that name is the
    // user's, and stays.
    DiskLock lock;
    if (fs::exists(beside, ec) || fs::is_symlink(beside, ec)) {
        if (!fs::is_directory(beside, ec) || fs::is_symlink(beside, ec) || !only_files(beside)) {
            error =
                shown_beside + " is in the way (it is not what a load left); nothing was written";
            return 1;
        }
        // A load still at work has its directory locked, which tells it from one that was cut off.
        // The files may be removed only after this test.
        if (lock.take(beside.string()) == DiskLock::Outcome::in_use) {
            error = shown_beside + " is in use by another load; nothing was written";
            return 1;
        }
        for (const auto& e : fs::directory_iterator(beside, ec)) fs::remove(e.path(), ec);
        // The removals above do not report their errors one by one; whether the directory is empty
        // now tells if they worked. Old files left in it would otherwise become part of the new
        // disk.
        if (!fs::is_empty(beside, ec)) {
            error = "could not remove what an earlier load left in " + shown_beside;
            return 1;
        }
    } else {
        // Also false when the directory has appeared since the test above, so one made by someone
        // else in the meantime is not used.
        if (!fs::create_directory(beside, ec)) {
            error = "could not create " + shown_beside;
            return 1;
        }
        lock.take(beside.string());
    }

    // Remembered because write_loaded_disk works in the current directory, so this function has to
    // move into the new one.
    const fs::path back = fs::current_path(ec);
    int status = 0;
    try {
        if (!dos::change_directory(beside.string()))
            fatal_error(format_message("could not enter %s", shown_beside.c_str()));
        write_loaded_disk(disk);
        // The commit point: the new disk appears whole under its name, or not at all.
        if (next_write_fault() != WriteFault::none ||
            std::rename(beside.c_str(), target.c_str()) != 0)
            fatal_error(format_message("could not rename %s", shown_beside.c_str()));
        // The process still stands in the directory that was just renamed, so ".." is the parent
        // holding the new name; syncing it makes the rename last.
        if (!dos::change_directory("..") || !dos::sync_directory())
            fatal_error("could not write the directory");
    } catch (const ProgramEnd& end) {
        // An end with status 0 would look like success to the caller although the load broke off,
        // so it becomes 1.
        status = end.status ? end.status : 1;
    }
    // Goes back before the clearing up, so that the process does not stand in the directory being
    // removed. On failure the half-written neighbour goes away, and the next load finds nothing in
    // its way.
    fs::current_path(back, ec);
    if (status != 0) fs::remove_all(beside, ec);
    return status;
}

}  // namespace td
