#!/usr/bin/python3
"""Display tests of the print-time dialogs: a dialog of the plug-in's templates and texts shown
through GTK by printtimedialogs_display_fixture under the test's own Xvfb display, D-Bus session
(so the AT-SPI bus is the test's own) and home, read and played through AT-SPI.
Usage: dialog_display_tests.py <bin folder> <case>.  Without Xvfb the case is skipped (exit 77);
under CI (CI=true) a display that cannot start fails."""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
FAILED = 3  # the inside's answer for a failed case, apart from a display that did not start
CASES = ("passcode", "german", "accounting", "warning", "lengths")
SOURCE = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", ".."))


class StackHome:
    """HOME, the XDG folders and TLM_ROOT of the display stack in a fresh temporary folder."""

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="tlm-dialog-display-")
        home = os.path.join(self.dir, "home")
        runtime = os.path.join(self.dir, "runtime")
        os.mkdir(home, 0o700)
        os.mkdir(runtime, 0o700)
        self.env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_RUNTIME_DIR=runtime, TLM_ROOT=os.path.join(self.dir, "root"))
        return self

    def __exit__(self, *failure):
        shutil.rmtree(self.dir, ignore_errors=True)
        return False


def outer(bin_dir, case):
    missing = [tool for tool in ("xvfb-run", "Xvfb", "dbus-run-session", "xauth") if not shutil.which(tool)]
    if missing:
        print("display test %s skipped: %s not installed (tools/setup.sh installs it)" % (case, ", ".join(missing)))
        return 1 if os.environ.get("CI") == "true" else SKIP
    with StackHome() as home:
        for attempt in range(3):
            server = random.randint(100, 30000)
            command = ["xvfb-run", "-a", "-n", str(server), "-s", "-screen 0 1024x768x24 -nolisten tcp -noreset",
                       "dbus-run-session", "--", sys.executable, os.path.abspath(__file__), "--inside", bin_dir, case]
            try:
                done = subprocess.run(command, env=home.env, timeout=90)
            except subprocess.TimeoutExpired:
                print("display test %s: no end within 90 s" % case)
                return 1
            if done.returncode in (0, FAILED):
                return 0 if done.returncode == 0 else 1
            print("display test %s: the display or its session did not start (%d), attempt %d" %
                  (case, done.returncode, attempt + 1))
    print("display test %s: no display could be started" % case)
    return 1 if os.environ.get("CI") == "true" else SKIP


class Dialog:
    """The fixture showing one dialog, and its widgets on the AT-SPI bus."""

    def __init__(self, bin_dir, which, library=None, args=()):
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        self.Atspi = Atspi
        env = dict(os.environ, GTK_THEME="Adwaita", G_DEBUG="fatal-criticals")
        env.pop("NO_AT_BRIDGE", None)
        os.makedirs(env["TLM_ROOT"], exist_ok=True)
        command = [os.path.join(bin_dir, "printtimedialogs_display_fixture"), which] + \
            ([library] if library else []) + list(args)
        self.process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, text=True)
        self.app = self.wait(self.find_app, "the dialog's program on the AT-SPI bus")
        self.frame = self.wait(lambda: self.app.get_child_at_index(0) if self.app.get_child_count() else None,
                               "the dialog's window")

    def find_app(self):
        desktop = self.Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def wait(self, probe, what, seconds=20):
        end = time.time() + seconds
        while time.time() < end:
            if self.process.poll() is not None:
                raise AssertionError("the program ended (%d) while waiting for %s" % (self.process.returncode, what))
            try:
                found = probe()
            except Exception:  # a node that went while it was read
                found = None
            if found:
                return found
            time.sleep(0.05)
        raise AssertionError("no %s within %d s" % (what, seconds))

    def by_id(self, node, wanted, depth=0):
        if node is None or depth > 25:
            return None
        if node.get_accessible_id() == wanted:
            return node
        for i in range(node.get_child_count()):
            found = self.by_id(node.get_child_at_index(i), wanted, depth + 1)
            if found:
                return found
        return None

    def control(self, ident):
        return self.wait(lambda: self.by_id(self.frame, str(ident)), "control %s" % ident)

    def name(self, ident):
        return self.control(ident).get_name()

    def text(self, ident):
        node = self.control(ident).get_text_iface()
        return node.get_text(0, node.get_character_count())

    def length(self, ident):
        return self.control(ident).get_text_iface().get_character_count()

    def has(self, ident, state):
        return self.control(ident).get_state_set().contains(state)

    def sensitive(self, ident):
        return self.has(ident, self.Atspi.StateType.SENSITIVE)

    def checked(self, ident):
        return self.has(ident, self.Atspi.StateType.CHECKED)

    def type(self, ident, text):
        self.control(ident).get_editable_text_iface().insert_text(self.length(ident), text, len(text))

    def click(self, ident):
        self.control(ident).get_action_iface().do_action(0)

    def until(self, probe, what):
        self.wait(lambda: probe() or None, what)

    def answer(self):
        out, _ = self.process.communicate(timeout=20)
        return out.splitlines()


