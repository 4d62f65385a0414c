"""Headless Chromium driven over the DevTools protocol on a pipe (file
descriptors 3 and 4 of the browser, messages of JSON ended by a NUL byte), so
that a test can load a page, run a script in it, click what a user clicks and
print it, with nothing but the standard library. Every host name is made
unresolvable: a page that asks the network for anything gets nothing."""
import base64
import json
import os
import select
import shutil
import subprocess
import time


class BrowserError(Exception):
    pass


class Browser:
    def __init__(self, work, width=1280, height=900):
        self.profile = os.path.join(work, "browser-profile")
        shutil.rmtree(self.profile, ignore_errors=True)
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()

        def arrange_fds():  # in the child: the pipe ends as descriptors 3 and 4
            read_end, write_end = os.dup(to_browser_read), os.dup(from_browser_write)
            os.dup2(read_end, 3)
            os.dup2(write_end, 4)
            os.set_inheritable(3, True)
            os.set_inheritable(4, True)

        command = ["chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   "--host-resolver-rules=MAP * ~NOTFOUND", "--remote-debugging-pipe",
                   "--window-size=%d,%d" % (width, height), "--user-data-dir=" + self.profile, "about:blank"]
        if os.geteuid() == 0:
            command.append("--no-sandbox")  # Chromium refuses to run as root with its sandbox
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, preexec_fn=arrange_fds, close_fds=False)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.buffer = b""
        self.next_id = 0
        self.events = []  # every event since the last open
        self.seen = 0     # the events wait_for has looked at
        target = self.call("Target.createTarget", {"url": "about:blank"})
        self.session = self.call("Target.attachToTarget", {"targetId": target["targetId"], "flatten": True})["sessionId"]
        self.call("Page.enable", session=True)
        self.call("Network.enable", session=True)

    # --- the protocol ---------------------------------------------------------

    def _send(self, method, params, session):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        return self.next_id

    def _receive(self, timeout):
        deadline = time.time() + timeout
        while b"\0" not in self.buffer:
            left = deadline - time.time()
            if left <= 0 or not select.select([self.from_browser], [], [], left)[0]:
                raise BrowserError("no answer from Chromium within %d s" % timeout)
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise BrowserError("Chromium ended")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=False, timeout=120):
        wanted = self._send(method, params, session)
        while True:
            message = self._receive(timeout)
            if message.get("id") == wanted:
                if "error" in message:
                    raise BrowserError("%s: %s" % (method, message["error"]))
                return message["result"]
            if "method" in message:
                self.events.append(message)

    def wait_for(self, *methods, timeout=120):
        """The first event of one of \\p methods after those an earlier wait looked at."""
        while True:
            while self.seen < len(self.events):
                event = self.events[self.seen]
                self.seen += 1
                if event["method"] in methods:
                    return event
            message = self._receive(timeout)
            if "method" in message:
                self.events.append(message)

    # --- what a test does -----------------------------------------------------

    def open(self, url):
        self.events, self.seen = [], 0
        self.call("Page.navigate", {"url": url}, session=True)
        self.wait_for("Page.loadEventFired")

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, session=True)
        if "exceptionDetails" in result:
            raise BrowserError("%s: %s" % (expression[:80], result["exceptionDetails"]))
        return result["result"].get("value")

    def url(self):
        return self.evaluate("location.href")

    def click(self, selector, index=0):
        """Clicks the middle of the \\p index-th element that \\p selector finds, as a mouse does."""
        box = self.evaluate("""(() => {
            const e = document.querySelectorAll(%s)[%d];
            if (!e) return null;
            e.scrollIntoView({block: "center", inline: "center"});
            const r = e.getBoundingClientRect();
            return {x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width, h: r.height};
        })()""" % (json.dumps(selector), index))
        if not box or not box["w"] or not box["h"]:
            raise BrowserError("nothing to click at %s [%d]" % (selector, index))
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            params = {"type": kind, "x": box["x"], "y": box["y"]}
            if kind != "mouseMoved":
                params.update(button="left", clickCount=1)
            self.call("Input.dispatchMouseEvent", params, session=True)

    def click_and_wait(self, selector, index=0):
        """Clicks a link and waits for the page it opens (or the place in the page it goes to)."""
        self.events, self.seen = [], 0
        self.click(selector, index)
        self.wait_for("Page.loadEventFired", "Page.navigatedWithinDocument")

    def type_text(self, selector, text):
        self.evaluate("document.querySelector(%s).focus()" % json.dumps(selector))
        self.call("Input.insertText", {"text": text}, session=True)

    def requests(self):
        """The addresses the page asked the network layer for since the last open."""
        return [e["params"]["request"]["url"] for e in self.events if e["method"] == "Network.requestWillBeSent"]

    def print_pdf(self):
        """The page printed as the print dialog would (its @page size and margins), as PDF bytes."""
        result = self.call("Page.printToPDF", {"preferCSSPageSize": True, "printBackground": True,
                                               "displayHeaderFooter": False}, session=True)
        return base64.b64decode(result["data"])

    def screenshot(self, path, full_page=False):
        params = {"format": "png"}
        if full_page:
            size = self.call("Page.getLayoutMetrics", session=True)["cssContentSize"]
            params.update(clip={"x": 0, "y": 0, "width": size["width"], "height": size["height"], "scale": 1},
                          captureBeyondViewport=True)
        with open(path, "wb") as f:
            f.write(base64.b64decode(self.call("Page.captureScreenshot", params, session=True)["data"]))

    def close(self):
        try:
            self.call("Browser.close", timeout=20)
        except BrowserError:
            pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def pdf_pages(data):
    """The number of pages of a PDF that Chromium printed (its page tree's count)."""
    import re
    counts = [int(n) for n in re.findall(rb"/Count (\d+)", data)]
    if not data.startswith(b"%PDF") or not counts:
        raise BrowserError("not a PDF")
    return max(counts)
