// The index page of a folder report.
#include "tgimport/report/IndexPage.h"

#include "tgimport/GroupList.h"
#include "tgimport/report/Html.h"

#include <cmath>
#include <set>

namespace tgimport::report {

namespace {

//! The figure columns: header and decimals shown.
struct FigureColumn {
    const char* szHeader;
    int nDecimals;
};
const FigureColumn kFigureColumns[kIndexFigures] = {
    {"Loss ratio", 2},     {"Earned premium", 0}, {"Reserves held", 0},          {"Survival ratio", 2},
    {"% IBNR", 2},         {"Relative loss ratio", 2}, {"Relative survival ratio", 2},
};

//! A number as the sort reads it: the shortest form that reads back exactly.
std::string sortValue(double d) {
    char szBuffer[32];
    std::snprintf(szBuffer, sizeof szBuffer, "%.17g", d);
    return szBuffer;
}

//! What the search box looks in.
std::string searchText(const IndexRow& row) {
    return lowerAscii(row.strGroup + "\n" + row.strCompanyName + "\n" + row.strParent + "\n" + row.strCompanyNumber);
}

// Filters and sorts the table. The rows are kept in an array, so that a sort
// moves each row once (a fragment) and a filter only sets their hidden flag.
const char* const kScript = R"js(
(function () {
  "use strict";
  var table = document.getElementById("groups"), body = table.tBodies[0];
  var rows = Array.prototype.slice.call(body.rows);
  var search = document.getElementById("search"), line = document.getElementById("line-filter");
  var shape = document.getElementById("shape-filter"), shown = document.getElementById("shown");
  function apply() {
    var q = search.value.trim().toLowerCase(), l = line.value, s = shape.value, n = 0;
    for (var i = 0; i < rows.length; ++i) {
      var r = rows[i], d = r.dataset;
      var ok = (!l || d.line === l) && (!s || d.shape === s) && (!q || d.search.indexOf(q) >= 0);
      r.hidden = !ok;
      n += ok ? 1 : 0;
    }
    shown.textContent = n === rows.length ? String(n) : n + " of " + rows.length;
  }
  function sortBy(th) {
    var k = th.cellIndex, number = th.dataset.type === "number";
    var dir = th.getAttribute("aria-sort") === "ascending" ? -1 : 1;
    var heads = table.tHead.rows[0].cells;
    for (var h = 0; h < heads.length; ++h) heads[h].removeAttribute("aria-sort");
    th.setAttribute("aria-sort", dir > 0 ? "ascending" : "descending");
    var keyed = rows.map(function (r, i) {
      var c = r.cells[k], v = c.hasAttribute("data-value") ? c.getAttribute("data-value") : c.textContent;
      return { key: number ? (v === "" ? NaN : +v) : v.toLowerCase(), row: r, at: i };
    });
    keyed.sort(function (a, b) {
      if (number) {
        var an = isNaN(a.key), bn = isNaN(b.key);
        if (an || bn) return an === bn ? a.at - b.at : an ? 1 : -1;  // empty cells last
        return a.key === b.key ? a.at - b.at : (a.key - b.key) * dir;
      }
      return a.key === b.key ? a.at - b.at : (a.key < b.key ? -dir : dir);
    });
    var fragment = document.createDocumentFragment();
    for (var i = 0; i < keyed.length; ++i) { rows[i] = keyed[i].row; fragment.appendChild(rows[i]); }
    body.appendChild(fragment);
  }
  table.tHead.addEventListener("click", function (e) {
    var th = e.target.closest("th");
    if (th) sortBy(th);
  });
  search.addEventListener("input", apply);
  line.addEventListener("change", apply);
  shape.addEventListener("change", apply);
  apply();
})();
)js";

} // namespace

std::string indexBody(const std::string& strTitle, const std::string& strMeta, const std::vector<IndexLine>& vecLines,
                      const std::vector<IndexRow>& vecRows) {
    bool bParents = false;
    std::set<std::string> setShapes;
    for (const IndexRow& row : vecRows) {
        bParents = bParents || !row.strParent.empty();
        setShapes.insert(row.strShape);
    }
    std::string str = "<header>\n<h1>" + html(strTitle) + "</h1>\n<p class=\"meta\">" + html(strMeta) + "</p>\n";
    if (!vecLines.empty()) {
        str += "<nav class=\"lines\"><h2>Lines of business</h2><ul>\n";
        for (const IndexLine& line : vecLines)
            str += "<li><a href=\"" + html(line.strHref) + "\">" + html(line.strDescription) + " (" + html(line.strCode) +
                   ")</a>: " + std::to_string(line.nGroups) + (line.nGroups == 1 ? " group" : " groups") + "</li>\n";
        str += "</ul></nav>\n";
    }
    str += "</header>\n<section class=\"index\">\n<h2>Groups</h2>\n<div class=\"filters screen-only\">"
           "<label>Search <input id=\"search\" type=\"search\" placeholder=\"group, company or number\" "
           "autocomplete=\"off\"></label> <label>Line <select id=\"line-filter\"><option value=\"\">all</option>";
    for (const IndexLine& line : vecLines)
        str += "<option value=\"" + html(line.strCode) + "\">" + html(line.strCode) + "</option>";
    str += "</select></label> <label>Shape <select id=\"shape-filter\"><option value=\"\">all</option>";
    for (const std::string& strShape : setShapes)
        str += "<option value=\"" + html(strShape) + "\">" + html(strShape) + "</option>";
    str += "</select></label> <span class=\"count\"><span id=\"shown\">" + std::to_string(vecRows.size()) +
           "</span> groups shown; a column's heading sorts by it</span></div>\n";

    // The table: text columns, then the figures.
    str += "<table class=\"index\" id=\"groups\"><thead><tr><th>Group</th><th data-type=\"number\">Number</th>"
           "<th>Company</th>" + std::string(bParents ? "<th>Parent group</th>" : "") + "<th>Line</th><th>Shape</th>";
    for (const FigureColumn& column : kFigureColumns)
        str += "<th data-type=\"number\">" + std::string(column.szHeader) + "</th>";
    str += "</tr></thead><tbody>\n";
    for (const IndexRow& row : vecRows) {
        str += "<tr data-line=\"" + html(row.strLineCode) + "\" data-shape=\"" + html(row.strShape) +
               "\" data-search=\"" + html(searchText(row)) + "\"><th><a href=\"" + html(row.strHref) + "\">" +
               html(row.strGroup) + "</a></th><td data-value=\"" + html(row.strCompanyNumber) + "\">" +
               html(row.strCompanyNumber) + "</td><td class=\"text\">" + html(row.strCompanyName) + "</td>";
        if (bParents)
            str += "<td class=\"text\">" + html(row.strParent) + "</td>";
        str += "<td class=\"text\">" +
               (row.strLineHref.empty() ? html(row.strLineCode)
                                        : "<a href=\"" + html(row.strLineHref) + "\">" + html(row.strLineCode) + "</a>") +
               "</td><td class=\"text\">" + html(row.strShape) + "</td>";
        for (int k = 0; k < kIndexFigures; ++k) {
            const std::optional<double>& d = row.aFigures[k];
            str += d && std::isfinite(*d) ? "<td data-value=\"" + sortValue(*d) + "\">" +
                                                fixed(*d, kFigureColumns[k].nDecimals) + "</td>"
                                          : std::string("<td data-value=\"\"></td>");
        }
        str += "</tr>\n";
    }
    return str + "</tbody></table>\n</section>\n<script>" + kScript + "</script>\n";
}

} // namespace tgimport::report
