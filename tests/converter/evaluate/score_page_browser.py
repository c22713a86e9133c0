#!/usr/bin/env python3
"""Loads a score page in headless Chromium over its DevTools pipe (no library needed), waits
for it, checks that the page logged no error and that the images of its open sections show,
and takes a screenshot. Prints the first paint and the load time after the navigation.

    score_page_browser.py URL SCREENSHOT.png
"""
import base64
import json
import os
import subprocess
import sys
import time

url, screenshot = sys.argv[1], sys.argv[2]
# Chromium reads commands from its fd 3 and answers on fd 4, each message ending in a NUL.
to_browser_r, to_browser_w = os.pipe()
from_browser_r, from_browser_w = os.pipe()


def hand_pipes():
    os.dup2(to_browser_r, 3)
    os.dup2(from_browser_w, 4)


log_path = screenshot + ".chromium.log"
browser = subprocess.Popen(
    ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
     "--remote-debugging-pipe", "--window-size=1400,1000", "--hide-scrollbars",
     "--enable-logging=stderr", "--v=0", "about:blank"],
    pass_fds=(3, 4), preexec_fn=hand_pipes, stdout=subprocess.DEVNULL,
    stderr=open(log_path, "w"))
os.close(to_browser_r)
os.close(from_browser_w)

pending = b""
messages = []
next_id = 0


def send(method, params=None, session=None):
    global next_id
    next_id += 1
    message = {"id": next_id, "method": method, "params": params or {}}
    if session:
        message["sessionId"] = session
    os.write(to_browser_w, json.dumps(message).encode() + b"\0")
    return next_id


def wait_for(wanted, timeout=300):
    global pending
    deadline = time.monotonic() + timeout
    while True:
        while b"\0" in pending:
            raw, pending = pending.split(b"\0", 1)
            message = json.loads(raw)
            message["received"] = time.monotonic()
            messages.append(message)
            if wanted(message):
                return message
        if time.monotonic() > deadline or browser.poll() is not None:
            sys.exit("the browser did not answer in time")
        pending += os.read(from_browser_r, 1 << 20)


def call(method, params=None, session=None):
    asked = send(method, params, session)
    answer = wait_for(lambda m: m.get("id") == asked)
    if "error" in answer:
        sys.exit(f"{method}: {answer['error']}")
    return answer["result"]


def event(name):
    return lambda m: m.get("method") == name


target = call("Target.createTarget", {"url": "about:blank"})["targetId"]
session = call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
for domain in ("Page", "Runtime", "Log"):
    call(domain + ".enable", session=session)
call("Page.setLifecycleEventsEnabled", {"enabled": True}, session=session)

start = time.monotonic()
call("Page.navigate", {"url": url}, session=session)
painted = wait_for(lambda m: m.get("method") == "Page.lifecycleEvent"
                   and m["params"]["name"] == "firstContentfulPaint")
loaded = wait_for(event("Page.loadEventFired"))
print(f"first paint {painted['received'] - start:.2f} s, load {loaded['received'] - start:.2f} s")

# The open sections' pictures: each must have been decoded into an image of its size.
widths = call("Runtime.evaluate", {
    "expression": "Promise.all(Array.from(document.querySelectorAll('details[open] img'))"
                  ".map(i => i.decode().then(() => i.naturalWidth, () => 0)))",
    "awaitPromise": True, "returnByValue": True}, session=session)["result"]["value"]
shot = call("Page.captureScreenshot", {"format": "png"}, session=session)
with open(screenshot, "wb") as out:
    out.write(base64.b64decode(shot["data"]))
try:
    call("Browser.close")
except SystemExit:
    pass
browser.wait(timeout=60)

failures = []
if not widths or 0 in widths:
    failures.append(f"the open section's pictures did not show: widths {widths}")
for m in messages:
    method, params = m.get("method"), m.get("params", {})
    if method == "Runtime.exceptionThrown":
        failures.append("exception: " + json.dumps(params)[:300])
    elif method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
        failures.append("console: " + json.dumps(params)[:300])
    elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
        failures.append("log: " + params["entry"].get("text", "")[:300])
# The same messages as Chromium's own log tags them; its start-up lines are no console lines.
with open(log_path, errors="replace") as log:
    for line in log:
        if ":CONSOLE" in line and ("ERROR:CONSOLE" in line or "Uncaught" in line):
            failures.append("log line: " + line.strip()[:300])
for failure in failures:
    print(failure, file=sys.stderr)
sys.exit(1 if failures else 0)
