#!/usr/bin/python3
"""Reads the running application through the desktop's accessibility bus,
as a screen reader does: a card must carry its state in its description,
and no button may be nameless.

Usage: atspi_cards.py VELMARA_BINARY (under a display and a session bus).
"""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi


def git(cwd, *args, env):
    subprocess.run(["git", *args], cwd=cwd, env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def find_app(name, deadline):
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name.lower() == name:
                return app
        time.sleep(0.2)
    return None


def main():
    binary = sys.argv[1]
    scratch = tempfile.mkdtemp(prefix="velmara-atspi-")
    runtime = os.path.join(scratch, "runtime")
    os.makedirs(runtime, mode=0o700)
    env = dict(os.environ)
    env.update({
        "HOME": scratch,
        "XDG_CONFIG_HOME": os.path.join(scratch, "config"),
        "XDG_DATA_HOME": os.path.join(scratch, "data"),
        "XDG_RUNTIME_DIR": runtime,
        "GIT_CONFIG_NOSYSTEM": "1",
        "GIT_CONFIG_GLOBAL": os.path.join(scratch, "gitconfig"),
        "QT_QPA_PLATFORM": "xcb",
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
    })
    with open(env["GIT_CONFIG_GLOBAL"], "w") as config:
        config.write("[user]\n\tname = T\n\temail = t@example.com\n[init]\n\tdefaultBranch = main\n")

    # A working copy with one commit waiting to be pushed.
    remote = os.path.join(scratch, "remote.git")
    work = os.path.join(scratch, "work")
    git(scratch, "init", "-q", "--bare", remote, env=env)
    git(scratch, "clone", "-q", remote, work, env=env)
    with open(os.path.join(work, "a.txt"), "w") as f:
        f.write("a\n")
    git(work, "add", ".", env=env)
    git(work, "commit", "-qm", "base", env=env)
    git(work, "push", "-q", "origin", "main", env=env)
    with open(os.path.join(work, "a.txt"), "w") as f:
        f.write("b\n")
    git(work, "commit", "-qam", "waiting", env=env)
    subprocess.run([binary, "add", work], env=env, check=True, stdout=subprocess.DEVNULL)

    # Asking for the desktop starts the accessibility bus before the application looks for it.
    pyatspi.Registry.getDesktop(0)
    app_process = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.time() + 60
        app = find_app("velmara", deadline)
        if app is None:
            print("the application never appeared on the accessibility bus")
            return 1
        card = None
        while time.time() < deadline:
            for node in walk(app):
                if node.getRoleName() == "list item" and node.name == "work" and node.description.startswith("푸시 대기"):
                    card = node
                    break
            if card is not None:
                break
            time.sleep(0.3)
        if card is None:
            cards = [(n.name, n.description) for n in walk(app) if n.getRoleName() == "list item"]
            print("no card named 'work' announced its state; cards heard:", cards)
            return 1
        print("card:", card.name, "—", card.description)
        if "푸시 대기 커밋 1개" not in card.description or "브랜치 main" not in card.description:
            print("the card's description lacks its counts or branch")
            return 1
        nameless = [n.getRoleName() for n in walk(app)
                    if n.getRoleName() in ("push button", "toggle button", "text", "entry") and not n.name.strip()
                    and n.getState().contains(pyatspi.STATE_SHOWING)]
        if nameless:
            print("controls without a name:", nameless)
            return 1
        return 0
    finally:
        app_process.terminate()
        try:
            app_process.wait(10)
        except subprocess.TimeoutExpired:
            app_process.kill()


if __name__ == "__main__":
    sys.exit(main())
