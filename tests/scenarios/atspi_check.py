#!/usr/bin/python3
"""Reads the program's windows through the AT-SPI bus, as a screen reader does.

    atspi_check.py window TITLE [FIELD...]
        waits for the window (and for a field labelled FIELD for each one
        given) and checks, for every focusable field it shows,
        a label (its name, or the name of its labelled-by relation's target)
        that is the caption beside it, and for every combo box a current value
        (its name) equal to the text it shows
    atspi_check.py choose TITLE LABEL ITEM
        selects ITEM in the list of the combo box labelled LABEL, through the
        bus, and checks that it becomes the current value
    atspi_check.py toggle TITLE BUTTON FIELD
        toggles the radio button through its accessibility action and checks
        that the field named FIELD is enabled then
    atspi_check.py popup TITLE ENTRY
        checks that an open pop-up menu with the entry ENTRY is found in the
        window
    atspi_check.py walk TITLE SECONDS [BUTTON=on|off...]
        walks the window's accessible tree as a screen reader reads it (the
        name, role and states of every object shown; of a table the cells a
        reader asks for first) and checks that this takes at most SECONDS,
        and that each button named is enabled (on) or not (off)
Prints what it found; ends with status 1 on a fault.
"""
import re
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# The interface getters are named differently from one version to the next.
warnings.filterwarnings("ignore", category=DeprecationWarning)

ROLE = Atspi.Role
STATE = Atspi.StateType
# The roles of fields a user fills or chooses in.
FIELD_ROLES = {ROLE.COMBO_BOX, ROLE.TEXT, ROLE.ENTRY, ROLE.PASSWORD_TEXT, ROLE.SPIN_BUTTON, ROLE.TREE,
               ROLE.TABLE, ROLE.LIST, ROLE.TREE_TABLE, ROLE.DOCUMENT_TEXT}
# The roles a view drawn by the program itself has (a hex view, a picture):
# a field when it takes the focus itself, not a frame that hands the focus
# to a control inside it (a tab control to its tabs).
VIEW_ROLES = {ROLE.FILLER, ROLE.PANEL, ROLE.SCROLL_PANE, ROLE.CANVAS, ROLE.DRAWING_AREA, ROLE.IMAGE,
              ROLE.UNKNOWN}
faults = []


def fault(message):
    faults.append(message)
    print("FAULT: " + message)


def caption(text):
    """A caption as a name: no accelerator mark, no trailing colon or blanks."""
    text = re.sub(r"&(&?)", r"\1", text or "").strip()
    while text.endswith(":"):
        text = text[:-1].strip()
    return text


def states(acc):
    return acc.get_state_set()


def showing(acc):
    return states(acc).contains(STATE.SHOWING)


def children(acc):
    try:
        return [acc.get_child_at_index(i) for i in range(acc.get_child_count())]
    except gi.repository.GLib.Error:
        return []


def walk(acc, inside_combo=False):
    """Every showing object below acc, with whether it is inside a combo box."""
    for child in children(acc):
        if child is None or not showing(child):
            continue
        yield child, inside_combo
        yield from walk(child, inside_combo or acc.get_role() == ROLE.COMBO_BOX)


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "SqliteQuillary":
            app.set_cache_mask(Atspi.Cache.NONE)
            return app
    return None


def find_window(title, seconds=10):
    deadline = time.time() + seconds
    pattern = re.compile("^" + title + "$")
    while time.time() < deadline:
        app = application()
        if app is not None:
            for window in children(app):
                if window is not None and showing(window) and pattern.match(window.get_name() or ""):
                    return window
        time.sleep(0.2)
    print("FAULT: no window \"%s\" on the bus" % title)
    sys.exit(1)


def box(acc):
    r = acc.get_extents(Atspi.CoordType.SCREEN)
    return r.x, r.y, r.width, r.height


def beside(label, field):
    """The label is left of the field on its row, or just above it."""
    lx, ly, lw, lh = box(label)
    fx, fy, fw, fh = box(field)
    same_row = ly < fy + fh and fy < ly + lh
    left = lx + lw <= fx + 4 and fx - (lx + lw) < 300
    above = ly + lh <= fy + 4 and fy - (ly + lh) < 30 and lx < fx + fw and fx < lx + lw
    return (same_row and left) or above


