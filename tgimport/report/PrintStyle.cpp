// The print rules of the report's pages.
#include "tgimport/report/PrintStyle.h"

namespace tgimport::report {

const char* const kPrintStyle = R"css(
@page { size: A4 landscape; margin: 8mm; }
@media print {
  body { margin: 0; font-size: 8px; line-height: 1.15; }
  h1 { font-size: 15px; margin: 0 0 2px; }
  h2 { font-size: 13px; margin: 6px 0 3px; padding-bottom: 2px; }
  h3 { font-size: 11px; margin: 6px 0 2px; }
  h4 { font-size: 9px; margin: 2px 0 1px; }
  p.meta, p.none { margin: 1px 0 3px; }
  table { margin: 1px 0 3px; }
  th, td { padding: 0 4px; }
  .legend-row { margin: 1px 0 3px; font-size: 8px; }
  .pair { gap: 10px; flex-wrap: nowrap; }
  td.factor, .swatch, thead th, tbody th, tr.industry-caption th, svg * {
    -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  svg.chart { width: 360px; height: 175px; }
  .pair.charts svg.chart { width: 360px; height: 175px; }
  nav, .screen-only { display: none; }
  section { break-before: page; }
  header + section { break-before: auto; }
  h2, h3, h4 { break-after: avoid; }
  table, svg, .legend-row, .pair > div, .figure { break-inside: avoid; }
  table.companies, table.index { break-inside: auto; }
  table.companies tr, table.index tr { break-inside: avoid; }
  a { color: inherit; text-decoration: none; }
}
)css";

} // namespace tgimport::report
