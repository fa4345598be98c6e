// Fills the vacant slots of a unit with the best players of the roster, so that a team
// can be made ready to play without choosing every slot by hand.
#pragma once

namespace td {

// Fills every vacant slot of the unit type (1..13) of the current team record from the
// roster records, which must be loaded. Filled slots stay as they are; a slot no
// remaining player may take stays vacant.
//
// Units 1..8: slot by slot, the player who passes may_fill_slot with the highest rating
// on the qualifying entry; roster order breaks a tie.
// Units 9..13: the specialty slots (K: KO, KA, KB; P: PA, PB; OA, OB: OA, OB, OC; TA, TB:
// TA, TB, TC) with a player of the matching specialty, the earlier code first, and the
// slots named by a position (WR, TE, HB, FB, QB, LT and RT, LG and RG, C, DE, DT, LB, ML,
// CB, FS, SS; the holder H with a quarterback) with a player of that position by rating,
// matched so that as many of these slots as the roster allows get such a player; then
// what is still vacant with the best player left whose position suits the slot's kind
// (a back, receiver or defensive back for a returner's slot, one of the same group for a
// slot named by a position: receivers and backs, the line, the defensive line,
// linebackers, defensive backs; a punter for K, a kicker for P), matched the same way;
// last, with any player left, in roster order, kickers and punters only when no one else
// is left.
void fill_unit(int unit);

}  // namespace td