def labels_of(acc):
    found = []
    for relation in acc.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            for i in range(relation.get_n_targets()):
                found.append(relation.get_target(i))
    return found


def nearest_label_left(field, labels):
    fx, fy, fw, fh = box(field)
    best = None
    for label in labels:
        lx, ly, lw, lh = box(label)
        if ly < fy + fh and fy < ly + lh and lx + lw <= fx + 4 and fx - (lx + lw) < 300:
            if best is None or lx + lw > box(best)[0] + box(best)[2]:
                best = label
    return best


def shown_text(combo):
    """The text a combo box shows: its edit field's, else the item selected
    in its closed list."""
    for child in children(combo):
        if child is None:
            continue
        if child.get_role() in (ROLE.TEXT, ROLE.ENTRY):
            text = child.get_text_iface()
            return text.get_text(0, text.get_character_count())
        table = child.get_table_iface() if child.get_role() == ROLE.LIST else None
        if table is not None:
            rows = table.get_selected_rows()
            if len(rows) == 0:
                return ""
            cell = table.get_accessible_at(rows[0], 0)
            return cell.get_name() if cell is not None else None
    return None


def focusable(acc):
    return states(acc).contains(STATE.FOCUSABLE)


def is_field(acc):
    role = acc.get_role()
    if not focusable(acc):
        return False
    if role in FIELD_ROLES:
        return True
    return role in VIEW_ROLES and not any(focusable(inner) for inner, _ in walk(acc))


def fields_among(objects):
    """The fields among the objects walk() found; a combo box's list of
    items is part of the combo box."""
    return [acc for acc, inside_combo in objects
            if is_field(acc) and not (inside_combo and acc.get_role() == ROLE.LIST)]


def label_of(acc):
    """The label a screen reader says: its labelled-by relation's, else its
    name."""
    related = labels_of(acc)
    return caption(related[0].get_name() if related else acc.get_name())


def wait_for_fields(window, expected, seconds=10):
    """Waits until the window shows fields labelled by every one of expected
    (a pane that a statement brings up, a view that a value chooses)."""
    deadline = time.time() + seconds
    while True:
        shown = {label_of(acc) for acc in fields_among(walk(window))}
        missing = [label for label in expected if label not in shown]
        if not missing or time.time() >= deadline:
            break
        time.sleep(0.2)
    for label in missing:
        fault("no field \"%s\" shown; the fields are: %s" % (label, ", ".join(sorted(shown))))


def check_window(title, *expected):
    window = find_window(title)
    wait_for_fields(window, expected)
    objects = list(walk(window))
    labels = [acc for acc, _ in objects if acc.get_role() == ROLE.LABEL]
    fields = fields_among(objects)
    for acc in fields:
        role = acc.get_role()
        name = (acc.get_name() or "").strip()
        related = labels_of(acc)
        what = "%s \"%s\"" % (acc.get_role_name(), name)
        if related:
            label = caption(related[0].get_name())
            if not label:
                fault("%s: its label is empty" % what)
            elif not beside(related[0], acc):
                fault("%s: its label \"%s\" is not beside it" % (what, label))
        else:
            label = caption(name)
            near = nearest_label_left(acc, labels)
            if not label:
                fault("%s in %s: no label" % (acc.get_role_name(), title))
            elif near is not None and caption(near.get_name()) and caption(near.get_name()) != label:
                fault("%s: the caption beside it reads \"%s\"" % (what, caption(near.get_name())))
        if role == ROLE.COMBO_BOX:
            shown = shown_text(acc)
            if shown is None:
                fault("%s (label \"%s\"): no list or edit field to read its value from" % (what, label))
            elif shown and name != shown:
                fault("%s (label \"%s\"): the value read is not the text shown \"%s\"" % (what, label, shown))
            print("  combo box \"%s\": %s" % (label, name))
        else:
            print("  %s \"%s\"" % (acc.get_role_name(), label))
    if not fields:
        print("  (no fields: buttons and links only)")


def combo_labelled(window, label):
    for acc, _ in walk(window):
        if acc.get_role() == ROLE.COMBO_BOX:
            related = labels_of(acc)
            if related and caption(related[0].get_name()) == label:
                return acc
    print("FAULT: no combo box labelled \"%s\"" % label)
    sys.exit(1)


