#!/usr/bin/python3
"""Display tests of tlmfaxbook's GTK front end: the program on a fixture book under its own Xvfb
display, its own D-Bus session (so the AT-SPI bus is the test's own) and its own home, read and
driven through AT-SPI.  Usage: display_tests.py <bin folder> <artefact folder> <case>.  Without Xvfb
the case is skipped (exit 77) with a message; under CI (CI=true) a display that cannot start
fails."""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
CASES = ("names", "tree", "flow", "hebrew", "paste", "start", "drop", "nesting", "csv", "size", "convert", "pulse", "help",
         "keys", "columns", "cancel", "launch")


FAILED = 3  # the inside's answer for a failed case, apart from a display that did not start
# What the desktop's own start of a phonebook file needs (GLib's gio, shared-mime-info, xdg-utils).
LAUNCH_TOOLS = ("gio", "update-mime-database", "xdg-mime")


class StackHome:
    """The display stack's own home: xvfb-run, the D-Bus session, the AT-SPI bus, dconf and the
    program run with HOME, the XDG folders and TLM_ROOT in a fresh temporary folder, removed at
    the end, so that none of them writes to the caller's (~/.cache/dconf, ~/.cache/at-spi)."""

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="tlm-display-home-")
        home = os.path.join(self.dir, "home")
        runtime = os.path.join(self.dir, "runtime")
        os.mkdir(home, 0o700)
        os.mkdir(runtime, 0o700)  # the private folder XDG_RUNTIME_DIR must be
        self.env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_RUNTIME_DIR=runtime, TLM_ROOT=os.path.join(self.dir, "root"))
        return self

    def __exit__(self, *failure):
        shutil.rmtree(self.dir, ignore_errors=True)
        return False


def outer(bin_dir, artefacts, case):
    tools = ("xvfb-run", "Xvfb", "dbus-run-session", "xauth") + (LAUNCH_TOOLS if case == "launch" else ())
    missing = [tool for tool in tools if not shutil.which(tool)]
    if missing:
        print("display test %s skipped: %s not installed (tools/setup.sh installs it)" % (case, ", ".join(missing)))
        return 1 if os.environ.get("CI") == "true" else SKIP
    with StackHome() as home:
        return run_stack(bin_dir, artefacts, case, home.env)


def run_stack(bin_dir, artefacts, case, env):
    for attempt in range(3):
        # -a from a random number: a display of its own even when other tests start theirs at
        # once; the D-Bus session is the program's and AT-SPI's own. -noreset: the server stays
        # up when its last client leaves (the AT-SPI bus launcher's short visit would otherwise
        # reset it under the program's first connection).
        server = random.randint(100, 30000)
        command = ["xvfb-run", "-a", "-n", str(server), "-s", "-screen 0 1024x768x24 -nolisten tcp -noreset",
                   "dbus-run-session", "--", sys.executable, os.path.abspath(__file__), "--inside", bin_dir, artefacts,
                   case]
        try:
            done = subprocess.run(command, env=env, timeout=90)
        except subprocess.TimeoutExpired:
            print("display test %s: no end within 90 s" % case)
            return 1
        if done.returncode in (0, FAILED):
            return 0 if done.returncode == 0 else 1
        print("display test %s: the display or its session did not start (%d), attempt %d" %
              (case, done.returncode, attempt + 1))
    print("display test %s: no display could be started" % case)
    return 1 if os.environ.get("CI") == "true" else SKIP


