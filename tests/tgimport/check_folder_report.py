#!/usr/bin/env python3
"""The folder report of the bundled sample in headless Chromium, as a user
goes through it.

Usage: check_folder_report.py TGIMPORT SAMPLE_DIR WORK_DIR

Imports SAMPLE_DIR and writes `tgimport report --out DIR`. In the browser
(every host unresolvable; no page may ask for anything but its own files):
the index lists every group of the document; the search box, the line and
shape filters and a column's sorting do what they say; a sample of links is
clicked through as a mouse does (index to group page, group page to its line,
its other shape and back, line page to a company's group page), each landing
on the page it names. Every 10x10 group page prints on at most 3 A4
landscape pages.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, pdf_pages  # noqa: E402

MAX_PAGES_10X10 = 3


def run(tgimport, *args):
    result = subprocess.run([tgimport] + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        raise SystemExit("tgimport %s failed: %s" % (" ".join(args), result.stderr))
    return result.stdout


def main():
    tgimport, samples, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    document = os.path.join(work, "sample.tgdb")
    folder = os.path.join(work, "report")
    run(tgimport, "import", samples, "--db", document, "--quiet")
    run(tgimport, "report", "--db", document, "--out", folder)
    groups = [line.split("\t") for line in run(tgimport, "groups", "--db", document, "--format", "tsv").splitlines()]
    header, groups = groups[0], groups[1:]
    column = {name: k for k, name in enumerate(header)}
    problems = []

    def check(condition, text):
        if not condition:
            problems.append(text)

    index = "file://" + os.path.join(folder, "index.html")
    with Browser(work) as browser:
        def visible_groups():
            return browser.evaluate("Array.from(document.querySelectorAll('#groups tbody tr'))"
                                    ".filter(r => !r.hidden).map(r => r.querySelector('th a').textContent)")

        def no_requests_but_files():
            others = [url for url in browser.requests() if not url.startswith("file://")]
            check(not others, "%s asked for %s" % (browser.url(), others))

        browser.open(index)
        no_requests_but_files()
        names = visible_groups()
        check(sorted(names) == sorted(g[column["group"]] for g in groups),
              "the index lists %d groups, the document has %d" % (len(names), len(groups)))

        # The search box: group, company and number in any case.
        allstate = sorted(g[column["group"]] for g in groups if g[column["company_number"]] == "86")
        browser.type_text("#search", "ALLSTATE")
        check(sorted(visible_groups()) == allstate, "search 'ALLSTATE' shows %s" % visible_groups())
        browser.evaluate("(() => { const s = document.getElementById('search'); s.value = '';"
                         " s.dispatchEvent(new Event('input')); })()")
        # The line and shape filters together.
        browser.evaluate("(() => { for (const [id, v] of [['line-filter', 'WC'], ['shape-filter', '10x10']]) {"
                         " const e = document.getElementById(id); e.value = v; e.dispatchEvent(new Event('change')); }"
                         " })()")
        expected = sorted(g[column["group"]] for g in groups if g[column["line"]] == "WC" and g[column["shape"]] == "10x10")
        check(sorted(visible_groups()) == expected, "WC and 10x10 show %s, expected %s" % (visible_groups(), expected))
        check(browser.evaluate("document.getElementById('shown').textContent") ==
              "%d of %d" % (len(expected), len(groups)), "the count shown")
        # Sorting by the loss ratio: a click ascending, a second descending, groups without one last.
        heading = browser.evaluate("Array.from(document.querySelectorAll('#groups thead th'))"
                                   ".findIndex(th => th.textContent === 'Loss ratio')")
        for clicks, descending in ((1, False), (2, True)):
            browser.click("#groups thead th", heading)
            shown = browser.evaluate("Array.from(document.querySelectorAll('#groups tbody tr')).filter(r => !r.hidden)"
                                     ".map(r => r.cells[%d].dataset.value)" % heading)
            numbers = [float(v) for v in shown if v != ""]
            check(numbers == sorted(numbers, reverse=descending) and shown[len(numbers):] == [""] * (len(shown) - len(numbers)),
                  "after %d clicks the loss ratios read %s" % (clicks, shown))

        # A sample of links, clicked: every fifth group of the index.
        browser.open(index)
        clicked = 0
        for k in range(0, len(groups), 5):
            browser.open(index)
            name = browser.evaluate("document.querySelectorAll('#groups tbody th a')[%d].textContent" % k)
            browser.click_and_wait("#groups tbody th a", k)
            no_requests_but_files()
            check(browser.evaluate("document.querySelector('section.group').dataset.group") == name,
                  "the link of %s opened %s" % (name, browser.url()))
            # Its line page, a company there, and back to the index.
            browser.click_and_wait("nav.crumbs a", 1)
            check(browser.evaluate("!!document.querySelector('section.line')"), "no line page at %s" % browser.url())
            target = browser.evaluate("document.querySelector('table.companies a').getAttribute('href')")
            browser.click_and_wait("table.companies a")
            check(browser.url().endswith("/" + target), "the company link %s opened %s" % (target, browser.url()))
            check(browser.evaluate("!!document.querySelector('section.group')"), "no group at %s" % browser.url())
            browser.click_and_wait("nav.crumbs a", 0)
            check(browser.url() == index, "All groups opened %s" % browser.url())
            clicked += 4
        # A group's other shape, and the way back.
        browser.open("file://" + os.path.join(folder, "group-2.html"))
        browser.click_and_wait("nav.crumbs a.other-shape")
        check(browser.evaluate("document.querySelector('section.group').dataset.group").endswith("_20x10"),
              "the other shape of group 2 opened %s" % browser.url())

        # Paper: every 10x10 group on at most 3 A4 landscape pages.
        printed = 0
        for group in groups:
            if group[column["shape"]] != "10x10":
                continue
            browser.open("file://" + os.path.join(folder, "group-%s.html" % group[column["id"]]))
            pages = pdf_pages(browser.print_pdf())
            check(pages <= MAX_PAGES_10X10, "%s prints on %d pages" % (group[column["group"]], pages))
            printed += 1

    for problem in problems[:50]:
        print(problem)
    print("%d groups in the index, %d links clicked, %d 10x10 groups printed; %d problems" %
          (len(groups), clicked, printed, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