def choose(title, label, item):
    combo = combo_labelled(find_window(title), label)
    lists = [c for c in children(combo) if c is not None and c.get_role() == ROLE.LIST]
    if not lists:
        fault("combo box \"%s\": no list of items" % label)
        return
    items = [c.get_name() for c in children(lists[0]) if c is not None]
    print("  combo box \"%s\" items: %s" % (label, ", ".join(items)))
    if item not in items:
        fault("combo box \"%s\": no item \"%s\"" % (label, item))
        return
    lists[0].get_table_iface().add_row_selection(items.index(item))
    deadline = time.time() + 5
    while time.time() < deadline and combo.get_name() != item:
        time.sleep(0.1)
    if combo.get_name() != item:
        fault("combo box \"%s\": \"%s\" chosen through the bus, the value is \"%s\"" % (label, item, combo.get_name()))
    else:
        print("  combo box \"%s\": chose %s" % (label, item))


def named(window, role, name):
    for acc, _ in walk(window):
        if acc.get_role() == role and caption(acc.get_name()) == name:
            return acc
    return None


def toggle(title, button_name, field_name):
    window = find_window(title)
    button = named(window, ROLE.RADIO_BUTTON, button_name)
    if button is None:
        fault("no radio button \"%s\"" % button_name)
        return
    action = button.get_action_iface()
    names = [action.get_action_name(i).lower() for i in range(action.get_n_actions())]
    if "toggle" not in names:
        fault("radio button \"%s\": no toggle action (%s)" % (button_name, names))
        return
    action.do_action(names.index("toggle"))
    deadline = time.time() + 5
    while time.time() < deadline:
        field = named(window, ROLE.TEXT, field_name)
        if field is not None and states(field).contains(STATE.ENABLED):
            print("  \"%s\" chosen through the bus: \"%s\" is enabled" % (button_name, field_name))
            return
        time.sleep(0.1)
    fault("\"%s\" chosen through the bus: \"%s\" stays disabled" % (button_name, field_name))


def popup(title, entry):
    window = find_window(title)
    deadline = time.time() + 5
    while time.time() < deadline:
        for acc, _ in walk(window):
            if acc.get_role() in (ROLE.POPUP_MENU, ROLE.MENU) and acc.get_parent().get_role() != ROLE.MENU_ITEM:
                entries = [c.get_name() for c in children(acc) if c is not None]
                if entry in entries:
                    print("  pop-up menu: %s" % ", ".join(e for e in entries if e))
                    return
        time.sleep(0.2)
    fault("no open pop-up menu with \"%s\" in \"%s\"" % (entry, title))


# The cells of a table a reader asks for before it scrolls.
TABLE_CELLS_READ = 200


def walk_tree(title, seconds, *buttons):
    window = find_window(title)
    wanted = {}
    for button in buttons:
        name, _, state = button.partition("=")
        wanted[name] = state == "on"
    found = {}
    start = time.time()
    objects = 0
    pending = [window]
    while pending:
        acc = pending.pop()
        objects += 1
        name = caption(acc.get_name())
        role = acc.get_role()
        state = states(acc)
        if role == ROLE.PUSH_BUTTON and name in wanted:
            found[name] = state.contains(STATE.ENABLED)
        inner = children(acc)
        if role == ROLE.TABLE:
            inner = inner[:TABLE_CELLS_READ]
        pending.extend(child for child in inner if child is not None and showing(child))
    took = time.time() - start
    print("  %d objects in %.3f s" % (objects, took))
    if took > float(seconds):
        fault("the walk of \"%s\" took %.3f s, more than %s s" % (title, took, seconds))
    for name, enabled in wanted.items():
        if name not in found:
            fault("no button \"%s\" in \"%s\"" % (name, title))
        elif found[name] != enabled:
            fault("the button \"%s\" is %s" % (name, "enabled" if found[name] else "disabled"))


def counts_fit(given, wanted):
    return given >= -wanted if wanted < 0 else given == wanted


def main(argv):
    # The count of arguments of each command; a negative one is a least count.
    commands = {"window": (check_window, -1), "choose": (choose, 3), "toggle": (toggle, 3), "popup": (popup, 2),
                "walk": (walk_tree, -2)}
    if len(argv) < 2 or argv[1] not in commands or not counts_fit(len(argv) - 2, commands[argv[1]][1]):
        print(__doc__)
        return 2
    Atspi.init()
    commands[argv[1]][0](*argv[2:])
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
