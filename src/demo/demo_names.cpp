/*
 * Two constant name lists are kept private to this translation unit and handed out as read-only
 * spans, so callers see a length and elements but not the arrays. make_player in demo_players.cpp
 * takes one entry from each list by a drawn index and turns it into capitals before storing it.
 * First and last name are drawn independently and no pair is checked against those already used,
 * so two players of a pool can share a full name.
 */
#include "demo/demo_names.h"

namespace td {

namespace {

// Each entry must fit the ten-character first-name field; "Maximilian" and "Montgomery" fill it
// exactly. The draw is an index into this list, so inserting, removing or reordering entries gives
// the same seed different names. A name entered twice would come up twice as often.
constexpr const char* first_names[] = {
    "Aaron",   "Adam",   "Alan",     "Albert",  "Alex",       "Andre",    "Andrew",   "Anthony",
    "Antonio", "Arthur", "Barry",    "Ben",     "Bernard",    "Bill",     "Billy",    "Bob",
    "Bobby",   "Brad",   "Brandon",  "Brian",   "Bruce",      "Bryan",    "Calvin",   "Carl",
    "Carlos",  "Cedric", "Charles",  "Chris",   "Chuck",      "Clarence", "Clay",     "Cornelius",
    "Craig",   "Curtis", "Dale",     "Dan",     "Daniel",     "Darnell",  "Darryl",   "Dave",
    "David",   "Dennis", "Derek",    "Derrick", "Don",        "Donald",   "Doug",     "Douglas",
    "Dwayne",  "Dwight", "Earl",     "Eddie",   "Edward",     "Eric",     "Eugene",   "Frank",
    "Fred",    "Gary",   "Gene",     "George",  "Gerald",     "Glenn",    "Greg",     "Harold",
    "Harry",   "Henry",  "Howard",   "Jack",    "Jacob",      "James",    "Jason",    "Jeff",
    "Jerome",  "Jerry",  "Jim",      "Jimmy",   "Joe",        "John",     "Johnny",   "Jon",
    "Jose",    "Joseph", "Juan",     "Keith",   "Ken",        "Kenneth",  "Kevin",    "Kurt",
    "Lamar",   "Larry",  "Lawrence", "Lee",     "Leon",       "Leroy",    "Louis",    "Marcus",
    "Mark",    "Marvin", "Matt",     "Maurice", "Maximilian", "Michael",  "Mike",     "Montgomery",
    "Nate",    "Neil",   "Nick",     "Otis",    "Pat",        "Patrick",  "Paul",     "Pete",
    "Phil",    "Ralph",  "Randy",    "Ray",     "Reggie",     "Ricky",    "Rob",      "Robert",
    "Rod",     "Rodney", "Roger",    "Ron",     "Roy",        "Russell",  "Sam",      "Scott",
    "Sean",    "Stan",   "Steve",    "Steven",  "Terrell",    "Terry",    "Thaddeus", "Thomas",
    "Tim",     "Todd",   "Tom",      "Tony",    "Tyrone",     "Vernon",   "Victor",   "Vince",
    "Wade",    "Walter", "Wayne",    "Will",    "William",    "Willie",
};

// The limit here is 14 characters, which "Christopherson" reaches. Keep to plain ASCII letters,
// since make_player capitalises byte by byte with toupper. Some entries, such as "Scott" and
// "Montgomery", are also first names, so a player may be called SCOTT SCOTT.
constexpr const char* last_names[] = {
    "Abernathy",      "Adams",     "Alexander",   "Allen",         "Alvarez",
    "Anderson",       "Armstrong", "Bailey",      "Baker",         "Barnes",
    "Bell",           "Bennett",   "Blankenship", "Boyd",          "Bradley",
    "Breckenridge",   "Brooks",    "Brown",       "Bryant",        "Burns",
    "Butler",         "Campbell",  "Carter",      "Castillo",      "Christiansen",
    "Christopherson", "Clark",     "Cole",        "Coleman",       "Collins",
    "Cook",           "Cooper",    "Cox",         "Crawford",      "Cunningham",
    "Daniels",        "Davis",     "Diaz",        "Dixon",         "Dunn",
    "Edwards",        "Elliott",   "Ellis",       "Evans",         "Featherstone",
    "Ferguson",       "Fisher",    "Fitzgerald",  "Flores",        "Ford",
    "Foster",         "Freeman",   "Gardner",     "Garcia",        "Gibson",
    "Gonzalez",       "Gordon",    "Graham",      "Grant",         "Gray",
    "Green",          "Griffin",   "Gunderson",   "Hall",          "Hamilton",
    "Hansen",         "Harris",    "Harrison",    "Hart",          "Hawkins",
    "Hayes",          "Henderson", "Henry",       "Hernandez",     "Hicks",
    "Higginbotham",   "Hill",      "Hoffman",     "Hollingsworth", "Holmes",
    "Howard",         "Hughes",    "Hunt",        "Hunter",        "Jackson",
    "James",          "Jenkins",   "Johnson",     "Jones",         "Jordan",
    "Kelly",          "Kennedy",   "King",        "Knight",        "Kowalski",
    "Lewis",          "Long",      "Lopez",       "Marshall",      "Martin",
    "Martinez",       "Mason",     "McDonald",    "Meyer",         "Miller",
    "Mills",          "Mitchell",  "Montgomery",  "Moore",         "Morgan",
    "Morris",         "Murphy",    "Murray",      "Myers",         "Nelson",
    "Nichols",        "Olson",     "Owens",       "Palmer",        "Parker",
    "Patterson",      "Payne",     "Perry",       "Peters",        "Peterson",
    "Phillips",       "Pierce",    "Porter",      "Powell",        "Price",
    "Ramirez",        "Reed",      "Reynolds",    "Rice",          "Richardson",
    "Rivera",         "Roberts",   "Robinson",    "Rodriguez",     "Rogers",
    "Ross",           "Russell",   "Ryan",        "Sanders",       "Schmidt",
    "Scott",          "Shaw",      "Simmons",     "Simpson",       "Smith",
    "Snyder",         "Spencer",   "Stephens",    "Stewart",       "Stone",
    "Stubblefield",   "Sullivan",  "Szymanski",   "Taylor",        "Thomas",
    "Thompson",       "Torres",    "Tucker",      "Turner",        "Vanlandingham",
    "Wagner",         "Walker",    "Wallace",     "Ward",          "Warren",
    "Washington",     "Watson",    "Weaver",      "Webb",          "Wells",
    "West",           "White",     "Williams",    "Wilson",        "Wojciechowski",
    "Wood",           "Woods",     "Worthington", "Wright",        "Young",
};

}  // namespace

// The span takes its length from the array's type, so a new name needs no count changed elsewhere.
// The list must not become empty, because make_player draws an index below its size and reads that
// entry at once.
std::span<const char* const> demo_first_names() {
    return first_names;
}
// The array has static storage, so the returned span and the pointers in it stay valid for the
// whole run and the caller frees nothing.
std::span<const char* const> demo_last_names() {
    return last_names;
}

}  // namespace td
