// The unit rules over a team record and the players it names: every slot test and the
// filling of every unit.
#include "disk/roster.h"
#include "disk/team_file.h"
#include "fuzz_disk.h"
#include "units/unit_definitions.h"
#include "units/unit_fill.h"

using namespace td;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::load_input(fuzz::target("units"), data, size);
    fuzz::run([] {
        load_team(1);
        load_roster();
        for (int unit = 0; unit <= unit_types + 1; ++unit)
            for (int slot = 0; slot <= unit_slots + 1; ++slot) {
                fuzz::keep(static_cast<size_t>(slot_place(slot, unit)));
                for (int place = 0; place <= roster_places + 1; ++place)
                    fuzz::keep(static_cast<size_t>(may_fill_slot(place, slot, unit).entry));
            }
        for (int unit = 1; unit <= unit_types; ++unit) fill_unit(unit);
        fuzz::keep(static_cast<size_t>(count_incomplete_units()));
    });
    return 0;
}
