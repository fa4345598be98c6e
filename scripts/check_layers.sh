#!/usr/bin/env bash
# Each folder of src/ includes only itself and the folders below it, in this order from the
# bottom: prints every include that points upwards and fails when there is one.
cd "$(dirname "$0")/../src" || exit 2
order=(platform screen disk league draft units dupe merge season rosters demo upkeep interchange report app)
grep -rHoE '^#include "[a-z]+/' --include='*.h' --include='*.cpp' . |
    sed -E 's#^\./([a-z]+)/[^:]*:\#include "([a-z]+)/#\1 \2 &#' |
    awk -v order="${order[*]}" '
        BEGIN { n = split(order, o, " "); for (i = 1; i <= n; i++) rank[o[i]] = i }
        !($1 in rank) || !($2 in rank) || rank[$2] > rank[$1] { sub(/^[a-z]+ [a-z]+ \.\//, ""); print "upward: " $0; bad = 1 }
        END { exit bad }'