class Session:
    """A temporary root, a fixture book and the running program."""

    def __init__(self, bin_dir, artefacts):
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        self.Atspi = Atspi
        self.bin = bin_dir
        self.artefacts = artefacts
        self.dir = tempfile.mkdtemp(prefix="tlm-display-")
        # HOME and the XDG folders are the display stack's own (StackHome); the root is the case's.
        self.env = dict(os.environ, TLM_ROOT=os.path.join(self.dir, "root"), GTK_THEME="Adwaita",
                        # A critical of GTK is a fault of the front end: the program stops there.
                        G_DEBUG="fatal-criticals")
        self.env.pop("NO_AT_BRIDGE", None)
        # Only GTK's and fontconfig's own allocations that live until the end are not reported; the
        # file's path quoted, as the sanitizers end an option's value at a blank.
        suppressions = 'suppressions="%s"' % os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")
        self.env["LSAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("LSAN_OPTIONS", ""), suppressions,
                                                          "print_suppressions=0"]))
        self.transcript = os.path.join(self.dir, "transcript.txt")
        self.process = None

    def fixture(self, *args):
        subprocess.run([os.path.join(self.bin, "faxbook_display_fixture")] + list(args), env=self.env, check=True,
                       stdout=subprocess.PIPE if args[0] == "flow" else None)

    def book(self, name="book.tpb", entries=("Anna=0711 1", "Bob=0711 2", "Carla=0711 3")):
        path = os.path.join(self.dir, name)
        self.fixture("book", path, *entries)
        return path

    def language(self, code):
        os.makedirs(self.env["TLM_ROOT"], exist_ok=True)
        with open(os.path.join(self.env["TLM_ROOT"], "profile.ini"), "w") as profile:
            profile.write("[locale]\nui_language = %d\n" % code)

    def start(self, *args, shown=True):
        env = dict(self.env, TLM_FAXBOOK_TRANSCRIPT=self.transcript)
        self.process = subprocess.Popen([os.path.join(self.bin, "tlmfaxbook")] + list(args), env=env)
        self.app = self.wait(lambda: self.find_app(), "the program on the AT-SPI bus")
        if not shown:  # a prompt of the window's start comes before the window
            return None
        self.main = self.wait(lambda: self.by_id(self.app, "103/0"), "the main window")
        return self.main

    def find_app(self):
        desktop = self.Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def wait(self, probe, what, seconds=15):
        end = time.time() + seconds
        while time.time() < end:
            if self.process and self.process.poll() is not None:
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
        if node.get_role_name() in ("table", "tree table"):  # its cells carry no ids
            return None
        for i in range(node.get_child_count()):
            found = self.by_id(node.get_child_at_index(i), wanted, depth + 1)
            if found:
                return found
        return None

    def control(self, wanted):
        return self.wait(lambda: self.by_id(self.app, wanted), "control " + wanted)

    def sensitive(self, node):
        return node.get_state_set().contains(self.Atspi.StateType.SENSITIVE)

    def click(self, node):
        node.get_action_iface().do_action(0)

    def lines(self):
        with open(self.transcript, encoding="utf-8") as f:
            return f.read().splitlines()

    def last(self, prefix):
        found = [line for line in self.lines() if line.startswith(prefix)]
        return found[-1] if found else ""

    def menu_state(self):
        """The menu as the screen shows it, in the transcript's form."""
        bar = self.control("103/1")
        items = []
        for i in range(bar.get_child_count()):
            popup = bar.get_child_at_index(i)
            for j in range(popup.get_child_count()):
                item = popup.get_child_at_index(j)
                ident = item.get_accessible_id() or ""
                if ident.startswith("103/"):
                    items.append(ident[4:] + ("" if self.sensitive(item) else "-"))
        return "menu " + " ".join(items)

    def screenshot(self, name):
        import gi
        gi.require_version("Gdk", "3.0")
        from gi.repository import Gdk
        root = Gdk.get_default_root_window()
        shot = Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), root.get_height())
        os.makedirs(self.artefacts, exist_ok=True)
        shot.savev(os.path.join(self.artefacts, name), "png", [], [])

    def text_of(self, node):
        text = node.get_text_iface()
        return text.get_text(0, text.get_character_count())

    def exit(self):
        # The menu is opened first: an item of a menu never shown would be activated through a
        # grab on a window that does not exist yet (GTK's accessibility says so with a critical).
        exit_item = self.control("103/32778")
        self.control("103/1").get_selection_iface().select_child(0)
        self.wait(lambda: exit_item.get_state_set().contains(self.Atspi.StateType.SHOWING), "the open File menu")
        self.click(exit_item)
        code = self.process.wait(timeout=15)
        assert code == 0, "the program ended with %d" % code

    def close(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def find_role(node, role, depth=0):
    if node is None or depth > 20:
        return None
    if node.get_role_name() == role:
        return node
    for i in range(node.get_child_count()):
        found = find_role(node.get_child_at_index(i), role, depth + 1)
        if found:
            return found
    return None


def expect(condition, message):
    if not condition:
        raise AssertionError(message)


NAMED_ROLES = ("push button", "toggle button", "check box", "radio button", "label", "dialog", "frame", "window",
               "menu", "menu item", "page tab", "table column header")


def unnamed(s, node, path="", depth=0):
    """The shown buttons, labels and windows below the node that have no name."""
    if node is None or depth > 30:
        return []
    role = node.get_role_name()
    here = "%s/%s[%s]" % (path, role, node.get_accessible_id() or "")
    found = []
    states = node.get_state_set()
    if role in NAMED_ROLES and states.contains(s.Atspi.StateType.SHOWING) and not (node.get_name() or "").strip():
        found.append(here)
    if role in ("table", "tree table"):  # the cells are the rows' texts; the headers count
        table = node.get_table_iface()
        for c in range(table.get_n_columns()):
            header = table.get_column_header(c)
            shown = header is not None and header.get_state_set().contains(s.Atspi.StateType.SHOWING)
            if shown and not (header.get_name() or "").strip():
                found.append(here + "/column %d" % c)
        return found
    for i in range(node.get_child_count()):
        found += unnamed(s, node.get_child_at_index(i), here, depth + 1)
    return found


def case_names(s):
    """The main window and every dialog (entry and group, new and properties, the members to add,
    the CSV import and export, About): each shown button, label and window has a name that
    assistive tools read, and a screenshot of each is kept."""
    book = s.book(entries=("Anna=0711 1", "Bob=0711 2", "Carla=0711 3", "Team="))
    main = s.start("-f", book)
    table = s.control("103/1045")
    s.wait(lambda: table.get_table_iface().get_n_rows() == 4, "four rows")

    def check(window, shot):
        node = s.control(window)
        s.wait(lambda: node.get_state_set().contains(s.Atspi.StateType.SHOWING), window + " shown")
        time.sleep(0.3)  # drawn before the screenshot
        s.screenshot(shot)
        missing = unnamed(s, node)
        expect(not missing, "%s: without a name: %s" % (window, ", ".join(missing)))

    def menu(command, popup=0):
        s.control("103/1").get_selection_iface().select_child(popup)
        item = s.control("103/%d" % command)
        s.wait(lambda: item.get_state_set().contains(s.Atspi.StateType.SHOWING), "the open menu")
        s.click(item)

    def row_of(name):
        cells = table.get_table_iface()
        for r in range(cells.get_n_rows()):
            if (cells.get_accessible_at(r, 0).get_name() or "") == name:
                return r
        raise AssertionError("no row %s" % name)

    def close(window, button="2"):
        s.click(s.control("%s/%s" % (window.split("/")[0], button)))
        s.wait(lambda: s.by_id(s.app, window) is None, window + " closed")

    check("103/0", "names-main.png")
    s.click(s.control("103/1398"))
    check("186/0", "names-new-entry.png")
    close("186/0")
    table.get_table_iface().add_row_selection(0)
    properties = s.control("103/1397")
    s.wait(lambda: s.sensitive(properties), "Properties enabled")
    s.click(properties)
    check("186/0", "names-entry-properties.png")
    close("186/0")
    s.click(s.control("103/1399"))
    check("190/0", "names-new-group.png")
    s.click(s.control("190/1046"))
    check("191/0", "names-add-members.png")
    close("191/0")
    close("190/0")
    table.get_table_iface().remove_row_selection(0)
    table.get_table_iface().add_row_selection(row_of("[Team]"))
    s.wait(lambda: s.sensitive(properties), "Properties of the group enabled")
    s.click(properties)
    check("190/0", "names-group-properties.png")
    close("190/0")
    for command, shot in ((32777, "names-import.png"), (32772, "names-export.png")):
        menu(command)
        check("156/0", shot)
        close("156/0")
    menu(32784, popup=2)
    check("100/0", "names-about.png")
    about = s.control("100/0")
    caption = s.last("text 100/0 #458 ")[len("text 100/0 #458 "):]
    expect(caption and about.get_name() == caption, "the About box's caption: %r" % about.get_name())
    texts = {control: s.control("100/%d" % control).get_name() for control in (135, 1286, 1288, 1395)}
    expect(all(text.strip() for text in texts.values()), "every text of the About box: %r" % texts)
    expect(re.search(r" \d+\.\d+\.\d+\.\d+$", texts[1286]), "the program's version: %r" % texts[1286])
    expect(re.search(r"\d{4}-\d{4}", texts[1288]), "the copyright's years: %r" % texts[1288])
    expect(find_role(about, "icon") is None and find_role(about, "image") is None, "no image without its file")
    close("100/0", "1")
    s.exit()


def case_tree(s):
    """Six columns, four buttons and the menu as the presenters set it: after open, after a
    selection, and at a read-only start."""
    book = s.book()
    s.start("-f", book)
    table = s.control("103/1045")
    s.wait(lambda: table.get_table_iface().get_n_rows() == 3, "three rows")
    expect(table.get_table_iface().get_n_columns() == 6, "the list has six columns")
    ids = (1397, 1398, 1399, 1400)
    buttons = [s.control("103/%d" % c) for c in ids]
    said = [s.last("enable 103/%d " % c).endswith(" on") for c in ids]
    expect([s.sensitive(b) for b in buttons] == said, "buttons after open as the presenters set them: %r" % said)
    expect(s.menu_state() == s.last("menu "), "menu after open: %s / %s" % (s.menu_state(), s.last("menu ")))
    s.screenshot("tree-open.png")
    table.get_table_iface().add_row_selection(1)
    s.wait(lambda: s.sensitive(buttons[0]), "Properties enabled by a selection")
    expect(s.sensitive(buttons[3]), "Delete enabled by a selection")
    try:
        s.wait(lambda: s.menu_state() == s.last("menu ") and "32779 " in s.menu_state(), "menu after a selection", 3)
    except AssertionError:
        raise AssertionError("menu after a selection: %s on the screen, %s set" % (s.menu_state(), s.last("menu ")))
    s.exit()
    s.close()
    s.__init__(s.bin, s.artefacts)
    book = s.book()
    s.start("-f", book, "-^", "1")
    s.control("103/1045")
    s.wait(lambda: s.menu_state() == s.last("menu "), "menu of a read-only start")
    expect("32781-" in s.menu_state() and "32777-" in s.menu_state(), "no new entry or import read-only")
    buttons = [s.control("103/%d" % c) for c in (1398, 1399)]
    expect(not any(s.sensitive(b) for b in buttons), "no new entry or group buttons read-only")
    s.exit()


def case_flow(s):
    """Search, select, open the properties and Cancel: the transcript of the scripted port."""
    book = s.book()
    expected = subprocess.run([os.path.join(s.bin, "faxbook_display_fixture"), "flow", book, "C", "Carla"],
                              env=s.env, check=True, stdout=subprocess.PIPE, text=True).stdout.splitlines()
    s.start("-f", book)
    search = s.control("103/1027")
    search.get_editable_text_iface().insert_text(0, "C", 1)
    table = s.control("103/1045")
    s.wait(lambda: s.last("rows 1045").startswith("rows 1045 Carla"), "the filtered rows")
    table.get_table_iface().add_row_selection(0)
    properties = s.control("103/1397")
    s.wait(lambda: s.sensitive(properties), "Properties enabled")
    s.click(properties)
    cancel = s.control("186/2")
    s.click(cancel)
    s.wait(lambda: len(s.lines()) >= len(expected), "the whole flow in the transcript")
    got = s.lines()[:len(expected)]
    for i, (a, b) in enumerate(zip(got, expected)):
        expect(a == b, "line %d: %r on the desktop, %r scripted" % (i + 1, a, b))
    s.exit()


def shown_left_to_right(s, cell):
    """Whether a cell's characters stand on the screen in their typed order, left to right (the
    marks of a left-to-right isolate around them aside)."""
    text = cell.get_text_iface()
    n = text.get_character_count()
    value = text.get_text(0, n)
    first = 1 if value.startswith("\u2066") else 0
    last = n - 2 if value.endswith("\u2069") else n - 1
    boxes = [text.get_character_extents(i, s.Atspi.CoordType.SCREEN) for i in range(first, last + 1)]
    # A value cut short by its column's width shows an ellipsis where the rest would be.
    xs = [box.x for box in boxes if box.width > 0]
    return len(xs) >= 3 and all(a < b for a, b in zip(xs, xs[1:]))


def case_hebrew(s):
    """A Hebrew text catalogue turns the windows right to left; numbers, addresses and mailboxes
    still read as typed; a Hebrew name is kept."""
    s.language(0x040D)
    book = s.book(entries=("Anna=0711 1", "Bob=+49 (711) 3", "Carla=0711 3"))
    s.start("-f", book)
    table = s.control("103/1045")
    s.wait(lambda: table.get_table_iface().get_n_rows() == 3, "three rows")
    faxes = {}
    for row in range(3):
        cell = table.get_table_iface().get_accessible_at(row, 1)
        faxes[s.text_of(cell).strip("\u2066\u2069")] = cell
    expect(sorted(faxes) == ["+49 (711) 3", "0711 1", "0711 3"], "the fax numbers as typed: %r" % sorted(faxes))
    for number, cell in faxes.items():
        expect(shown_left_to_right(s, cell), "%r stands left to right on the screen" % number)
        expect(s.text_of(cell) == "\u2066" + number + "\u2069", "%r is a left-to-right isolate" % s.text_of(cell))
    expect(s.last("direction") == "direction rtl", "the presenters chose right to left")
    search = s.control("103/1027")
    attributes = search.get_text_iface().get_default_attributes()
    expect(attributes.get("direction") == "rtl", "the search box is right to left: %r" % attributes.get("direction"))
    s.screenshot("hebrew.png")
    s.click(s.control("103/1398"))
    name = s.control("186/1226")
    hebrew = "\u05e9\u05e8\u05d4"
    name.get_editable_text_iface().insert_text(0, hebrew, len(hebrew.encode()))
    s.wait(lambda: s.text_of(name) == hebrew, "the Hebrew name in the field")
    expect(s.text_of(name) == hebrew, "the Hebrew name is kept")
    s.click(s.control("186/2"))
    s.exit()


def case_paste(s):
    """A paste of refused characters into the fax field is refused at once, with a bell; OK
    without a name shows the warning over the entry dialog."""
    book = s.book()
    s.start("-f", book)
    s.click(s.control("103/1398"))
    name = s.control("186/1226")
    fax = s.control("186/1227")
    name.get_editable_text_iface().insert_text(0, "12ab", 4)
    s.wait(lambda: s.text_of(name) == "12ab", "the name typed")
    name.get_editable_text_iface().copy_text(0, 4)
    fax.get_editable_text_iface().paste_text(0)
    s.wait(lambda: s.text_of(fax) == "12", "the paste without its letters")
    expect(any(line == "beep 4294967295" for line in s.lines()), "the refusal is heard")
    expect(s.text_of(fax) == "12", "only the digits went in")
    # OK without a name: the warning dialog over the entry dialog, which stays open.
    name.get_editable_text_iface().delete_text(0, 4)
    s.wait(lambda: s.text_of(name) == "", "the name emptied")
    s.click(s.control("186/1"))
    warning = s.control("187/0")
    s.click(s.wait(lambda: find_role(warning, "push button"), "the warning's close button"))
    s.wait(lambda: s.by_id(s.app, "187/0") is None, "the warning closed")
    expect(s.last("dialog ") == "dialog Required Field|Enter a name.", "the warning: %r" % s.last("dialog "))
    expect(s.by_id(s.app, "186/0") is not None, "the entry dialog stays open")
    s.click(s.control("186/2"))
    s.exit()


def case_start(s):
    """Started as the file-type registration starts it: -f and a path with blanks and a quote."""
    book = s.book("Anna's book (2).tpb")
    main = s.start("-f", book)
    s.wait(lambda: "Anna's book (2).tpb" in main.get_name(), "the book's name in the title")
    table = s.control("103/1045")
    s.wait(lambda: table.get_table_iface().get_n_rows() == 3, "the book's rows")
    s.exit()


def drag(s, uris, to):
    """Drags the URIs from a window of this process onto the point `to` with the pointer."""
    import gi
    gi.require_version("Gtk", "3.0")
    from gi.repository import GLib, Gtk
    source = Gtk.Window()
    source.move(700, 100)
    source.set_default_size(120, 120)
    box = Gtk.EventBox()
    source.add(box)
    from gi.repository import Gdk
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
    box.drag_source_add_uri_targets()
    box.connect("drag-data-get", lambda widget, context, data, info, time: data.set_uris(uris))
    source.show_all()
    steps = [(760, 160, "b1p")] + [(760 - i * 46, 160 + i * 4, "abs") for i in range(1, 11)] + [(to[0], to[1], "abs"),
                                                                                               (to[0], to[1], "b1r")]
    state = {"left": list(steps), "after": 20}

    def step():
        if state["left"]:
            x, y, kind = state["left"].pop(0)
            s.Atspi.generate_mouse_event(x, y, kind)
            return True
        state["after"] -= 1
        if state["after"] > 0:
            return True
        Gtk.main_quit()
        return False

    GLib.timeout_add(500, lambda: GLib.timeout_add(40, step) and False)
    Gtk.main()
    source.destroy()
    while Gtk.events_pending():
        Gtk.main_iteration()


def case_drop(s):
    """A drop of two files opens nothing; a drop of one opens it."""
    book = s.book()
    other = s.book("other.tpb", ("Dora=0711 4",))
    main = s.start("-f", book)
    s.control("103/1045")
    uris = ["file://" + book, "file://" + other]
    drag(s, uris, (300, 200))
    time.sleep(0.5)
    expect("book.tpb" in main.get_name() and "other" not in main.get_name(), "a drop of two files opened nothing")
    drag(s, ["file://" + other], (300, 200))
    s.wait(lambda: "other.tpb" in main.get_name(), "the one dropped book opened")
    s.exit()


def case_nesting(s):
    """Main window, group, add members and the entry view nested; the new group at the end."""
    book = s.book()
    s.start("-f", book)
    s.control("103/1045")
    s.click(s.control("103/1399"))
    name = s.control("190/1259")
    s.click(s.control("190/1046"))
    entries = s.control("191/1279")
    s.wait(lambda: entries.get_table_iface().get_n_rows() == 3, "the book's entries to choose from")
    entries.get_table_iface().add_row_selection(1)
    properties = s.control("191/1283")
    s.wait(lambda: s.sensitive(properties), "the entry's properties enabled")
    s.click(properties)
    viewed = s.control("186/1226")
    s.wait(lambda: s.text_of(viewed) == "Bob", "the entry shown")
    expect(not viewed.get_state_set().contains(s.Atspi.StateType.EDITABLE), "the entry is shown read-only")
    s.click(s.control("186/2"))
    s.wait(lambda: s.by_id(s.app, "186/0") is None, "the entry view closed")
    s.click(s.control("191/1046"))
    s.wait(lambda: s.last("rows 1280").startswith("rows 1280 Bob"), "Bob chosen")
    s.click(s.control("191/1"))
    s.wait(lambda: s.last("rows 1262").startswith("rows 1262 Bob"), "Bob a member")
    name.get_editable_text_iface().insert_text(0, "Team|", 5)
    s.wait(lambda: s.text_of(name) == "Team", "the name without the record separator")
    s.click(s.control("190/1"))
    s.wait(lambda: "[Team]" in s.last("rows 1045"), "the new group in the main list")
    s.exit()


def case_csv(s):
    """An export through the CSV dialog writes the book's rows to the file named."""
    book = s.book()
    s.start("-f", book)
    s.control("103/1045")
    s.control("103/1").get_selection_iface().select_child(0)
    export = s.control("103/32772")
    s.wait(lambda: export.get_state_set().contains(s.Atspi.StateType.SHOWING), "the open File menu")
    s.click(export)
    target = os.path.join(s.dir, "out.csv")
    path = s.control("156/1210")
    path.get_editable_text_iface().insert_text(0, target, len(target.encode()))
    s.click(s.control("156/1"))
    s.wait(lambda: s.last("end csv") == "end csv 1", "the dialog ended with OK")
    with open(target, encoding="utf-8") as written:
        lines = written.read().splitlines()
    expect(lines[:3] == ["Anna,0711 1,,,,", "Bob,0711 2,,,,", "Carla,0711 3,,,,"], "the rows written: %r" % lines)
    s.exit()


def label_texts(node, depth=0):
    if node is None or depth > 15:
        return []
    found = [node.get_name()] if node.get_role_name() == "label" else []
    for i in range(node.get_child_count()):
        found += label_texts(node.get_child_at_index(i), depth + 1)
    return found


def case_cancel(s):
    """A long import (new records, then duplicates that each read the whole book): its progress
    window comes, counts while the main window answers, and its Cancel stops the import; the
    message says how many records came in and how many were not read, and the book keeps them."""
    kept = ["K%03d=0711 %d" % (i, i) for i in range(300)]
    book = s.book("book.tpb", kept)
    source = os.path.join(s.dir, "long.csv")
    duplicates = 20000
    with open(source, "w", encoding="utf-8", newline="") as f:
        f.write("".join("New %d,0722 %d,,,,\r\n" % (i, i) for i in range(10)))
        f.write("K299,0711 299,,,,\r\n" * duplicates)
    main = s.start("-f", book)
    table = s.control("103/1045")
    s.wait(lambda: table.get_table_iface().get_n_rows() == 300, "the book's rows")
    s.control("103/1").get_selection_iface().select_child(0)
    item = s.control("103/32777")
    s.wait(lambda: item.get_state_set().contains(s.Atspi.StateType.SHOWING), "the open File menu")
    s.click(item)
    path = s.control("156/1210")
    path.get_editable_text_iface().insert_text(0, source, len(source.encode()))
    s.click(s.control("156/1"))
    cancel = s.control("0/2")
    expect(cancel.get_role_name() == "push button" and cancel.get_name() == "Cancel",
           "the progress window's Cancel: %r %r" % (cancel.get_role_name(), cancel.get_name()))
    expect(s.control("0/0").get_name() == "Import Phonebook", "the progress window's title")
    count = s.control("0/3")
    importing = lambda: "progress end" not in s.lines()
    # Meanwhile the program answers at once and the count moves on.
    first = count.get_name()
    slowest = 0
    for _ in range(10):
        asked = time.time()
        main.get_component_iface().get_extents(s.Atspi.CoordType.SCREEN)
        table.get_table_iface().get_n_rows()
        slowest = max(slowest, time.time() - asked)
        time.sleep(0.05)
    expect(slowest < 0.5, "the window answered within %.2f s" % slowest)
    s.wait(lambda: count.get_name() != first, "the count moving on from %r" % first, 10)
    expect(count.get_name().endswith(" records read"), "the count: %r" % count.get_name())
    expect(not unnamed(s, s.control("0/0")), "the progress window's widgets have names")
    time.sleep(0.2)
    s.screenshot("cancel-importing.png")
    expect(importing(), "the import was still running before Cancel")
    pressed = time.time()
    s.click(cancel)
    message = s.control("187/0")
    took = time.time() - pressed
    shown = " ".join(label_texts(message))
    expect("progress cancel" in s.lines(), "the cancel noted")
    found = re.search(r"The import was cancelled: 10 records were imported and (\d+) were not read", shown)
    read = int(found.group(1)) if found else -1
    expect("The import was cancelled: 10 records were imported and " in shown, "the message: %r" % shown)
    expect(0 < read < duplicates, "records not read: %d" % read)
    print("cancel: the message came %.2f s after Cancel, %d records not read" % (took, read))
    expect(took < 5, "the import stopped within %.2f s of Cancel" % took)
    s.screenshot("cancel-message.png")
    s.click(find_role(message, "push button"))
    s.wait(lambda: s.last("end csv") == "end csv 1", "the dialog ended with OK")
    s.wait(lambda: table.get_table_iface().get_n_rows() == 310, "the book with the ten new records", 30)
    expect(s.by_id(s.app, "0/0") is None, "the progress window is gone")
    s.exit()


def case_size(s):
    """The size kept from the last run is the size the window starts with, never below its
    smallest size (580 x 362)."""
    book = s.book()
    for stored, shown in (((700, 450), (700, 450)), ((300, 200), (580, 362))):
        s.fixture("size", str(stored[0]), str(stored[1]))
        if os.path.exists(s.transcript):
            os.remove(s.transcript)
        main = s.start("-f", book)
        size = lambda: (main.get_component_iface().get_size().x, main.get_component_iface().get_size().y)
        s.wait(lambda: size() == shown, "the window at %r (it is %r)" % (shown, size()))
        kept = (max(stored[0], 549), max(stored[1], 239))  # the presenters' own smallest size
        expect(s.last("size ") == "size %dx%d" % kept, "the presenters' size: %r" % s.last("size "))
        s.exit()


def title_widths(titles):
    """The width GTK itself gives a list's column header to show each title whole."""
    import gi
    gi.require_version("Gtk", "3.0")
    from gi.repository import Gtk
    os.environ["GTK_THEME"] = "Adwaita"
    window = Gtk.OffscreenWindow()
    view = Gtk.TreeView()
    window.add(view)
    widths = []
    for title in titles:
        column = Gtk.TreeViewColumn(title, Gtk.CellRendererText(), text=0)
        view.append_column(column)
        widths.append(column.get_button().get_preferred_width()[1])
    window.destroy()
    return widths


def case_columns(s):
    """A first start shows every column's title whole; the widths the columns had at the end are
    kept in the user's configuration folder and come back at the next start."""
    book = s.book()
    kept = os.path.join(os.environ["XDG_CONFIG_HOME"], "tlm", "tlmfaxbook.conf")
    expect(not os.path.exists(kept), "a home of its own")
    main = s.start("-f", book)
    table = s.control("103/1045").get_table_iface()
    s.wait(lambda: table.get_n_rows() == 3, "three rows")
    headers = [table.get_column_header(c) for c in range(table.get_n_columns())]
    titles = [h.get_name() for h in headers]
    shown = lambda: [h.get_component_iface().get_size().x for h in headers]
    needed = title_widths(titles)
    s.wait(lambda: all(w >= n for w, n in zip(shown(), needed)),
           "every title whole (%r shown, %r needed)" % (shown(), needed))
    time.sleep(0.3)
    s.screenshot("columns-first-start.png")
    widths = shown()
    s.exit()
    with open(kept, encoding="utf-8") as f:
        text = f.read()
    expect("ColumnWidths=%s;" % ";".join(str(w) for w in widths) in text, "the widths kept: %r" % text)
    expect(os.stat(os.path.dirname(kept)).st_mode & 0o077 == 0, "the folder is the user's own")
    # Widths the user left: the next start has them.
    mine = [150, 140, 130, 120, 110, 100]
    with open(kept, "w", encoding="utf-8") as f:
        f.write("[MainWindow]\nColumnWidths=%s;\n" % ";".join(str(w) for w in mine))
    s.close()
    s.__init__(s.bin, s.artefacts)
    book = s.book()
    s.start("-f", book)
    table = s.control("103/1045").get_table_iface()
    s.wait(lambda: table.get_n_rows() == 3, "three rows")
    headers = [table.get_column_header(c) for c in range(table.get_n_columns())]
    # The last column takes what room the window has beside the others.
    shown = lambda: [h.get_component_iface().get_size().x for h in headers]
    s.wait(lambda: shown()[:-1] == mine[:-1] and shown()[-1] >= mine[-1], "the kept widths (%r)" % shown())
    s.exit()


def case_convert(s):
    """An old-format book: the prompt, Yes, the progress window, and the new book opens."""
    old = os.path.join(s.dir, "old.pb")
    s.fixture("oldbook", old, "Anna=0711 1", "Bob=0711 2")
    s.start("-f", old, shown=False)
    s.control("245/1403")
    s.click(s.control("245/6"))
    table = s.control("103/1045")
    s.wait(lambda: s.last("title 103").endswith("old.tpb"), "the converted book's title")
    s.wait(lambda: table.get_table_iface().get_n_rows() == 2, "the converted book's rows")
    expect(s.lines().count("progress end") == 1 and any(l.startswith("progress ") for l in s.lines()),
           "the progress window came and went")
    expect(os.path.exists(os.path.join(s.dir, "old.tpb")), "the new-format book was written")
    s.exit()


def case_pulse(s):
    """A large old-format book dropped on the window and converted: while it converts, the
    program answers on the AT-SPI bus, its progress bar moves on the screen and nothing done
    on the main window reaches the book; afterwards the new book holds every entry."""
    old = os.path.join(s.dir, "large.pb")
    names = ["N%03d" % i for i in range(998)]
    s.fixture("oldbook", old, *(["%s=0711 %d" % (n, i) for i, n in enumerate(names)] + ["Team="]))
    s.start("-f", s.book())
    search = s.control("103/1027")
    new_entry = s.control("103/1398")
    table = s.control("103/1045")
    drag(s, ["file://" + old], (300, 200))
    s.control("245/1403")
    s.click(s.control("245/6"))
    bar = s.control("0/1")
    started = time.time()
    expect(bar.get_role_name() == "progress bar", "the progress window's bar: %r" % bar.get_role_name())
    converting = lambda: "progress end" not in s.lines()
    expect(converting(), "the conversion had not ended when the bar was found")

    # What an assistive tool does meanwhile bypasses the modal window: none of it may reach
    # the book being converted (a search, a click on New Entry, a selection).
    search.get_editable_text_iface().insert_text(0, "N99", 3)
    s.click(new_entry)
    table.get_table_iface().add_row_selection(0)
    expect(converting(), "the conversion still running after the actions")
    expect(table.get_table_iface().get_n_selected_rows() == 0, "the selection went nowhere")

    def looks():  # the bar's pixels as the screen shows them
        import gi
        gi.require_version("Gdk", "3.0")
        from gi.repository import Gdk
        box = bar.get_component_iface().get_extents(s.Atspi.CoordType.SCREEN)
        expect(box.width > 0 and box.height > 0, "the bar is on the screen: %r" % ((box.width, box.height),))
        root = Gdk.get_default_root_window()
        return Gdk.pixbuf_get_from_window(root, box.x, box.y, box.width, box.height).get_pixels()

    first = looks()
    moved = s.wait(lambda: looks() != first, "the pulse moving the bar", 5)
    s.screenshot("pulse-converting.png")
    expect(moved and converting(), "the bar moved before the conversion ended")
    expect(bar.get_state_set().contains(s.Atspi.StateType.SHOWING), "the bar still showing")
    print("pulse: the bar moved %.2f s after it was found" % (time.time() - started))
    s.wait(lambda: s.last("title 103").endswith("large.tpb"), "the converted book's title", 60)
    print("pulse: the conversion ended %.2f s after the bar was found" % (time.time() - started))
    s.wait(lambda: table.get_table_iface().get_n_rows() == 999, "the converted book's rows", 30)
    rows = s.last("rows 1045").replace("*", "")  # the first row selected, as after any opening
    expect(rows.startswith("rows 1045 N000 | N001 |") and rows.endswith("N997 | [Team]"), "the rows: %r" % rows[:80])
    expect(s.lines().count("progress end") == 1, "the progress window went once")
    expect(s.text_of(search) == "", "the search box took nothing: %r" % s.text_of(search))
    expect(not any(line.startswith("run ") and line != "run prompt" for line in s.lines()),
           "no dialog was run meanwhile: %r" % [line for line in s.lines() if line.startswith("run ")])
    expect(s.by_id(s.app, "0/1") is None, "the progress window is gone")
    s.exit()


def html_handler(s):
    """Makes the test's own program the desktop's handler of HTML pages: it notes each page."""
    opened = os.path.join(s.dir, "opened.txt")
    script = os.path.join(s.dir, "note-page")
    with open(script, "w") as f:
        f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % opened)
    os.chmod(script, 0o755)
    applications = os.path.join(s.env["XDG_DATA_HOME"], "applications")
    os.makedirs(applications, exist_ok=True)
    with open(os.path.join(applications, "note-page.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Note page\nExec=%s %%u\nMimeType=text/html;\n" % script)
    os.makedirs(s.env["XDG_CONFIG_HOME"], exist_ok=True)
    with open(os.path.join(s.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\ntext/html=note-page.desktop\n")
    return opened


def case_help(s):
    """Without -h Help Topics is greyed; with it the main window's page beside the index opens."""
    book = s.book()
    s.start("-f", book)
    s.wait(lambda: s.menu_state() == s.last("menu "), "the menu")
    expect("32783-" in s.menu_state(), "Help Topics greyed without a help page")
    s.exit()
    opened = html_handler(s)
    # GIO's launcher keeps a small allocation of its own whose stack only the exact unwinder
    # finds, and with it the suppression of GLib's one-time allocations.
    s.env["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS", ""), "fast_unwind_on_malloc=0"]))
    folder = os.path.join(s.dir, "help pages")
    os.makedirs(folder)
    for page in ("index.html", "14130.html"):
        with open(os.path.join(folder, page), "w") as f:
            f.write("<html></html>")
    os.remove(s.transcript)
    s.start("-f", book, "-h", os.path.join(folder, "index.html"))
    s.control("103/1").get_selection_iface().select_child(2)
    topics = s.control("103/32783")
    s.wait(lambda: topics.get_state_set().contains(s.Atspi.StateType.SHOWING), "the open Help menu")
    expect(s.sensitive(topics), "Help Topics with a help page")
    s.click(topics)
    s.wait(lambda: os.path.exists(opened), "the page opened by the desktop's handler")
    with open(opened) as f:
        pages = f.read().splitlines()
    page = os.path.join(folder, "14130.html")
    # The handler gets the page as a path (GIO's choice for a local file) or as its file: URI.
    expect(pages in ([page], ["file://" + page.replace(" ", "%20")]), "the page of the main window: %r" % pages)
    s.exit()


