#!/usr/bin/env python3
"""Renders tgimport's HTML report of the bundled sample in headless Chromium
and checks what the browser drew against the document.

Usage: check_report.py TGIMPORT SAMPLE_DIR WORK_DIR

Imports SAMPLE_DIR, exports it and writes the report of the line WC with
the sections of its groups. The
report must fetch nothing (no address in it; the browser, with every host
unresolvable, loads no resource). The line's peers (the box plot of each age's
factors, the screen table, the look back's histogram) are checked against the
export's screen.csv and lookback.csv, and Mack's tests under each triangle. A copy with a script appended is rendered
and its DOM dumped: the script notes what the browser laid out (each heatmap
cell with its computed colour, the length of each chart path, each scatter
point and its link, the texts of the average rows and of the ultimates). Those
are compared with figures worked out here from the export's triangles.csv and
variables.csv. A screenshot of the report must not be blank, and the
report prints to a PDF of at least a page a section.
"""
import html
import json
import os
import re
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_development import LOSS_TRIANGLES, figures, import_and_export, loss_triangles, read_csv  # noqa: E402

LINE = "WC"
LINE_DESCRIPTION = "D-Workers Compensation"

# Appended to a copy of the report; it writes what the browser laid out into a
# <pre id="report-check"> as JSON.
PROBE = r"""
<script>
(function () {
  const texts = (nodes) => Array.from(nodes, (n) => n.textContent);
  const out = { resources: performance.getEntriesByType("resource").map((e) => e.name), groups: {}, lines: {} };
  for (const section of document.querySelectorAll("section.group")) {
    const group = { triangles: {}, charts: [] };
    for (const block of section.querySelectorAll(".triangle-block")) {
      const cells = Array.from(block.querySelectorAll("table.heatmap td.factor:not(.undefined)"));
      group.triangles[block.dataset.triangle] = {
        heatCells: cells.length,
        colouredCells: cells.filter((td) => {
          const c = getComputedStyle(td).backgroundColor;
          return c !== "rgba(0, 0, 0, 0)" && c !== "rgb(255, 255, 255)" || Math.abs(+td.dataset.deviation) < 0.005;
        }).length,
        volumeWeighted: texts(block.querySelectorAll("table.averages tr.volume-weighted:not(.industry) td")),
        industryVolumeWeighted: texts(block.querySelectorAll("table.averages tr.industry.volume-weighted td")),
        ultimates: texts(block.querySelectorAll("table.chain-ladder td.ultimate")),
        testsZ: texts(block.querySelectorAll(".model-tests table.calendar-year td.z")),
        testsT: texts(block.querySelectorAll(".model-tests table.correlation td.t")),
        testsNone: block.querySelectorAll(".model-tests p.none").length,
        paidLines: Array.from(block.querySelectorAll("svg.paid-chart path.ay-line"), (p) => ({
          year: p.dataset.label, length: p.getTotalLength(),
          points: (p.getAttribute("d").match(/[ML]/g) || []).length })),
      };
    }
    for (const svg of section.querySelectorAll("svg.chart")) {
      const box = svg.getBoundingClientRect();
      group.charts.push({ kind: svg.getAttribute("class"), width: box.width, height: box.height,
                          paths: Array.from(svg.querySelectorAll("path"), (p) => p.getTotalLength()),
                          points: svg.querySelectorAll("circle.ultimate-point").length });
    }
    out.groups[section.dataset.group] = group;
  }
  for (const section of document.querySelectorAll("section.line")) {
    out.lines[section.dataset.line] = {
      points: Array.from(section.querySelectorAll("circle.company-point"), (c) => {
        const box = c.getBoundingClientRect();
        const link = c.closest("a");
        return { company: c.dataset.company, width: box.width, link: link ? link.getAttribute("href") : null };
      }),
      rows: Array.from(section.querySelectorAll("table.companies tbody tr"), (r) => r.dataset.company),
      targets: Array.from(section.querySelectorAll("table.companies a"), (a) =>
        !!document.getElementById(a.getAttribute("href").slice(1))),
    };
  }
  out.peers = {};
  for (const section of document.querySelectorAll("section.peers")) {
    const ages = {};
    for (const panel of section.querySelectorAll("svg.factor-chart g.age-panel")) {
      const dots = Array.from(panel.querySelectorAll("circle.factor-dot:not(.industry)"));
      ages[panel.dataset.age] = { dots: dots.length, marked: dots.filter((c) => c.classList.contains("marked")).length,
                                  drawn: dots.filter((c) => c.getBoundingClientRect().width > 0).length,
                                  box: panel.querySelectorAll("rect.box").length };
    }
    out.peers[section.dataset.line] = {
      ages: ages,
      rows: Array.from(section.querySelectorAll("table.screen-table tbody tr"), (r) => r.dataset.company),
      bins: Array.from(section.querySelectorAll("svg.lookback-chart rect.bin"), (r) => +r.dataset.count),
      binsDrawn: Array.from(section.querySelectorAll("svg.lookback-chart rect.bin"), (r) => r.getBoundingClientRect().height),
    };
  }
  const pre = document.createElement("pre");
  pre.id = "report-check";
  pre.textContent = JSON.stringify(out);
  document.body.appendChild(pre);
})();
</script>
"""


