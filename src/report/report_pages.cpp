/*
 * Expands the list of makers twice, first as extern declarations and then as addresses for a table
 * that is built on the first call.
 */
#include "report/report_pages.h"

namespace td {

#define TEAMDISK_REPORT_PAGES(maker) extern const ReportPageMaker maker;
#include "report/page_makers.def"
#undef TEAMDISK_REPORT_PAGES

const std::vector<const ReportPageMaker*>& report_page_makers() {
#define TEAMDISK_REPORT_PAGES(maker) &maker,
    static const std::vector<const ReportPageMaker*> makers = {
#include "report/page_makers.def"
    };
#undef TEAMDISK_REPORT_PAGES
    return makers;
}

}  // namespace td