def case_keys(s):
    """The accelerators run their commands: Ctrl+R a new entry, Ctrl+G a new group."""
    book = s.book()
    s.start("-f", book)
    s.control("103/1045")
    Atspi = s.Atspi
    s.Atspi.generate_mouse_event(300, 200, "abs")  # the keys go to the window under the pointer
    import gi
    gi.require_version("Gdk", "3.0")
    from gi.repository import Gdk
    keymap = Gdk.Keymap.get_for_display(Gdk.Display.get_default())

    def code(keyval):  # the X server's key code of a key symbol
        found, keys = keymap.get_entries_for_keyval(keyval)
        expect(found and keys, "a key code for %#x" % keyval)
        return keys[0].keycode

    control = code(Gdk.KEY_Control_L)
    for key, window in ((Gdk.KEY_r, "186/0"), (Gdk.KEY_g, "190/0")):
        s.Atspi.generate_keyboard_event(control, None, Atspi.KeySynthType.PRESS)
        s.Atspi.generate_keyboard_event(code(key), None, Atspi.KeySynthType.PRESSRELEASE)
        s.Atspi.generate_keyboard_event(control, None, Atspi.KeySynthType.RELEASE)
        s.control(window)
        s.click(s.control(window.split("/")[0] + "/2"))
        s.wait(lambda: s.by_id(s.app, window) is None, "the dialog closed")
    s.exit()