def expect(actual, wanted, what):
    if actual != wanted:
        raise AssertionError("%s: %r, not %r" % (what, actual, wanted))


def case_passcode(bin_dir):
    d = Dialog(bin_dir, "passcode")
    expect(d.frame.get_name(), "Secure Print", "the caption")
    for ident, wanted in ((1016, "Passcode:"), (1018, "Confirm Passcode:"), (1020, "User Name:"), (1023, "(4 Digits)"),
                          (1024, "(4 Digits)"), (1, "OK"), (2, "Cancel")):
        expect(d.name(ident), wanted, "control %d" % ident)
    if not d.name(1022).startswith("Note:"):
        raise AssertionError("the note reads %r" % d.name(1022))
    expect(d.text(1021), "anna", "the user name")
    expect(d.sensitive(1), False, "OK before a passcode")
    d.type(1017, "12a3")
    d.until(lambda: d.length(1017) == 3, "three digits of four typed (the letter refused)")
    d.type(1017, "45")
    d.until(lambda: d.length(1017) == 4, "the passcode at its limit")
    d.type(1019, "1234")
    d.until(lambda: d.sensitive(1), "OK with two equal passcodes")
    d.click(1)
    expect(d.answer(), ["ok passcode 1234"], "the answer")


def english_text(ident, *numbers):
    """The English text `ident` of the driver's text table, its %d filled in with `numbers`."""
    with open(os.path.join(SOURCE, "data", "text", "en-us", "tlmtxt.tsv"), encoding="utf-8") as table:
        for line in table:
            cells = line.rstrip("\n").split("\t")
            if len(cells) >= 2 and cells[0] == str(ident):
                return cells[1] % numbers
    raise AssertionError("no text %d in the table" % ident)


def passcode_lengths(model_file):
    """The shortest and longest secure-print passcode a sample model's capabilities give."""
    import xml.etree.ElementTree as ElementTree
    for node in ElementTree.parse(os.path.join(SOURCE, "data", "products", *model_file)).iter("job-password"):
        if node.get("type") == "range":
            return int(node.find("lower-bound").text), int(node.find("upper-bound").text)
    raise AssertionError("no passcode lengths in %s" % "/".join(model_file))


