#!/usr/bin/env python3
"""The folder report of a file set in headless Chromium, as a user goes
through it.

Usage: check_folder_report.py TGIMPORT SET WORK_DIR [--stride N] [--print-stride N]

SET is a file-set folder or a .tar.xz of one (unpacked into WORK_DIR).
Imports it and writes `tgimport report --out DIR`. Every link of every page
resolves to a file of the folder (and a fragment to an id of its page), and
none leaves the folder. In the browser (every host unresolvable; no page may
ask for anything but its own files): the index lists every group of the
document; the search box, the line and shape filters and a column's sorting
do what they say; a sample of links is clicked through as a mouse does (every
N-th group of the index: index to group page, group page to its line, line
page to a company's group page and back to the index; a group page to its
industry group and its other shape), each landing on the page it names. Every
N-th 10x10 group page (--print-stride; 1: all) prints on at most 3 A4
landscape pages.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tarfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, pdf_pages  # noqa: E402

MAX_PAGES_10X10 = 3


def run(tgimport, *args):
    result = subprocess.run([tgimport] + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        raise SystemExit("tgimport %s failed: %s" % (" ".join(args), result.stderr))
    return result.stdout


def check_every_link(folder, check):
    """Every link of every page of \p folder: a file of the folder, a fragment an id of its page."""
    # (The pages are the report's own HTML: every attribute in double quotes.)
    pages = {}
    for name in os.listdir(folder):
        if name.endswith(".html"):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                text = f.read()
            pages[name] = (re.findall(r'\s(?:href|src)="([^"]*)"', text), set(re.findall(r'\sid="([^"]*)"', text)))
    count = 0
    for name, (hrefs, _) in pages.items():
        for href in hrefs:
            count += 1
            address = urllib.parse.urlsplit(href)
            target = urllib.parse.unquote(address.path) or name
            if address.scheme or address.netloc or "/" in target:
                check(False, "%s links outside the folder: %s" % (name, href))
            elif target not in pages:
                check(False, "%s links to %s, which the folder does not have" % (name, href))
            elif address.fragment and address.fragment not in pages[target][1]:
                check(False, "%s links to %s, which has no id %s" % (name, href, address.fragment))
    return len(pages), count


def file_set(source, work):
    """The folder of the file set \p source: itself, or unpacked from its .tar.xz into \p work."""
    if not source.endswith(".tar.xz"):
        return source
    with tarfile.open(source, "r:xz") as archive:
        names = archive.getnames()
        if any(os.path.isabs(n) or ".." in n.split("/") for n in names):
            raise SystemExit("%s holds a path outside its folder" % source)
        archive.extractall(os.path.join(work, "set"))
    return os.path.join(work, "set", names[0].split("/")[0])


def main():
    options = argparse.ArgumentParser()
    options.add_argument("tgimport")
    options.add_argument("set")
    options.add_argument("work")
    options.add_argument("--stride", type=int, default=5, help="click through every N-th group of the index")
    options.add_argument("--print-stride", type=int, default=1, help="print every N-th 10x10 group")
    arguments = options.parse_args()
    times = [("import, report, every link", time.time())]
    tgimport, work = arguments.tgimport, arguments.work
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    samples = file_set(arguments.set, work)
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

    html_pages, links = check_every_link(folder, check)

    index = "file://" + os.path.join(folder, "index.html")
    times.append(("index: search, filters, sorting", time.time()))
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

        # The search box: group, company, group of companies and number in any case.
        def searched(text):
            q = text.strip().lower()
            fields = ("group", "company_name", "parent_group", "company_number")
            return sorted(g[column["group"]] for g in groups if any(q in g[column[f]].lower() for f in fields))

        queries = ["ALLSTATE", groups[len(groups) // 3][column["company_name"]].upper(),
                   groups[len(groups) // 2][column["company_number"]]]
        queries += [g[column["parent_group"]].upper() for g in groups if g[column["parent_group"]]][:1]
        for query in queries:
            browser.type_text("#search", query)
            check(sorted(visible_groups()) == searched(query), "search '%s' shows %s" % (query, visible_groups()))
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

        times.append(("clicks from the index", time.time()))
        # A sample of links, clicked: every N-th group of the index.
        browser.open(index)
        clicked = 0
        for k in range(0, len(groups), arguments.stride):
            if browser.url() != index:
                browser.open(index)
            name = browser.evaluate("document.querySelectorAll('#groups tbody th a')[%d].textContent" % k)
            browser.click_and_wait("#groups tbody th a", k)
            no_requests_but_files()
            check(browser.evaluate("document.querySelector('section.group').dataset.group") == name,
                  "the link of %s opened %s" % (name, browser.url()))
            # Its line page, a company there, and back to the index.
            browser.click_and_wait("nav.crumbs a", 1)
            check(browser.evaluate("!!document.querySelector('section.line')"), "no line page at %s" % browser.url())
            # The group's company is marked there (the link's fragment: its dot, or its row when it has none).
            number = groups[k][column["company_number"]]
            check(browser.evaluate("(document.querySelector(':target') || {}).id") == "company-" + number,
                  "the line page %s does not mark company %s" % (browser.url(), number))
            target = browser.evaluate("document.querySelector('table.companies a').getAttribute('href')")
            browser.click_and_wait("table.companies a")
            check(browser.url().endswith("/" + target), "the company link %s opened %s" % (target, browser.url()))
            check(browser.evaluate("!!document.querySelector('section.group')"), "no group at %s" % browser.url())
            browser.click_and_wait("nav.crumbs a", 0)
            check(browser.url() == index, "All groups opened %s" % browser.url())
            clicked += 4
        times.append(("other shapes and industry", time.time()))
        # A group's other shape and its industry group.
        for k in range(0, len(groups), arguments.stride * 4):
            group = groups[k]
            browser.open("file://" + os.path.join(folder, "group-%s.html" % group[column["id"]]))
            for selector, wanted in (("nav.crumbs a.other-shape", None), ("nav.crumbs a.industry", "_99200_")):
                if not browser.evaluate("!!document.querySelector('%s')" % selector):
                    continue
                browser.click_and_wait(selector)
                no_requests_but_files()
                shown = browser.evaluate("document.querySelector('section.group').dataset.group")
                name = group[column["group"]]
                if wanted is None:
                    check(shown[:-5] == name[:-5] and shown != name, "the other shape of %s opened %s" % (name, shown))
                else:
                    check(wanted in shown and shown.endswith(name[-5:]), "the industry of %s opened %s" % (name, shown))
                browser.open("file://" + os.path.join(folder, "group-%s.html" % group[column["id"]]))
                clicked += 1
        times.append(("printing", time.time()))
        # Paper: every N-th 10x10 group on at most 3 A4 landscape pages.
        printed = 0
        for group in [g for g in groups if g[column["shape"]] == "10x10"][::arguments.print_stride]:
            browser.open("file://" + os.path.join(folder, "group-%s.html" % group[column["id"]]))
            pages = pdf_pages(browser.print_pdf())
            check(pages <= MAX_PAGES_10X10, "%s prints on %d pages" % (group[column["group"]], pages))
            printed += 1

    times.append(("end", time.time()))
    print("seconds: " + ", ".join("%s %.1f" % (times[k][0], times[k + 1][1] - times[k][1]) for k in range(len(times) - 1)))
    for problem in problems[:50]:
        print(problem)
    print("%d groups in the index, %d links of %d pages resolved, %d clicked, %d 10x10 groups printed; %d problems" %
          (len(groups), links, html_pages, clicked, printed, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