def process_on(program, book):
    """The id of a running process of `program` (by its executable, links followed) whose
    arguments name `book`, or None; other display tests may run the editor at the same time."""
    wanted = os.path.realpath(program)
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.path.realpath("/proc/%s/exe" % entry) != wanted:
                    continue
                with open("/proc/%s/cmdline" % entry, "rb") as cmdline:
                    if book.encode() in cmdline.read().split(b"\0"):
                        return int(entry)
            except OSError:  # a process that ended meanwhile
                pass
    return None


def case_launch(s):
    """The desktop starts the editor on a book through the driver's association: gio launches the
    desktop entry on a book whose path has blanks and quotes (single ones: a file name takes no
    double quote here), and the editor opens that book."""
    # The editor as the driver's folder holds it, in a folder with a blank and a quote.
    os.mkdir(os.path.join(s.dir, "Talmo's driver"))
    editor = os.path.join(s.dir, "Talmo's driver", "tlmfaxbook")
    os.symlink(os.path.join(s.bin, "tlmfaxbook"), editor)
    os.mkdir(os.path.join(s.dir, "fax books"))
    book = s.book(os.path.join("fax books", "Bob's 'team' book (2).tpb"))
    s.fixture("desktop-entry", editor)
    data = os.environ["XDG_DATA_HOME"]
    entry = os.path.join(data, "applications", "talmo-phonebook.desktop")
    expect(os.path.exists(entry), "the desktop entry was written")
    kind = subprocess.run(["xdg-mime", "query", "filetype", book], env=s.env, stdout=subprocess.PIPE, text=True)
    expect(kind.stdout.strip() == "application/x-talmo-phonebook", "the book's type: %r" % kind.stdout)
    env = dict(s.env, TLM_FAXBOOK_TRANSCRIPT=s.transcript)
    subprocess.run(["gio", "launch", entry, book], env=env, check=True, timeout=30)
    pid = s.wait(lambda: process_on(editor, book), "the launched editor")
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as cmdline:
            args = [part.decode() for part in cmdline.read().split(b"\0")[:-1]]
        expect(args == [editor, "-f", book], "the editor's command line: %r" % args)
        s.app = s.wait(lambda: next((a for a in (s.Atspi.get_desktop(0).get_child_at_index(i) for i in
                                                 range(s.Atspi.get_desktop(0).get_child_count()))
                                     if a is not None and a.get_process_id() == pid), None), "the editor on the bus")
        main = s.wait(lambda: s.by_id(s.app, "103/0"), "the main window")
        s.wait(lambda: "Bob's 'team' book (2).tpb" in main.get_name(), "the book's name in the title")
        table = s.control("103/1045")
        s.wait(lambda: table.get_table_iface().get_n_rows() == 3, "the book's rows")
    finally:
        try:
            os.kill(pid, 15)
        except OSError:
            pass
        end = time.time() + 15
        while os.path.exists("/proc/%d" % pid) and time.time() < end:
            time.sleep(0.1)


def inside(bin_dir, artefacts, case):
    session = Session(bin_dir, artefacts)
    try:
        globals()["case_" + case](session)
        print("display test %s passed" % case)
        return 0
    except Exception as failure:  # any failure of the case, never taken for a display that did not start
        import traceback
        traceback.print_exc()
        print("display test %s failed: %s" % (case, failure))
        if os.path.exists(session.transcript):
            print("transcript:\n" + "\n".join(session.lines()))
        return FAILED
    finally:
        session.close()


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "--inside":
        sys.exit(inside(sys.argv[2], sys.argv[3], sys.argv[4]))
    if len(sys.argv) != 4 or sys.argv[3] not in CASES:
        sys.exit("usage: display_tests.py <bin folder> <artefact folder> <%s>" % "|".join(CASES))
    sys.exit(outer(*sys.argv[1:]))
