// teamdisk-util demo: a complete team disk with a league, teams and a player pool.
#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "demo/demo_disk.h"
#include "disk/disk_files.h"

namespace td::util {

namespace {

struct DemoOptions {
    std::string directory;
    std::string number = "1001";
    uint64_t seed = 1;
    bool seed_given = false;
    int players = demo_default_players;
};

// Without --seed, the disk number less 1000: each disk number makes other players, so
// that two demo disks bring each other new names in a merge, and disk 1001 stays the
// disk of seed 1.
uint64_t default_seed(int number) {
    return static_cast<uint64_t>(number - lowest_disk_number);
}

// A seed is a plain unsigned decimal number; "-1" must not wrap round to a huge one.
std::string check_seed(const std::string& text) {
    const bool digits = !text.empty() && text.size() <= 19 &&
                        text.find_first_not_of("0123456789") == std::string::npos;
    return digits ? "" : "the seed must be a whole number of at most 19 digits";
}

int demo_disk(const DemoOptions& o) {
    const int number = std::stoi(o.number);
    // The directory is made first, so that it stays locked from blank disk to full one.
    if (!make_directory(o.directory)) return 1;
    DemoSummary made;
    const int status = with_disk_locked(o.directory, [&] {
        if (const int blank = make_blank_disk(o.directory, number); blank != 0) return blank;
        const uint64_t seed = o.seed_given ? o.seed : default_seed(number);
        return run_on_disk(o.directory, [&] { made = fill_demo_disk({seed, o.players}); });
    });
    if (status != 0) return status;
    std::printf(
        "demo team disk %d made in %s: %d teams, %d players (%d on rosters, %d free agents)\n",
        number, o.directory.c_str(), made.teams, made.players, made.drafted,
        made.players - made.drafted);
    return 0;
}

}  // namespace

void add_demo_command(CLI::App& app) {
    auto options = std::make_shared<DemoOptions>();
    CLI::App* cmd = app.add_subcommand("demo", "make DIR a demo team disk with players to draft");
    cmd->footer(
        "Makes DIR a complete team disk: the Grand Gridiron League of two conferences of four "
        "divisions of four teams, with a season's standings; a pool of synthetic players with "
        "positions, ratings, specialties, rating columns (RPKCOL), last season's statistics "
        "(ST_ files) and locators; every team drafted to 30-36 players (two quarterbacks, a "
        "kicker and a punter among them) with the rest left as free agents; and the twenty sort "
        "indexes. The same seed always gives the same files; without --seed it is the disk "
        "number less 1000, so that demo disks of different numbers hold different players.\n\n"
        "The pool must hold at least 960 players (the 30 core players of each of the 32 teams) "
        "and at most 1449 (the pool's capacity); below 960 the command refuses. DIR is made when "
        "it does not exist; a directory that already holds a team disk is left alone.\n\nExit "
        "status 0 when the disk was made; 1 when DIR holds a team disk already, cannot be made "
        "or written, or is in use by another program; 2 for a bad argument.\n");
    cmd->add_option("DIR", options->directory, "the directory of the new disk")->required();
    cmd->add_option("--number", options->number, "the disk number, 1000 to 2999")
        ->check(CLI::Validator(check_disk_number, "NNNN"))
        ->capture_default_str();
    CLI::Option* seed =
        cmd->add_option("--seed", options->seed,
                        "the seed the disk is made from (default: the disk number less 1000)")
            ->check(CLI::Validator(check_seed, "N"));
    cmd->add_option("--players", options->players, "players in the pool, 960 to 1449")
        ->check(CLI::Range(demo_fewest_players, demo_most_players))
        ->capture_default_str();
    cmd->callback([options, seed] {
        options->seed_given = seed->count() > 0;
        exit_status = demo_disk(*options);
    });
}

}  // namespace td::util