def chromium(work, *args):
    command = ["chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--host-resolver-rules=MAP * ~NOTFOUND", "--user-data-dir=" + os.path.join(work, "profile")]
    if os.geteuid() == 0:
        command.append("--no-sandbox")  # Chromium refuses to run as root with its sandbox
    result = subprocess.run(command + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    if result.returncode != 0:
        raise SystemExit("chromium failed (%d): %s" % (result.returncode, result.stderr.decode()[-2000:]))
    return result.stdout.decode("utf-8")


def png_pixels(path):
    """The RGB(A) pixels of an 8-bit PNG as (width, height, channels, rows of bytes)."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, chunks, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        pos += 12 + length
    width, height, depth, colour = header[:4]
    assert depth == 8 and colour in (2, 6), "unexpected PNG format %r" % (header,)
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def shown_factor(value):
    return "-" if value is None else "%.4f" % value


def shown_number(value):
    """A figure as the tables show it (whole numbers without decimals, others with two; none as a dash)."""
    if value is None:
        return "\u2013"
    if value == int(value) and abs(value) < 1e15:
        return "%.0f" % value
    return "%.2f" % value if abs(value) >= 1 else "%.4g" % value


def main():
    tgimport, samples, work = sys.argv[1:4]
    report = os.path.join(work, "report.html")
    document = os.path.join(work, "sample.tgdb")
    _, export = import_and_export(tgimport, samples, work, ["report", "--line", LINE, "--line-groups", "--db", document, "--out", report])
    problems = []

    # Nothing to fetch: no address, no script, no external style or image.
    text = open(report, encoding="utf-8").read()
    for pattern in (r"https?:", r"<script", r"<link", r"<img", r"<iframe", r"url\(", r"@import", r"src="):
        if re.search(pattern, text, re.IGNORECASE):
            problems.append("the report holds %r" % pattern)

    # Render a copy with the probe and read back what it found.
    probe = os.path.join(work, "probe.html")
    with open(probe, "w", encoding="utf-8") as f:
        f.write(text.replace("</body>", PROBE + "</body>"))
    dom = chromium(work, "--dump-dom", "file://" + probe)
    found = re.search(r'<pre id="report-check">(.*?)</pre>', dom, re.S)
    if not found:
        raise SystemExit("the probe left no result in the DOM")
    seen = json.loads(html.unescape(found.group(1)))
    if seen["resources"]:
        problems.append("the browser loaded %s" % seen["resources"])

    # The figures of the document, worked out here from the export.
    triangles, developments_of = loss_triangles(export)
    variables = {}
    for row in read_csv(os.path.join(export, "variables.csv")):
        variables.setdefault(row["group"], {})[row["name"]] = row["value"]
    line_groups = sorted(g for g, v in variables.items() if v.get("Line of Business") == LINE_DESCRIPTION)
    industry = {v.get("Dimensions"): g for g, v in variables.items()
                if v.get("Company Number") == "99200" and v.get("Line of Business") == LINE_DESCRIPTION}

    if sorted(seen["groups"]) != line_groups:
        problems.append("sections %s, expected %s" % (sorted(seen["groups"]), line_groups))
    checked_cells = checked_paths = checked_tests = 0
    for group in line_groups:
        shown = seen["groups"].get(group, {"triangles": {}, "charts": []})
        for name in LOSS_TRIANGLES:
            if (group, name) not in triangles:
                continue
            rows = triangles[(group, name)]
            links, ultimates = figures(rows, developments_of[(group, name)])
            t = shown["triangles"].get(name)
            if t is None:
                problems.append("%s has no block for %s" % (group, name))
                continue
            # A heatmap cell for every defined factor whose column has a volume-weighted average.
            # (A cell that no row filled is None: no factor from or to it.)
            expected_cells = sum(1 for y in rows for j in range(len(rows[y]) - 1)
                                 if rows[y][j] not in (None, 0) and rows[y][j + 1] is not None
                                 and links[j]["volume_weighted"] not in (None, 0))
            if t["heatCells"] != expected_cells or t["colouredCells"] != expected_cells:
                problems.append("%s %s: %d heatmap cells (%d coloured), expected %d" %
                                (group, name, t["heatCells"], t["colouredCells"], expected_cells))
            checked_cells += t["heatCells"]
            expected_vw = [shown_factor(link["volume_weighted"]) for link in links]
            if t["volumeWeighted"] != expected_vw:
                problems.append("%s %s: volume-weighted %s, expected %s" % (group, name, t["volumeWeighted"], expected_vw))
            expected_ultimates = [shown_number(ultimates[y]["ultimate"]) for y in sorted(ultimates)]
            if t["ultimates"] != expected_ultimates:
                problems.append("%s %s: ultimates %s, expected %s" % (group, name, t["ultimates"], expected_ultimates))
            other = industry.get(variables[group].get("Dimensions"))
            if other and other != group:
                other_links, _ = figures(triangles[(other, name)], developments_of[(other, name)])
                expected_other = [shown_factor(link["volume_weighted"]) for link in other_links]
                if t["industryVolumeWeighted"] != expected_other:
                    problems.append("%s %s: industry volume-weighted %s, expected %s" %
                                    (group, name, t["industryVolumeWeighted"], expected_other))
            elif t["industryVolumeWeighted"]:
                problems.append("%s %s: an industry beside the industry itself" % (group, name))
            # Mack's tests under every loss triangle: Z and T, or why not.
            if len(t["testsZ"]) + len(t["testsT"]) + t["testsNone"] != 2:
                problems.append("%s %s: Mack's tests %r %r (%d without)" % (group, name, t["testsZ"], t["testsT"], t["testsNone"]))
            checked_tests += 1
            if name == "PL(C)":
                # One line per accident year through each of its cells, drawn with a length unless it is one point.
                lines = {p["year"]: p for p in t["paidLines"]}
                for y, row in rows.items():
                    line = lines.get(str(y))
                    points = sum(1 for cell in row if cell is not None)
                    if points == 0:  # a year without a filled cell draws no line
                        if line is not None:
                            problems.append("%s paid chart, %d: a line for no filled cell" % (group, y))
                        continue
                    if line is None or line["points"] != points or (points > 1 and not line["length"] > 0):
                        problems.append("%s paid chart, %d: %r for %d cells" % (group, y, line, points))
                    checked_paths += 1
                years_drawn = sum(1 for row in rows.values() if any(cell is not None for cell in row))
                if len(lines) != years_drawn:
                    problems.append("%s paid chart: %d lines for %d years" % (group, len(lines), years_drawn))
        # The loss ratios and the paid lines once; per loss triangle the reserve
        # range (a point per accident year) and the methods' reserves.
        kinds = sorted(c["kind"] for c in shown["charts"])
        blocks = len(shown["triangles"])
        expected_kinds = sorted(["chart lr-chart", "chart paid-chart"] +
                                ["chart methods-chart", "chart range-chart"] * blocks)
        if kinds != expected_kinds:
            problems.append("%s charts %s" % (group, kinds))
        for chart in shown["charts"]:
            drawn = chart["points"] if chart["kind"] == "chart range-chart" else chart["paths"]
            if not (chart["width"] > 100 and chart["height"] > 100) or not drawn:
                problems.append("%s: chart %s not drawn: %r" % (group, chart["kind"], chart))

    # The line page: a row per company, a linked point per company with both relative ratios.
    companies = {}
    for group in line_groups:
        v = variables[group]
        companies[v["Company Number"]] = "Relative Loss Ratio" in v and "Relative Survival Ratio" in v
    shown_line = seen["lines"].get(LINE)
    if shown_line is None:
        problems.append("no line section")
    else:
        if sorted(shown_line["rows"]) != sorted(companies):
            problems.append("line rows %s, expected %s" % (shown_line["rows"], sorted(companies)))
        plotted = sorted(p["company"] for p in shown_line["points"])
        if plotted != sorted(c for c, both in companies.items() if both):
            problems.append("scatter points %s, companies %s" % (plotted, companies))
        for point in shown_line["points"]:
            if not point["link"] or not point["width"] > 0:
                problems.append("scatter point %r not drawn or not linked" % point)
        if not shown_line["targets"] or not all(shown_line["targets"]):
            problems.append("company links without their section: %s" % shown_line["targets"])

    # The line's peers: a dot per company with a factor at each age (the export's
    # screen.csv), none marked (the report holds the whole line), a box
    # per age, and the look back's bins holding every company with a distance
    # (lookback.csv).
    screen_rows = [r for r in read_csv(os.path.join(export, "screen.csv"))
                   if r["line"] == LINE and r["shape"] == "10x10" and r["company_number"] != "99200"]
    look_rows = [r for r in read_csv(os.path.join(export, "lookback.csv"))
                 if r["line"] == LINE and r["shape"] == "10x10" and r["method"] == "chain-ladder"]
    peers = seen["peers"].get(LINE)
    checked_dots = 0
    if peers is None:
        problems.append("no peers section")
    else:
        for age, panel in peers["ages"].items():
            column = "factor_" + age.replace("-", "_")
            expected = sum(1 for r in screen_rows if r[column] != "")
            if panel["dots"] != expected or panel["marked"] != 0 or panel["drawn"] != expected or panel["box"] != (1 if expected else 0):
                problems.append("box plot %s: %r, expected %d dots" % (age, panel, expected))
            checked_dots += panel["dots"]
        if len(peers["ages"]) != 9:
            problems.append("box plot of %d ages" % len(peers["ages"]))
        if sorted(peers["rows"]) != sorted([r["company_number"] for r in screen_rows] + ["99200"]):
            problems.append("screen rows %s" % peers["rows"])
        with_distance = sum(1 for r in look_rows if r["distance"] != "")
        if sum(peers["bins"]) != with_distance or len(peers["bins"]) != 10:
            problems.append("look-back bins %s for %d companies" % (peers["bins"], with_distance))
        if any((count > 0) != (height > 0) for count, height in zip(peers["bins"], peers["binsDrawn"])):
            problems.append("look-back bins drawn %s for %s" % (peers["binsDrawn"], peers["bins"]))

    # A screenshot that is not blank: many colours, a good share of pixels not white.
    shot = os.path.join(work, "report.png")
    chromium(work, "--window-size=1280,1600", "--hide-scrollbars", "--screenshot=" + shot, "file://" + report)
    width, height, channels, rows = png_pixels(shot)
    colours, ink = set(), 0
    for row in rows[::4]:
        for x in range(0, width * channels, channels * 4):
            pixel = row[x:x + 3]
            colours.add(pixel)
            ink += pixel != b"\xff\xff\xff"
    samples_taken = len(rows[::4]) * len(range(0, width * channels, channels * 4))
    if len(colours) < 50 or ink < samples_taken * 0.03:
        problems.append("the screenshot looks blank: %d colours, %d of %d samples not white" %
                        (len(colours), ink, samples_taken))

    # Printed: a PDF with at least a page for each section.
    pdf = os.path.join(work, "report.pdf")
    chromium(work, "--no-pdf-header-footer", "--print-to-pdf=" + pdf, "file://" + report)
    data = open(pdf, "rb").read()
    pages = max([int(n) for n in re.findall(rb"/Count (\d+)", data)] or [0])
    if not data.startswith(b"%PDF") or pages < len(seen["groups"]) + len(seen["lines"]):
        problems.append("the printed report has %d pages for %d sections" %
                        (pages, len(seen["groups"]) + len(seen["lines"])))

    for problem in problems[:50]:
        print(problem)
    print("%d sections, %d heatmap cells, %d paid lines, %d scatter points, %d tests, %d box-plot dots checked; "
          "screenshot %dx%d with %d colours; %d pages printed; %d problems" %
          (len(seen["groups"]), checked_cells, checked_paths, len(shown_line["points"]) if shown_line else 0,
           checked_tests, checked_dots, width, height, len(colours), pages, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