def case_lengths(bin_dir):
    # The lengths of a sample model whose passcode is not of one length: the hint gives both.
    shortest, longest = passcode_lengths(("QKBD", "V5.0", "QKBD", "Model33.vcdl"))
    if shortest == longest:
        raise AssertionError("the sample model's passcode has one length: %d" % shortest)
    d = Dialog(bin_dir, "passcode-lengths", args=(str(shortest), str(longest)))
    hint = english_text(11295, shortest, longest)
    for ident in (1023, 1024):
        expect(d.name(ident), hint, "the length hint of control %d" % ident)
    digits = "9317619284020000"[:longest + 1]
    d.type(1017, digits)
    d.until(lambda: d.length(1017) == longest, "the passcode at its longest, the digit beyond refused")
    d.type(1019, digits[:shortest - 1])
    d.until(lambda: d.length(1019) == shortest - 1, "a confirmation one short of the shortest")
    d.control(1017).get_editable_text_iface().delete_text(shortest - 1, longest)
    d.until(lambda: d.length(1017) == shortest - 1, "the passcode one short of the shortest")
    d.until(lambda: d.sensitive(1), "OK with two equal passcodes")
    d.click(1)  # too short: warned about, the dialog stays
    d.type(1017, digits[shortest - 1:longest])
    d.type(1019, digits[shortest - 1:longest])
    d.until(lambda: d.length(1019) == longest, "the confirmation at its longest")
    d.until(lambda: d.sensitive(1), "OK with two equal passcodes")
    d.click(1)
    expect(d.answer(), ["box %s: %s" % (english_text(10107), english_text(11299, shortest, longest)),
                        "ok passcode " + digits[:longest]], "the answer")


def case_german(bin_dir):
    d = Dialog(bin_dir, "passcode", "libtlmtxtKq_de.so")
    expect(d.frame.get_name(), "Vertraulicher Druck", "the caption")
    for ident, wanted in ((1016, "Kennwort:"), (1018, "Kennwort best\u00e4tigen:"), (1020, "Benutzername:"),
                          (1023, "(4 Ziffern)"), (1, "OK"), (2, "Abbrechen")):
        expect(d.name(ident), wanted, "control %d" % ident)
    d.click(2)
    expect(d.answer(), ["box Vertraulicher Druck abgebrochen: Ohne Kennwort kann der vertrauliche Druckauftrag "
                        "nicht gedruckt werden und wird abgebrochen.", "cancelled passcode "], "the answer")


def case_accounting(bin_dir):
    d = Dialog(bin_dir, "accounting")
    expect(d.frame.get_name(), "Job Accounting", "the caption")
    for ident, wanted in ((1000, "User ID:"), (1007, "Account ID:"), (1003, "Charge to:"), (1, "OK"), (2, "Cancel"),
                          (1006, "Help")):
        expect(d.name(ident), wanted, "control %d" % ident)
    expect(d.name(1002), "The user", "the stored choice")
    expect(d.sensitive(1), False, "OK before a user id")
    d.type(1001, "anna?")
    d.until(lambda: d.text(1001) == "anna", "the user id, its question mark refused")
    d.until(lambda: d.sensitive(1), "OK with a user id")
    d.click(1)
    expect(d.answer(), ["ok user anna choice 1"], "the answer")


def case_warning(bin_dir):
    d = Dialog(bin_dir, "warning")
    expect(d.frame.get_name(), "Adobe Reader 9 has no printing setting for this printer", "the caption")
    body = d.name(2000)
    expect(body.count("\n\n"), 2, "the three paragraphs of the body")
    for ident, wanted in ((2007, "Fix (Recommended)"), (2005, "Print anyway"),
                          (2004, "Print anyway and ask again next time"), (2006, "Do Not Show This Again"), (1, "OK")):
        expect(d.name(ident), wanted, "control %d" % ident)
    expect(d.checked(2007), True, "Fix chosen at first")
    d.click(2005)
    d.until(lambda: d.checked(2005) and not d.checked(2007), "the second way chosen alone")
    d.click(2006)
    d.until(lambda: d.checked(2006), "the box ticked")
    d.click(1)
    expect(d.answer(), ["ok fix 0 again 0"], "the answer")


def inside(bin_dir, case):
    try:
        globals()["case_" + case](bin_dir)
    except AssertionError as failure:
        print("display test %s failed: %s" % (case, failure))
        return FAILED
    print("display test %s passed" % case)
    return 0


def main(argv):
    if len(argv) >= 4 and argv[1] == "--inside":
        return inside(argv[2], argv[3])
    if len(argv) != 3 or argv[2] not in CASES:
        print("usage: dialog_display_tests.py <bin folder> <%s>" % "|".join(CASES))
        return 2
    return outer(argv[1], argv[2])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
